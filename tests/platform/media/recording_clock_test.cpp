/*
 * Checks that the recording clock starts paused at zero and adds up only its running stretches,
 * here 2 s and 500 ms around a pause of 10 s.
 */
#include "platform/media/recording_clock.h"

#include <gtest/gtest.h>

namespace pelmora::media {
namespace {

using namespace std::chrono_literals;

TEST(RecordingClock, CountsOnlyWhileRunningAndRunsOnAcrossAPause) {
    ManualClock manual;
    manual.advance(5s);
    RecordingClock clock;
    EXPECT_TRUE(clock.isPaused());
    manual.advance(1s);
    EXPECT_EQ(clock.timestamp(), 0s);
    clock.setPaused(false);
    manual.advance(2s);
    EXPECT_EQ(clock.timestamp(), 2s);
    clock.setPaused(true);
    // Repeating a state must not restart a stretch or count it twice.
    clock.setPaused(true);
    manual.advance(10s);
    EXPECT_EQ(clock.timestamp(), 2s);
    clock.setPaused(false);
    clock.setPaused(false);
    manual.advance(500ms);
    EXPECT_EQ(clock.timestamp(), 2500ms);
    EXPECT_FALSE(clock.isPaused());
}

} // namespace
} // namespace pelmora::media
