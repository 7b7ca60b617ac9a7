/*
 * Plays short generated clips through CameraCapture and checks the frames for plane order,
 * colours, pacing, looping and restarting. A clip is opened by the constructor, set going with
 * start() and read with waitForNewest(), which gives null when no frame comes in the time allowed.
 * Sources that cannot be used show up at two points: a bad file or an absent camera throws
 * CaptureError from the constructor, while a device that is there but cannot capture reports
 * through onFailure after start().
 */
#include "platform/media/camera_capture.h"

#include "platform/media/test_clips.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <numeric>

namespace pelmora::media {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Frame stamps are compared directly with this value, so both have to count microseconds on the
// steady clock.
std::uint64_t steadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double average(std::span<const std::uint8_t> samples) {
    return std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
}

// A red clip of ten frames at 25 frames a second.
constexpr const char* redClip = "-f lavfi -i color=c=red:s=64x48:r=25:d=0.4 -c:v ffv1 -pix_fmt yuv420p";

class CameraCaptureTest : public ::testing::Test {
protected:
    // Outlives a capture made in a test body, so a clip stays in place while it is being played.
    testing::TemporaryFolder folder;
};

struct LayoutCase {
    const char* clip;
    PixelLayout layout;
    ColourRange range;
    int width, height;
    std::size_t bytes;
    double y, v, u; // BT.601 red in the requested range
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class CaptureLayoutTest : public CameraCaptureTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(CaptureLayoutTest, PlanesComeYThenVThenUWithoutPadding) {
    const LayoutCase& expected = GetParam();
    CameraCapture capture({.source = testing::makeClip(folder.path(), "red.mkv", expected.clip),
                           .layout = expected.layout,
                           .range = expected.range});
    EXPECT_EQ(capture.width(), expected.width);
    EXPECT_EQ(capture.height(), expected.height);
    capture.start();
    const CapturedFrame* frame = capture.waitForNewest(10s);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, expected.width);
    EXPECT_EQ(frame->height, expected.height);
    EXPECT_EQ(frame->pixels().size(), expected.bytes);
    // For 64x48 in 4:2:0 that is 3072 + 768 + 768 = 4608 bytes, in 4:2:2 it is 3072 + 1536 + 1536
    // = 6144. Padding in the rows would make the total larger.
    EXPECT_EQ(frame->y().size() + frame->v().size() + frame->u().size(), expected.bytes);
    EXPECT_EQ(frame->v().data(), frame->y().data() + frame->y().size());
    EXPECT_NEAR(average(frame->y()), expected.y, 3);
    EXPECT_NEAR(average(frame->v()), expected.v, 3);
    EXPECT_NEAR(average(frame->u()), expected.u, 3);
}

// Each later case changes one thing from the first: the layout, the range or the clip. Red's luma
// is 0.299 of full scale, so 16 + 0.299 * 219 is about 81 in limited range, and 0.299 * 255 about
// 76 in full range.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CaptureLayoutTest,
    ::testing::Values(LayoutCase{redClip, PixelLayout::PlanarYvu420, ColourRange::Limited, 64, 48,
                                 64 * 48 * 3 / 2, 81, 240, 90},
                      LayoutCase{redClip, PixelLayout::PlanarYvu422, ColourRange::Limited, 64, 48,
                                 64 * 48 * 2, 81, 240, 90},
                      LayoutCase{redClip, PixelLayout::PlanarYvu420, ColourRange::Full, 64, 48,
                                 64 * 48 * 3 / 2, 76, 255, 85},
                      // Odd sizes are cut to even ones, so chroma planes are exactly half the width.
                      LayoutCase{"-f lavfi -i color=c=red:s=65x49:r=25:d=0.4 -c:v ffv1 -pix_fmt yuv444p",
                                 PixelLayout::PlanarYvu420, ColourRange::Limited, 64, 48, 64 * 48 * 3 / 2, 81,
                                 240, 90}));

TEST_F(CameraCaptureTest, BgraFramesHoldFourBytesAPixelInThatOrder) {
    struct Case {
        const char* clip;
        std::array<double, 4> bgra;
    };
    for (const Case& expected : {
             Case{"-f lavfi -i color=c=red:s=64x48:r=25:d=0.2 -c:v ffv1 -pix_fmt yuv420p", {0, 0, 255, 255}},
             Case{"-f lavfi -i color=c=blue:s=64x48:r=25:d=0.2 -c:v ffv1 -pix_fmt yuv420p", {255, 0, 0, 255}},
             // Full-range video must not come out washed out.
             Case{"-f lavfi -i color=c=red:s=64x48:r=25:d=0.2 -vf scale=out_range=full -c:v ffv1 "
                  "-pix_fmt yuv420p -color_range pc",
                  {0, 0, 255, 255}},
         }) {
        SCOPED_TRACE(expected.clip);
        CameraCapture capture({.source = testing::makeClip(folder.path(), "colour.mkv", expected.clip),
                               .layout = PixelLayout::Bgra});
        capture.start();
        const CapturedFrame* frame = capture.waitForNewest(10s);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->pixels().size(), 64u * 48 * 4);
        // Row 24, column 32 of a picture 64 pixels wide: (24 * 64 + 32) * 4 is byte 6272 of 12288.
        // The size is asserted first, or a short frame would be read past its end.
        const std::uint8_t* middle = frame->pixels().data() + (24 * 64 + 32) * 4;
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(middle[channel], expected.bgra[channel], 4);
    }
}

