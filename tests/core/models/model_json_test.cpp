/*
 * Pins the JSON text that the core models turn into and are read from, plus two value types,
 * AvatarSelectListItem and DateTime. Expected texts are compared whole or by fragment, so field
 * order, key spelling and the choice between null and absent are part of the contract. Reading
 * goes through parseJsonString, which reports failure as JsonError, and writing through
 * toJsonString. Two tests first run the UserAsset construction on an Asset, because it builds the
 * parent slot and links catalogue items back to their slots, and those links must not turn the
 * written tree into a loop.
 */
#include "core/models/model_json.h"

#include <gtest/gtest.h>

#include "core/models/avatar_select_list_item.h"
#include "core/models/preset.h"
#include "core/models/wire/parameters.h"
#include "core/models/wire/responses.h"

namespace pelmora::core {
namespace {

// The comparison covers the full text, so adding, renaming or reordering a written field of
// UserAsset or UserAssetSlot breaks it. A UserAsset also holds a portrait, which does not appear
// here, while an unset parentSlot does appear, as null.
TEST(ModelJson, APresetNodeLeavesOutWhatIsMarkedAndWritesTheRestAsNull) {
    UserAsset node;
    node.id = 4;
    node.title = "猫";
    auto slot = std::make_shared<UserAssetSlot>();
    slot->name = "scene";
    // The integer key 12 has to become the string "12", since JSON object keys are strings. The
    // child is left at its defaults, which shows the id of 0 and the empty assetSlots written as
    // {} rather than null.
    slot->childAssets[12] = std::make_shared<UserAsset>();
    node.assetSlots["scene"] = slot;
    EXPECT_EQ(
        toJsonString(node),
        R"({"id":4,"title":"猫","name":null,"isMainRoot":false,"gameObject":null,"addressable":null,)"
        R"("assetSlots":{"scene":{"id":0,"name":"scene","gameObject":null,"slotType":null,)"
        R"("refreshMethod":null,"exclusive":false,"required":false,"sceneCommon":false,)"
        R"("childAssets":{"12":{"id":0,"title":null,"name":null,"isMainRoot":false,"gameObject":null,)"
        R"("addressable":null,"assetSlots":{},"parentSlot":null,"usable":false,"hasAccessorySlot":false,)"
        R"("hasMaterialSlot":false,"disableSystemLight":false,"environmentLighting":null,"category":null,)"
        R"("subCategory":null,"preview":null,"createdAt":null}}}},"parentSlot":null,"usable":false,)"
        R"("hasAccessorySlot":false,"hasMaterialSlot":false,"disableSystemLight":false,)"
        R"("environmentLighting":null,"category":null,"subCategory":null,"preview":null,"createdAt":null})");
}

// The shared fields come first and the login's own fields follow. Unset ones are still sent, as
// null or 0.
TEST(ModelJson, ParametersCarryTheCommonFieldsWithUnderscores) {
    LoginParameter login;
    login.phoneCode = 86;
    login.mobile = "13800000000";
    EXPECT_EQ(toJsonString(login),
              R"({"_userId":0,"_token":null,"_device":null,"_locale":null,"phoneCode":86,)"
              R"("mobile":"13800000000","password":null,"code":null})");
}

TEST(ModelJson, AnimationsUseTheirOwnKeys) {
    // The hyphenated key cannot be a C++ member name, so the mapping to orientationPortrait is
    // explicit and has to work in both directions.
    const auto animations =
        parseJsonString<AssetAnimations>(R"({"orientation-portrait":{"name":"wave","animationName":"a"}})");
    ASSERT_TRUE(animations.orientationPortrait);
    EXPECT_EQ(animations.orientationPortrait->name, "wave");
    EXPECT_FALSE(animations.orientationLandscape);
    // Two rules meet here: the unset landscape animation is left out of the text altogether, while
    // the unset camera inside the portrait one is written as null.
    EXPECT_EQ(toJsonString(animations),
              R"({"orientation-portrait":{"name":"wave","animationName":"a","camera":null}})");
}

TEST(ModelJson, EmptyMapsWrittenAsListsReadAsEmpty) {
    // The server writes an empty map as [], in every answer that carries a preset.
    const auto reply = parseJsonString<PresetResponse>(
        R"({"code":20000,"presetId":3,"presets":{"name":"p","rootAsset":{"id":1,"assetSlots":{"scene":)"
        R"({"name":"scene","childAssets":[]}},"parentSlot":null}}})");
    ASSERT_TRUE(reply.presets && reply.presets->rootAsset);
    // Reaching the slot at all shows that the empty list inside it did not make the reader drop
    // the slot around it.
    const auto& scene = *reply.presets->rootAsset->assetSlots.get("scene");
    EXPECT_TRUE(scene->childAssets.empty());

    const auto list = parseJsonString<PresetsResponse>(
        R"({"code":20000,"presets":[{"id":2,"presets":{"rootAsset":{"assetSlots":[]}}}]})");
    ASSERT_TRUE(list.presets);
    // In the list answer each entry wraps its preset under a second "presets" key, hence the
    // double step. The [] stands for assetSlots here, where the first text used it for
    // childAssets.
    EXPECT_TRUE((*list.presets)[0]->presets->rootAsset->assetSlots.empty());

    // A missing or null map keeps the empty one a node starts with.
    EXPECT_TRUE(parseJsonString<UserAsset>(R"({"assetSlots":null})").assetSlots.empty());
    // Only an empty list may stand in for a map. One with an element has no keys to file it under,
    // so it is an error and not silently dropped data.
    EXPECT_THROW(parseJsonString<UserAsset>(R"({"assetSlots":[1]})"), JsonError);
}

TEST(ModelJson, AnAssetsSlotIsReadWhenSent) {
    const auto asset = parseJsonString<Asset>(
        R"({"id":8,"slot":{"id":3,"type":{"name":"scene"},"gameObject":"Holder"},"preview":[{"url":"u"}]})");
    ASSERT_TRUE(asset.slot);
    EXPECT_EQ(asset.slot.get()->id, 3);
    // The node's parent slot is converted from the slot that was read, but for the kind "scene"
    // the sent "Holder" gives way to the fixed container name.
    EXPECT_EQ(UserAsset(asset, false).parentSlot->gameObject, "ARContainer");
}

// After the preset construction has linked the catalogue's items back to their slots, the cache
// of the character list still writes, as a tree, and reads back into items with their assets.
TEST(ModelJson, AWalkedCatalogueWritesWithoutACycle) {
    // The loop under test is hats to hat through loadableAssets, and hat back to hats through the
    // slot link. The item is marked as a default so that the walk also builds a child node from
    // it.
    auto hat = std::make_shared<Asset>();
    hat->id = 30;
    hat->isDefault = true;
    auto hats = std::make_shared<AssetSlot>();
    hats->id = 12;
    hats->type = std::make_shared<AssetCategory>();
    hats->type->name = "accessory";
    hats->subType = std::make_shared<AssetCategory>();
    hats->subType->name = "hat";
    hats->loadableAssets = std::vector{hat};
    auto character = std::make_shared<Asset>();
    character->id = 1;
    character->name = "shark";
    // The list item built further down throws for an asset without a preview, so an empty one is
    // enough to get past that check.
    character->preview = std::vector{std::make_shared<AssetPreview>()};
    character->slots = std::vector{hats};
    // Building the node is what sets hat->slot. The node itself is not used again, but without
    // this line the text would contain no back link to test.
    const UserAsset node(*character, true);
    ASSERT_EQ(hat->slot.get(), hats);

    const std::vector items{std::make_shared<AvatarSelectListItem>(character)};
    const auto text = toJsonString(items);
    // The back link is written once, as a slot with its own fields, and its loadableAssets is cut
    // to null. That cut ends the recursion hat, slot, hat.
    EXPECT_NE(text.find(R"("slot":{"id":12,)"), std::string::npos);
    EXPECT_NE(text.find(R"("loadableAssets":null)"), std::string::npos);

    const auto back = parseJsonString<std::vector<Ref<AvatarSelectListItem>>>(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->title, "shark");
    // The path goes down through the slot's offered items, so the item is found in the full outer
    // slot. Its own slot, read from the shortened copy, still knows the id 12.
    const auto& readHat = (*(*back[0]->asset->slots)[0]->loadableAssets)[0];
    EXPECT_EQ(readHat->id, 30);
    EXPECT_EQ(readHat->slot.get()->id, 12);
}

// A preset tree nests without bound; a hostile text must not run reading out of stack.
TEST(ModelJson, RefusesTextThatNestsTooDeep) {
    // The object is left open after a first member, so that every round below can start with a
    // comma.
    std::string deep = R"({"name":"p")";
    // A round opens five objects and ends in "id":1, ready for the next comma. With the outer
    // brace, 25 rounds make 1 + 25 * 5 = 126 levels, so the 26th already passes the limit of 128.
    for (int level = 0; level < 100000; ++level)
        deep += R"(,"rootAsset":{"assetSlots":{"s":{"childAssets":{"1":{"id":1)";
    // Five closing braces match the five opened in a round. The text is well formed, so depth is
    // the one reason left to refuse it.
    for (int level = 0; level < 100000; ++level)
        deep += "}}}}}";
    deep += "}";
    try {
        parseJsonString<UserPreset>(deep);
        ADD_FAILURE() << "read a text nested 500000 levels deep";
    } catch (const JsonError& error) {
        // The message is checked as well as the type, because a JsonError for some other reason
        // would not show that the depth limit works.
        EXPECT_NE(std::string(error.what()).find("deeper than 128"), std::string::npos) << error.what();
    }

    // A realistic tree reads.
    EXPECT_NO_THROW(parseJsonString<UserPreset>(
        R"({"rootAsset":{"assetSlots":{"body":{"childAssets":{"3":{"assetSlots":{"hat":{"childAssets":{}}}}}}}}})"));
}

TEST(AvatarSelectListItem, TakesTheAssetsPictureAndTheDefaultColours) {
    auto asset = std::make_shared<Asset>();
    asset->id = 5;
    asset->name = "bear";
    auto picture = std::make_shared<AssetPreview>();
    picture->url = "https://pictures/bear.png";
    asset->preview = std::vector{picture};
    // The title falls back to the asset's name, and the picture is taken from the asset's preview
    // list.
    const AvatarSelectListItem listed(asset);
    EXPECT_EQ(listed.title, "bear"); // no title
    EXPECT_EQ(listed.imgUrl, "https://pictures/bear.png");
    EXPECT_EQ(listed.size, 24);
    EXPECT_FALSE(listed.selected);
    // Cutting from "selected" to the end also pins the two colours as the last fields. The active
    // one is 0x99FF0000, above the largest signed 32-bit number 2147483647, so it must be held and
    // written as unsigned or wider.
    EXPECT_EQ(toJsonString(listed).substr(toJsonString(listed).find("\"selected\"")),
              R"("selected":false,"activeColor":2583625728,"inActiveColor":0})");
    EXPECT_EQ(UserAsset(*asset, false).name, std::nullopt); // a node is named by the title only

    // An empty preview list and a missing one are refused alike, since neither has a first picture
    // to show.
    asset->preview = std::vector<Ref<AssetPreview>>{};
    EXPECT_THROW(AvatarSelectListItem{asset}, std::invalid_argument);
    asset->preview.reset();
    EXPECT_THROW(AvatarSelectListItem{asset}, std::invalid_argument);
}

TEST(DateTime, ReadsOnlyItsOwnForm) {
    // A default DateTime has a printable text of its own, the first moment of year 1, and is not
    // an empty string.
    EXPECT_EQ(DateTime{}.text(), "0001-01-01 00:00:00");
    const auto parsed = DateTime::parse("2024-02-29 23:59:58");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->text(), "2024-02-29 23:59:58");
    // Each text breaks one rule: 2023 has no 29 February, month 13, a T as separator, a one-digit
    // month, hour 24, a sign where a digit belongs, and nothing at all. "+024" has the right
    // length, so a number reader that accepts signs would let it through.
    for (const char* bad : {"2023-02-29 00:00:00", "2024-13-01 00:00:00", "2024-01-01T00:00:00",
                            "2024-1-01 00:00:00", "2024-01-01 24:00:00", "+024-01-01 00:00:00", ""}) {
        EXPECT_FALSE(DateTime::parse(bad)) << bad;
    }
}

} // namespace
} // namespace pelmora::core
