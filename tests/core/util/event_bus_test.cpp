/*
 * Checks the event bus through its static calls: subscribe returns a token, publish runs the
 * callbacks of one name in the order they were added and tells whether the name is known, and
 * unSubscribe needs both the name and the token. The bus belongs to no test object, so each test
 * keeps to event names of its own and leftover callbacks do not mix.
 */
#include "core/util/event_bus.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pelmora::core {
namespace {

TEST(EventBus, CallsTheNamesCallbacksInOrder) {
    std::vector<std::string> calls;
    EXPECT_FALSE(EventBus::publish("never"));
    const auto first = EventBus::subscribe("FULL_SCREEN", [&](const EventBus::Arguments& arguments) {
        calls.push_back("first " + std::to_string(std::any_cast<int>(arguments.at(0))));
    });
    EventBus::subscribe("FULL_SCREEN", [&](const EventBus::Arguments&) { calls.emplace_back("second"); });
    EXPECT_TRUE(EventBus::publish("FULL_SCREEN", {3}));
    EXPECT_EQ(calls, (std::vector<std::string>{"first 3", "second"}));

    EXPECT_EQ(first.size(), 36u);
    // A token is good for one removal. The second try finds nothing and returns false, as do an
    // empty token and a name without subscribers.
    EXPECT_TRUE(EventBus::unSubscribe("FULL_SCREEN", first));
    EXPECT_FALSE(EventBus::unSubscribe("FULL_SCREEN", first));
    EXPECT_FALSE(EventBus::unSubscribe("FULL_SCREEN", ""));
    EXPECT_FALSE(EventBus::unSubscribe("never", first));
}

TEST(EventBus, ACallbackMaySubscribeAndUnsubscribeWhileItRuns) {
    std::vector<std::string> calls;
    std::string self;
    std::string later;
    // The tokens exist only after subscribe returns, so the callback captures both strings by
    // reference and reads them when it runs.
    self = EventBus::subscribe("PAUSE_VIDEO_PLAYER", [&](const EventBus::Arguments&) {
        calls.emplace_back("self");
        EventBus::unSubscribe("PAUSE_VIDEO_PLAYER", self);
        EventBus::unSubscribe("PAUSE_VIDEO_PLAYER", later);
        EventBus::subscribe("PAUSE_VIDEO_PLAYER",
                            [&](const EventBus::Arguments&) { calls.emplace_back("added"); });
    });
    later = EventBus::subscribe("PAUSE_VIDEO_PLAYER",
                                [&](const EventBus::Arguments&) { calls.emplace_back("later"); });
    EXPECT_TRUE(EventBus::publish("PAUSE_VIDEO_PLAYER"));
    // "later" was removed before its turn and is skipped, while "added" has to wait for the next
    // publish.
    EXPECT_EQ(calls, std::vector<std::string>{"self"});
    EXPECT_TRUE(EventBus::publish("PAUSE_VIDEO_PLAYER"));
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "added"}));
    // The name's table stays when it empties.
    EXPECT_TRUE(EventBus::publish("PAUSE_VIDEO_PLAYER"));
}

TEST(EventBus, AFailingCallbackEndsThePublish) {
    bool reached = false;
    EventBus::subscribe("CHANGE_ORIENTATION",
                        [](const EventBus::Arguments&) { throw std::runtime_error("no"); });
    EventBus::subscribe("CHANGE_ORIENTATION", [&](const EventBus::Arguments&) { reached = true; });
    EXPECT_THROW(EventBus::publish("CHANGE_ORIENTATION"), std::runtime_error);
    EXPECT_FALSE(reached);
}

} // namespace
} // namespace pelmora::core