TEST_F(CameraCaptureTest, AFilePlaysAtItsOwnPaceAndLoops) {
    CameraCapture capture({.source = testing::makeClip(folder.path(), "red.mkv", redClip)});
    capture.start();
    std::vector<std::uint64_t> stamps;
    while (stamps.size() < 25) {
        const CapturedFrame* frame = capture.waitForNewest(10s);
        ASSERT_NE(frame, nullptr) << "after " << stamps.size() << " frames";
        // No frame comes before its time.
        EXPECT_LE(frame->timestampMicroseconds, steadyMicroseconds());
        stamps.push_back(frame->timestampMicroseconds);
    }
    // Ten frames to a pass, so this crossed the loop twice; a frame the reader missed leaves a gap of
    // a whole number of frames, never a jump.
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        const std::uint64_t gap = stamps[i] - stamps[i - 1];
        // At 25 frames a second frames lie 40 000 microseconds apart; 10 are allowed for rounding.
        EXPECT_GE(gap, 39'990u);
        // Distance to the nearest multiple of 40 000: a gap of 80 003 is 3 off, one of 79 996 has
        // the remainder 39 996 and is 4 off, and one of 100 000 is 20 000 off and fails.
        EXPECT_NEAR(static_cast<double>(gap % 40'000 < 20'000 ? gap % 40'000 : 40'000 - gap % 40'000), 0, 10)
            << "gap " << gap << " after frame " << i - 1;
    }
}

TEST_F(CameraCaptureTest, AFileThatDoesNotLoopEnds) {
    CameraCapture capture({.source = testing::makeClip(folder.path(), "red.mkv", redClip), .loop = false});
    capture.start();
    int frames = 0;
    // Two seconds are fifty frame times, so a null here means the clip has ended; with looping on,
    // this would not finish.
    while (capture.waitForNewest(2s))
        ++frames;
    // The reader may miss frames, so the count can fall below the clip's ten but not rise above
    // it.
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 10);
    EXPECT_FALSE(capture.running());
}

TEST_F(CameraCaptureTest, StartingAgainPlaysFromTheStartWithNothingStaleLeft) {
    CameraCapture capture({.source = testing::makeClip(folder.path(), "red.mkv", redClip)});
    capture.start();
    ASSERT_NE(capture.waitForNewest(10s), nullptr);
    capture.stop();
    EXPECT_FALSE(capture.running());
    // Taken between the two runs: a frame left over from the first would carry an earlier stamp
    // and fail the check below.
    const std::uint64_t stopped = steadyMicroseconds();
    capture.start();
    EXPECT_TRUE(capture.running());
    const CapturedFrame* frame = capture.waitForNewest(10s);
    ASSERT_NE(frame, nullptr);
    EXPECT_GE(frame->timestampMicroseconds, stopped);
    capture.stop();
    capture.stop();
}

TEST_F(CameraCaptureTest, TheSampleClipIsAQuarterVgaFace) {
    const CaptureMode mode = probeVideoFile(testing::sampleClip());
    EXPECT_EQ(mode.width, 240);
    EXPECT_EQ(mode.height, 180);
    ASSERT_EQ(mode.frameRates.size(), 1u);
    EXPECT_NEAR(mode.frameRates[0].maximum, 30, 0.1);

    CameraCapture capture({.source = testing::sampleClip()});
    capture.start();
    const CapturedFrame* first = capture.waitForNewest(10s);
    ASSERT_NE(first, nullptr);
    // Copied now, so the check does not depend on what first points to after the next wait.
    const std::uint64_t firstStamp = first->timestampMicroseconds;
    const CapturedFrame* second = capture.waitForNewest(10s);
    ASSERT_NE(second, nullptr);
    EXPECT_GE(second->timestampMicroseconds - firstStamp, 33'000u);
    EXPECT_EQ(second->pixels().size(), 240u * 180 * 3 / 2);
}

TEST_F(CameraCaptureTest, AFileThatIsNoVideoIsRefusedClearly) {
    const std::filesystem::path notes = folder / "notes.mp4";
    { std::ofstream(notes) << "these are notes, not a video\n"; }
    // A genuine media file, but with sound alone: being readable is not enough without a video
    // stream.
    const std::filesystem::path audio =
        testing::makeClip(folder.path(), "tone.wav", "-f lavfi -i sine=frequency=440:duration=0.2");
    for (const std::filesystem::path& file : {notes, audio, folder / "missing.mp4"}) {
        SCOPED_TRACE(file);
        // Caught by hand rather than with EXPECT_THROW, so that the message can be checked too; it
        // has to name the file.
        try {
            CameraCapture capture({.source = file});
            ADD_FAILURE() << "opened";
        } catch (const CaptureError& failure) {
            EXPECT_THAT(failure.what(), HasSubstr(file.string() + " is no video"));
        }
    }
}

TEST_F(CameraCaptureTest, AMissingCameraIsRefusedClearly) {
    const std::filesystem::path node = folder / "video3";
    try {
        CameraCapture capture({.kind = SourceKind::Device, .source = node});
        ADD_FAILURE() << "opened";
    } catch (const CaptureError& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("there is no camera " + node.string()));
    }
}

TEST_F(CameraCaptureTest, ADeviceThatCannotCaptureFailsInOneLineAndStops) {
    // Declared before the capture, so it outlives the callback that refers to it. It takes a
    // single value: a second report would throw from set_value().
    std::promise<std::string> failure;
    CameraCapture capture(
        {.kind = SourceKind::Device, .source = "/dev/null", .onFailure = [&](std::string_view line) {
             failure.set_value(std::string(line));
         }});
    capture.start();
    std::future<std::string> line = failure.get_future();
    // Without a value get() would block for good, so the wait is asserted first.
    ASSERT_EQ(line.wait_for(10s), std::future_status::ready);
    EXPECT_THAT(line.get(), HasSubstr("cannot open camera /dev/null: "));
    EXPECT_EQ(capture.takeNewest(), nullptr);
}

} // namespace
} // namespace pelmora::media
