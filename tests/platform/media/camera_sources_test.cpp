/*
 * Checks how findCameraSources() settles on a camera and how chooseMode() picks among modes. A
 * usable file named in the setting is the sole source; an unusable name is logged and the default
 * takes over, which without a webcam is the sample clip, and without that an empty list. The
 * fixture's log callback gathers lines in said, so a search can be checked for what it returned
 * and for what it told.
 */
#include "platform/media/camera_sources.h"

#include "platform/media/test_clips.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace pelmora::media {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class CameraSourcesTest : public ::testing::Test {
protected:
    CameraChoice choice(std::string setting = "") {
        return {.setting = std::move(setting),
                .deviceFolder = folder / "dev",
                .sampleClip = testing::sampleClip(),
                .log = [this](log::Level level, std::string_view line) {
                    // Stored as level, space and line, such as "warning camera: ..."; the lambda
                    // holds this, so a choice may not be used after its fixture is gone.
                    said.push_back(std::string(log::levelName(level)) + " " + std::string(line));
                }};
    }

    testing::TemporaryFolder folder;
    std::vector<std::string> said; // each line after its level
};

TEST_F(CameraSourcesTest, WithoutAWebcamTheSampleClipStandsInAndSaysSoOnce) {
    std::filesystem::create_directory(folder / "dev");
    // Bears a camera's name but is no capture device, so it has to be passed over.
    std::filesystem::create_symlink("/dev/null", folder / "dev" / "video0");
    const std::vector<CameraSource> sources = findCameraSources(choice());
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].kind, SourceKind::File);
    EXPECT_EQ(sources[0].path, testing::sampleClip());
    ASSERT_EQ(sources[0].modes.size(), 1u);
    EXPECT_EQ(sources[0].modes[0].width, 240);
    EXPECT_THAT(said, ElementsAre(StartsWith("info camera: no webcam found, showing the sample clip")));

    // Cameras are looked for at every start; the log hears of the stand-in once.
    log::Capture captured;
    CameraChoice quiet = choice();
    // Without a callback the lines go to the common log, which captured reads. Two searches leave
    // one line there, and the earlier search, told to its own callback, does not use it up.
    quiet.log = nullptr;
    findCameraSources(quiet);
    findCameraSources(quiet);
    EXPECT_EQ(captured.count("showing the sample clip"), 1u);
}

TEST_F(CameraSourcesTest, ANamedFileIsTheOnlyCamera) {
    const auto clip = testing::makeClip(folder.path(), "me.mkv",
                                        "-f lavfi -i testsrc=s=96x64:r=15:d=0.2 -c:v ffv1 -pix_fmt yuv422p");
    const std::vector<CameraSource> sources = findCameraSources(choice(clip.string()));
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].name, "me.mkv");
    EXPECT_EQ(sources[0].path, clip);
    ASSERT_EQ(sources[0].modes.size(), 1u);
    const CaptureMode& mode = sources[0].modes[0];
    EXPECT_EQ(mode.width, 96);
    EXPECT_EQ(mode.height, 64);
    EXPECT_EQ(mode.layout, PixelLayout::PlanarYvu422);
    ASSERT_EQ(mode.frameRates.size(), 1u);
    EXPECT_FLOAT_EQ(mode.frameRates[0].minimum, 15);
    EXPECT_FLOAT_EQ(mode.frameRates[0].maximum, 15);
    EXPECT_THAT(said, IsEmpty());
}

TEST_F(CameraSourcesTest, ANamedCameraThatCannotBeUsedIsReportedAndTheDefaultTakesOver) {
    const std::filesystem::path notes = folder / "notes.mp4";
    { std::ofstream(notes) << "not a video"; }
    for (const std::string& setting :
         {notes.string(), (folder / "gone.mp4").string(), std::string("/dev/null")}) {
        SCOPED_TRACE(setting);
        said.clear();
        const std::vector<CameraSource> sources = findCameraSources(choice(setting));
        ASSERT_EQ(sources.size(), 1u);
        EXPECT_EQ(sources[0].path, testing::sampleClip());
        // The warning about the setting comes first, ahead of the line added by the default, which
        // falls to the sample clip.
        ASSERT_EQ(said.size(), 2u);
        EXPECT_THAT(said[0], StartsWith("warning camera: "));
        EXPECT_THAT(said[0], HasSubstr(setting));
        EXPECT_THAT(said[0], HasSubstr("using the default camera"));
    }
}

TEST_F(CameraSourcesTest, NoWebcamAndNoSampleClipLeaveNoCamera) {
    CameraChoice withoutSample = choice();
    withoutSample.sampleClip = folder / "no-sample.mp4";
    EXPECT_THAT(findCameraSources(withoutSample), IsEmpty());
    EXPECT_THAT(
        said,
        ElementsAre(StartsWith("warning camera: no webcam found, and the sample clip cannot stand in")));
}

CaptureMode mode(int width, int height, float rate, std::string format = "mjpeg") {
    return {.width = width, .height = height, .inputFormat = std::move(format), .frameRates = {{rate, rate}}};
}

TEST(ChooseMode, ComesClosestToThePreferredSizeWithoutGoingOver) {
    const std::vector<CaptureMode> modes{mode(640, 480, 30),   mode(1920, 1080, 5, "yuyv422"),
                                         mode(1280, 720, 30),  mode(1920, 1080, 30),
                                         mode(3840, 2160, 15), mode(1920, 1080, 30, "nv12")};
    struct Case {
        int width, height;
        std::size_t chosen;
    };
    // Size counts before rate: 4000x3000 takes 3840x2160 at 15. For 1920x1080, index 3 has a
    // higher rate than 1 and stands before 5, its equal in size and rate. 1920x1000 drops to
    // 1280x720, as 1080 is over in height alone. Nothing fits in 320x240, so the smallest mode is
    // taken.
    for (const Case& expected : {Case{1920, 1080, 3}, Case{1280, 720, 2}, Case{1600, 900, 2},
                                 Case{4000, 3000, 4}, Case{320, 240, 0}, Case{1920, 1000, 2}}) {
        SCOPED_TRACE(::testing::Message() << expected.width << "x" << expected.height);
        // Compared by address, as three modes share one size; the result points into modes, which
        // has to outlive it.
        EXPECT_EQ(chooseMode(modes, expected.width, expected.height), &modes[expected.chosen]);
    }
    EXPECT_EQ(chooseMode({}, 640, 480), nullptr);
    // The size fits exactly, but a mode without frame rates is not chosen.
    EXPECT_EQ(chooseMode({CaptureMode{.width = 640, .height = 480}}, 640, 480), nullptr);
}

} // namespace
} // namespace pelmora::media
