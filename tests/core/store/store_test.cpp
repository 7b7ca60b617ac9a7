/*
 * Tests the generic store with a small counter whose reducer changes the state in place,
 * dispatches from within itself or throws, depending on the action. Together the tests fix when
 * listeners run relative to nested, failing and unsubscribing code, and that a thunk's result
 * reaches its caller.
 */
#include "platform/ui/store.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <variant>

namespace pelmora::ui {
namespace {

struct Add {
    int amount = 0;
};
struct AddTwiceNested {};
struct Fail {};
using Action = std::variant<Add, AddTwiceNested, Fail>;

struct Counter {
    int total = 0;
};

class StoreTest : public ::testing::Test {
protected:
    // The reducer captures this and uses store only once an action arrives, by which time the
    // member has been built.
    StoreTest()
        : store(Counter{}, [this](Counter& state, const Action& action) {
              if (const auto* add = std::get_if<Add>(&action)) {
                  state.total += add->amount;
              } else if (std::holds_alternative<AddTwiceNested>(action)) {
                  // Starting from 2, this gives 3, the next line makes it 30 and the last dispatch
                  // ends at 31.
                  store.dispatch(Add{1});
                  state.total *= 10; // sees the nested change
                  store.dispatch(Add{1});
              } else {
                  // Changed before the throw, so the test can see that nothing is rolled back.
                  state.total = -1;
                  throw std::runtime_error("refused");
              }
          }) {}

    Store<Counter, Action> store;
};

TEST_F(StoreTest, NestedDispatchesChangeTheSameStateAndListenersRunOnceAfterwards) {
    std::vector<int> seen;
    store.subscribe([&] { seen.push_back(store.state().total); });
    store.dispatch(Add{2});
    store.dispatch(AddTwiceNested{});
    EXPECT_EQ(store.state().total, 31);
    // The intermediate 3 and 30 are missing because listeners wait for the outermost dispatch to
    // finish.
    EXPECT_EQ(seen, (std::vector{2, 31}));
}

TEST_F(StoreTest, AFailingReducerKeepsItsChangesAndStillLetsListenersRun) {
    int notified = 0;
    store.subscribe([&] { ++notified; });
    EXPECT_THROW(store.dispatch(Fail{}), std::runtime_error);
    EXPECT_EQ(store.state().total, -1);
    EXPECT_EQ(notified, 1);
}

TEST_F(StoreTest, AThunkRunsAtOnceAndReturnsItsResult) {
    const Thunk<Counter, Action, std::string> thunk{
        [](const Dispatcher<Counter, Action>& dispatch, const auto& getState) {
            dispatch(Add{5});
            return "total " + std::to_string(getState().total);
        }};
    EXPECT_EQ(store.dispatcher()(thunk), "total 5");
}

TEST_F(StoreTest, AListenerMayUnsubscribeItselfOrAnotherWhileTheyRun) {
    std::vector<std::string> calls;
    // Both ids are declared up front because the first listener captures them by reference, before
    // second has its real value.
    Store<Counter, Action>::ListenerId second = 0;
    Store<Counter, Action>::ListenerId first = 0;
    first = store.subscribe([&] {
        calls.emplace_back("first");
        store.unsubscribe(first);
        store.unsubscribe(second);
    });
    second = store.subscribe([&] { calls.emplace_back("second"); });
    store.subscribe([&] { calls.emplace_back("third"); });
    store.dispatch(Add{1});
    store.dispatch(Add{1});
    // The second listener is removed before its turn in the first round, so it never runs; the
    // third is still reached although the list changed.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "third"}));
}

} // namespace
} // namespace pelmora::ui
