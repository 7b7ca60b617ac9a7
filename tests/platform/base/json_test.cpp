/*
 * Checks how structs become JSON text and come back. Each struct lists its members in a static
 * fields() tuple, and both toJsonText and fromJsonText work from that list. The tests cover the
 * order of keys, nulls against omitted keys, tolerance for sparse input, and errors for values of
 * the wrong kind or range.
 */
#include "platform/base/json.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

struct Vector3 {
    float x = 0, y = 0, z = 0;
    static constexpr auto fields() {
        return std::tuple{field("x", &Vector3::x), field("y", &Vector3::y), field("z", &Vector3::z)};
    }
};

struct Base {
    int _userId = 0;
    std::optional<std::string> _token;
    static constexpr auto fields() {
        return std::tuple{field("_userId", &Base::_userId), field("_token", &Base::_token)};
    }
};

struct Item : Base {
    std::string name;
    std::vector<Vector3> points;
    std::shared_ptr<Vector3> anchor;
    std::optional<int> slot;
    OrderedMap<std::string, int> picks;
    // Puts the base's fields first, so _userId and _token are written ahead of name. A derived
    // struct that leaves out Base::fields() loses them from its JSON.
    static constexpr auto fields() {
        return std::tuple_cat(
            Base::fields(), std::tuple{field("name", &Item::name), field("points", &Item::points),
                                       field("anchor", &Item::anchor), omittedWhenEmpty("slot", &Item::slot),
                                       field("picks", &Item::picks)});
    }
};

TEST(Json, WritesFieldsInOrderWithNullsAndOmissions) {
    Item item;
    item._userId = 3;
    item.name = "鲨鱼";
    item.points = {{0.1f, 2, -3}};
    // Inserted against the alphabet, so the expected text shows that the map keeps insertion
    // order.
    item.picks["zeta"] = 1;
    item.picks["alpha"] = 2;
    // The empty slot has no key at all, while the empty _token and anchor are written as null.
    // Whole floats keep a decimal, as in 2.0.
    EXPECT_EQ(toJsonText(item),
              R"({"_userId":3,"_token":null,"name":"鲨鱼","points":[{"x":0.1,"y":2.0,"z":-3.0}],)"
              R"("anchor":null,"picks":{"zeta":1,"alpha":2}})");
}

TEST(Json, ReadsBackWhatItWroteAndToleratesItsPeers) {
    Item item;
    item._token = "t";
    item.anchor = std::make_shared<Vector3>(Vector3{1, 2, 3});
    item.slot = 4;
    item.picks["a"] = 1;
    const auto copy = fromJsonText<Item>(toJsonText(item));
    EXPECT_EQ(copy._token, "t");
    ASSERT_TRUE(copy.anchor);
    EXPECT_EQ(copy.anchor->z, 3);
    EXPECT_EQ(copy.slot, 4);
    EXPECT_EQ(copy.picks, item.picks);

    // Missing keys and nulls keep defaults; an empty map may come as [].
    const auto sparse = fromJsonText<Item>(R"({"name":null,"picks":[],"unknown":{"deep":[1,2]}})");
    EXPECT_EQ(sparse.name, "");
    EXPECT_TRUE(sparse.picks.empty());
}

TEST(Json, WrongKindsAreErrorsThatNameTheField) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The int limits are tried from both sides, as whole and as decimal numbers: 2147483648 is one
    // above the largest, -2147483649 one below the smallest. 1e400 does not even fit a double, so
    // it fails earlier, with another message.
    for (const auto& [text, message] :
         {Case{R"({"name":5})", "name"}, Case{R"({"points":[{"x":"a"}]})", "points: x"},
          Case{R"({"picks":{"a":"b"}})", "picks"}, Case{"[1", "not JSON"},
          Case{R"({"_userId":1e400})", "number overflow"}, Case{R"({"_userId":2e98})", "in range"},
          Case{R"({"_userId":-2147483649.5})", "in range"}, Case{R"({"slot":2147483648.0})", "in range"},
          Case{R"({"slot":2147483648})", "in range"}, Case{R"({"slot":-2147483649})", "in range"},
          Case{R"({"slot":18446744073709551615})", "in range"}}) {
        try {
            fromJsonText<Item>(text);
            ADD_FAILURE() << text << " was read";
        } catch (const JsonError& error) {
            // Only part of the message is compared; a nested fault must give the path, as in
            // "points: x".
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace pelmora
