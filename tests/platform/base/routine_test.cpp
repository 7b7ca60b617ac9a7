/*
 * Checks coroutines driven by a RoutineRunner. start runs a routine up to its first wait, and each
 * stepAll then lets it go on once if what it waits for is ready. The routines record their
 * progress in a vector held by reference, which must therefore outlive the runner.
 */
#include "platform/base/routine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/base/log.h"

namespace pelmora {
namespace {

Routine countFrames(std::vector<int>& seen) {
    for (int frame = 0; frame < 3; ++frame) {
        seen.push_back(frame);
        co_await nextFrame();
    }
}

Routine waitForChildAndPromise(std::vector<int>& seen, Promise<int> promise) {
    // Waits until the child has finished all three of its frames.
    co_await countFrames(seen);
    seen.push_back(co_await promise);
    co_await waitSeconds(1);
    seen.push_back(-1);
}

TEST(Routine, GoesOnOncePerStepAndWaitsForChildrenPromisesAndTime) {
    ManualClock clock;
    std::vector<int> seen;
    Promise<int> promise;
    RoutineRunner runner;
    runner.start(waitForChildAndPromise(seen, promise));
    EXPECT_EQ(seen, (std::vector<int>{0}));
    runner.stepAll();
    runner.stepAll();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    runner.stepAll();
    runner.stepAll();
    // The child has ended and the unresolved promise now holds the parent, so further steps add
    // nothing.
    EXPECT_EQ(seen.size(), 3u);
    promise.resolve(7);
    runner.stepAll();
    EXPECT_EQ(seen.back(), 7);
    clock.advance(std::chrono::milliseconds(999));
    runner.stepAll();
    EXPECT_EQ(seen.back(), 7);
    clock.advance(std::chrono::milliseconds(1));
    runner.stepAll();
    EXPECT_EQ(seen.back(), -1);
    EXPECT_TRUE(runner.empty());
}

Routine failAfterAFrame() {
    co_await nextFrame();
    throw std::runtime_error("camera gone");
}

TEST(Routine, AFailureEndsOnlyThatRoutineAndIsLogged) {
    log::Capture capture;
    std::vector<int> seen;
    RoutineRunner runner("camera permission");
    runner.start(failAfterAFrame());
    runner.start(countFrames(seen));
    runner.stepAll();
    // The runner's name stands at the front of the logged message.
    EXPECT_TRUE(capture.contains("camera permission failed: camera gone"));
    EXPECT_EQ(runner.size(), 1u);
    runner.stepAll();
    // One frame at the start and one in each of the two steps, so the neighbour's failure cost no
    // step.
    EXPECT_EQ(seen.size(), 3u);
}

} // namespace
} // namespace pelmora
