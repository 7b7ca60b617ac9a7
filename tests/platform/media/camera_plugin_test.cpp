/*
 * Drives CameraPlugin as its reader does: set the format, enumerate, select a camera, activate,
 * then ask takeSnapshot() until it has something. A generated clip named in the setting plays the
 * part of camera 0. The checks show that snapshots need a camera both selected and active, and
 * that a wrong format or index is refused.
 */
#include "platform/media/camera_plugin.h"

#include "platform/media/test_clips.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>

namespace pelmora::media {
namespace {

using namespace std::chrono_literals;

class CameraPluginTest : public ::testing::Test {
protected:
    // The device folder is never created and the log lines are dropped, so webcams on the machine
    // cannot affect the result.
    CameraPlugin pluginFor(const std::string& clipArguments) {
        return CameraPlugin({.setting = testing::makeClip(folder.path(), "clip.mkv", clipArguments).string(),
                             .deviceFolder = folder / "dev",
                             .sampleClip = testing::sampleClip(),
                             .log = [](log::Level, std::string_view) {}});
    }

    // The plug-in has no way to wait, so neither has its reader: it asks once a frame.
    static std::optional<CameraPlugin::Snapshot> nextSnapshot(CameraPlugin& plugin) {
        // A missing frame ends as an empty result after ten seconds rather than a hang; steady
        // time keeps a change of the system clock from shifting the limit.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto snapshot = plugin.takeSnapshot())
                return snapshot;
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }

    testing::TemporaryFolder folder;
};

TEST_F(CameraPluginTest, DeliversYv12FramesOfTheSizeItReports) {
    CameraPlugin plugin = pluginFor("-f lavfi -i color=c=red:s=80x60:r=25:d=1 -c:v ffv1 -pix_fmt yuv444p");
    plugin.setImageFormat(CameraPlugin::yv12);
    ASSERT_EQ(plugin.enumerateCamera(), 1);
    EXPECT_TRUE(plugin.isCameraFacingFront(0));
    EXPECT_EQ(plugin.takeSnapshot(), std::nullopt);

    plugin.selectCamera(0);
    EXPECT_TRUE(plugin.isFrontFacing);
    EXPECT_EQ(plugin.width, 80);
    EXPECT_EQ(plugin.height, 60);
    EXPECT_EQ(plugin.sensorOrientation, 0);
    EXPECT_EQ(plugin.takeSnapshot(), std::nullopt) << "not active yet";

    plugin.setActive(true);
    const auto snapshot = nextSnapshot(plugin);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->deviceOrientation, 0);
    EXPECT_GT(snapshot->timeStampInMicroseconds, 0);
    ASSERT_EQ(snapshot->bytes.size(), 80u * 60 * 3 / 2);
    // The planes of an 80x60 frame start at 0, 4800 and 6000 in 7200 bytes. subspan() need not
    // check its bounds, so the size is asserted before.
    const auto average = [&](std::size_t offset, std::size_t size) {
        const auto plane = snapshot->bytes.subspan(offset, size);
        return std::accumulate(plane.begin(), plane.end(), 0.0) / static_cast<double>(size);
    };
    EXPECT_NEAR(average(0, 80 * 60), 81, 3);                   // Y
    EXPECT_NEAR(average(80 * 60, 80 * 60 / 4), 240, 3);        // V
    EXPECT_NEAR(average(80 * 60 * 5 / 4, 80 * 60 / 4), 90, 3); // U

    plugin.setActive(false);
    plugin.setActive(true);
    EXPECT_TRUE(nextSnapshot(plugin));
}

TEST_F(CameraPluginTest, RefusesWhatItCannotDo) {
    CameraPlugin plugin = pluginFor("-f lavfi -i color=c=red:s=80x60:r=25:d=0.2 -c:v ffv1");
    EXPECT_THROW(plugin.setImageFormat(0x11), CaptureError);
    // An index out of range is answered with false here, but throws when selected.
    EXPECT_FALSE(plugin.isCameraFacingFront(1));
    EXPECT_FALSE(plugin.isCameraFacingFront(-1));
    EXPECT_THROW(plugin.selectCamera(1), CaptureError);
    // The selection above failed, so activating has nothing to show and takeSnapshot() stays empty
    // without throwing.
    plugin.setActive(true);
    EXPECT_EQ(plugin.takeSnapshot(), std::nullopt);
}

} // namespace
} // namespace pelmora::media
