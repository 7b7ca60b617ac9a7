/*
 * Checks that promises chain, flatten, fail and settle. Handlers run inside resolve or reject, so
 * most tests need no queue and can check right after the call. Only the delay test depends on
 * time, and it moves a manual clock and runs the main queue by hand.
 */
#include "platform/base/promise.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/base/main_queue.h"

namespace pelmora {
namespace {

TEST(Promise, ThenChainsValuesAndFlattensPromises) {
    Promise<int> source;
    Promise<std::string> inner;
    std::string seen;
    source.then([](int value) { return value * 2; })
        .then([&](int value) {
            seen = std::to_string(value);
            // Returning a promise makes the next step wait for it, so seen stays "42" until inner
            // is resolved.
            return inner;
        })
        .then([&](const std::string& text) { seen += "+" + text; });
    source.resolve(21);
    EXPECT_EQ(seen, "42");
    inner.resolve("done");
    EXPECT_EQ(seen, "42+done");
}

TEST(Promise, FailureSkipsThenAndTheCatchStepResolvesAfterItsHandler) {
    Promise<int> source;
    bool thenRan = false;
    std::string caught;
    auto handled = source.then([&](int) { thenRan = true; }).catch_([&](const std::exception_ptr& failure) {
        caught = errorMessage(failure);
    });
    bool followUp = false;
    // Attached to the promise catch_ returned, which resolves once the failure has been handled.
    handled.then([&] { followUp = true; });
    source.reject(std::runtime_error("NetworkError"));
    EXPECT_FALSE(thenRan);
    EXPECT_EQ(caught, "NetworkError");
    EXPECT_TRUE(followUp);
}

TEST(Promise, AHandlerThatThrowsRejectsTheNextPromise) {
    auto next = Promise<int>::resolved(1).then([](int) -> int { throw std::runtime_error("bad reply"); });
    ASSERT_TRUE(next.isRejected());
    EXPECT_EQ(errorMessage(next.failure()), "bad reply");
    // A throw inside the catch handler replaces the first failure, "bad reply", with its own.
    auto failingCatch =
        next.catch_([](const std::exception_ptr&) { throw std::runtime_error("the handler failed"); });
    EXPECT_EQ(errorMessage(failingCatch.failure()), "the handler failed");
}

TEST(Promise, SettlesOnceAndHandlersAttachedLaterRunAtOnce) {
    Promise<int> promise;
    promise.resolve(1);
    // The first outcome stands: this value and the rejection after it change nothing.
    promise.resolve(2);
    promise.reject(std::runtime_error("late"));
    int seen = 0;
    promise.then([&](int value) { seen = value; });
    EXPECT_EQ(seen, 1);
}

TEST(Promise, DelayResolvesByTheAppClock) {
    ManualClock clock;
    // The queue is shared by the whole program, so tasks left by other tests are dropped first.
    main_queue::clear();
    bool done = false;
    Promise<void>::delay(std::chrono::seconds(2)).then([&] { done = true; });
    main_queue::runDue();
    // 1999 ms is one short of the 2 seconds, so the timer must not run yet.
    clock.advance(std::chrono::milliseconds(1999));
    main_queue::runDue();
    EXPECT_FALSE(done);
    clock.advance(std::chrono::milliseconds(1));
    main_queue::runDue();
    EXPECT_TRUE(done);
}

} // namespace
} // namespace pelmora
