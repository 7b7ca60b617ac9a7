#include <gtest/gtest.h>

#include <vector>

#include "platform/base/app_paths.h"
#include "platform/base/clock.h"
#include "platform/base/main_queue.h"
#include "platform/media/recording_reader.h"
#include "scene/mp4_recorder_helper.h"
#include "support/temporary_folder.h"

namespace pelmora::scene {
namespace {

using namespace std::chrono_literals;

// A recorder made without a clock or a path brings its own: a clock paused at 0, so nothing is
// written until it runs, and a time-stamped file in the cache folder that plays.
TEST(MP4RecorderHelper, WithoutAClockOrAPathItKeepsItsOwn) {
    ManualClock clock;
    testing::TemporaryFolder folder;
    app_paths::set({.persistentData = folder / "data", .temporaryCache = folder / "data" / "cache"});
    MP4RecorderHelper recorder(32, 32, 30, 48000, 1, 500'000, 1, media::WhenQueueFull::Wait);
    ASSERT_TRUE(recorder.clock().isPaused());

    std::vector<std::byte> picture(32 * 32 * 4, std::byte{200});
    std::vector<float> sound(1600, 0.25F); // a thirtieth of a second
    EXPECT_FALSE(recorder.CommitFrame(picture, recorder.clock().timestamp(), media::RowOrder::TopDown));
    recorder.CommitSamples(sound, recorder.clock().timestamp());

    recorder.clock().setPaused(false);
    for (int frame = 0; frame < 30; ++frame) {
        const Duration at = recorder.clock().timestamp();
        EXPECT_TRUE(recorder.CommitFrame(picture, at, media::RowOrder::TopDown)) << frame;
        recorder.CommitSamples(sound, at);
        clock.advance(std::chrono::nanoseconds(1s) / 30);
    }
    const auto finished = recorder.FinishWriting();
    recorder.waitUntilDone();
    main_queue::runDue();
    ASSERT_TRUE(finished.isResolved()) << errorMessage(finished.failure());

    const auto path = finished.value();
    EXPECT_EQ(path.parent_path(), folder / "data" / "cache");
    EXPECT_EQ(path.extension(), ".mp4");
    EXPECT_EQ(path.filename().string().rfind("Recording_", 0), 0U) << path;
    const auto facts = pelmora::testing::inspect(path);
    ASSERT_NE(facts.find("h264"), nullptr);
    EXPECT_EQ(facts.find("h264")->width, 32);
    EXPECT_NEAR(facts.duration, 1.0, 0.1);
}

} // namespace
} // namespace pelmora::scene
