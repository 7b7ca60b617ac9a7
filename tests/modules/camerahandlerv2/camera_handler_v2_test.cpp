// The camera module as the app meets it: loaded by name, each function bound by name.
#include "modules/camerahandlerv2/camera_handler_v2.h"

#include "platform/media/camera_capture.h"
#include "platform/media/test_clips.h"
#include "support/temporary_folder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <stdexcept>
#include <thread>

// The quarter turns of the display that this program reports to the camera module.
int displayQuarterTurns = 0;
// C linkage keeps this name unmangled and default visibility lets it be exported, so a library
// loaded at run time can look it up by name.
extern "C" __attribute__((visibility("default"))) int pelmora_display_rotation() {
    // Handed out unreduced: the orientation test sets 5 and -1 as well as 0 to 3, so whoever reads
    // it has to wrap it.
    return displayQuarterTurns;
}

namespace {

using namespace std::chrono_literals;
namespace testing = pelmora::testing;

// Owns one loaded copy of the module's handle and a typed pointer for each function the tests
// call. The pointers are valid only while this object lives, because its destructor closes the
// library.
struct Module {
    Module() : handle(dlopen(PELMORA_CAMERA_MODULE, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle)
            throw std::runtime_error(dlerror());
    }
    ~Module() { dlclose(handle); }

    // `Function` is a plain function type, taken from the header's declaration, so a changed
    // signature there reaches the tests without an edit here.
    template <typename Function>
    Function* bind(const char* name) const {
        void* symbol = dlsym(handle, name);
        if (!symbol)
            throw std::runtime_error(std::string("missing ") + name);
        return reinterpret_cast<Function*>(symbol);
    }

    // Must stay declared above the function pointers: members are initialised in declaration
    // order, and each pointer's initialiser calls bind(), which reads this handle.
    void* handle;
// `::camera_handler_v2_##name` cannot take parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define CAMERA_FUNCTION(name)                    \
    decltype(&::camera_handler_v2_##name) name = \
        bind<decltype(::camera_handler_v2_##name)>("camera_handler_v2_" #name)
    // NOLINTEND(bugprone-macro-parentheses)
    CAMERA_FUNCTION(init);
    // Expands to a member `enumerate_camera` bound to "camera_handler_v2_enumerate_camera". The
    // header's function is named only inside decltype, which is not evaluated, so the test needs
    // no link-time reference to it.
    CAMERA_FUNCTION(enumerate_camera);
    CAMERA_FUNCTION(get_camera_props);
    CAMERA_FUNCTION(get_stream_props);
    CAMERA_FUNCTION(get_frame_rate_range);
    CAMERA_FUNCTION(open_camera);
    CAMERA_FUNCTION(close_camera);
    CAMERA_FUNCTION(set_active);
    CAMERA_FUNCTION(take_snapshot);
    CAMERA_FUNCTION(open_settings_dialog);
    CAMERA_FUNCTION(close);
#undef CAMERA_FUNCTION
};

// The module offers no way to wait, so its reader asks once a frame, and so does this.
bool nextSnapshot(const Module& module, int camera, FrameProps& frame) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (module.take_snapshot(camera, &frame))
            return true;
        // At 25 frames a second a new frame comes about every 40 ms, so a 5 ms sleep adds little
        // delay without spinning.
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// The 0.0 start makes the sum a double; a start value of the sample type would wrap after a few
// pixels. `size` must not be zero.
double average(const uint8_t* plane, std::size_t size) {
    return std::accumulate(plane, plane + size, 0.0) / static_cast<double>(size);
}

class CameraModuleTest : public ::testing::Test {
protected:
    // Each test runs in a process of its own, so the camera it names is read afresh.
    void useCamera(const std::string& setting) { setenv("PELMORA_CAMERA", setting.c_str(), 1); }

    // Outlives any Module local to a test body, so a clip stays on disk for as long as the module
    // may be reading it.
    testing::TemporaryFolder folder;
};

// One encoding of the test clip: the encoder arguments added to the common ones, and what the
// module should report for them.
struct FormatCase {
    const char* clip;
    int format;
    // Bytes in one chroma plane, not both: 32 * 24 = 768 when chroma is halved both ways (4:2:0),
    // 32 * 48 = 1536 when only its width is halved (4:2:2).
    std::size_t chromaSize; // of a 64x48 frame
};

class CameraModuleFormatTest : public CameraModuleTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(CameraModuleFormatTest, AFileIsOneFrontCameraWhoseFramesMatchItsStream) {
    const FormatCase& expected = GetParam();
    // FFV1 is lossless, so the plane averages checked below are not blurred by compression.
    useCamera(
        testing::makeClip(folder.path(), "me.mkv",
                          std::string("-f lavfi -i color=c=red:s=64x48:r=25:d=1 -c:v ffv1 ") + expected.clip)
            .string());
    Module module;
    module.init();
    ASSERT_EQ(module.enumerate_camera(), 1);

    CameraProps camera{};
    ASSERT_EQ(module.get_camera_props(0, &camera), &camera);
    EXPECT_STREQ(camera.name, "me.mkv");
    EXPECT_NE(camera.frontFacing, 0);
    ASSERT_EQ(camera.numStreamProps, 1);
    StreamProps stream{};
    ASSERT_EQ(module.get_stream_props(0, 0, &stream), &stream);
    EXPECT_EQ(stream.width, 64);
    EXPECT_EQ(stream.height, 48);
    EXPECT_EQ(stream.videoFormat, expected.format);
    ASSERT_EQ(stream.numFrameRateRange, 1);
    FrameRateRange range{};
    ASSERT_EQ(module.get_frame_rate_range(0, 0, 0, &range), &range);
    EXPECT_FLOAT_EQ(range.minFPS, 25);
    EXPECT_FLOAT_EQ(range.maxFPS, 25);

    EXPECT_EQ(module.open_camera(0, 0, 0, 0, 0), 1);
    FrameProps frame{};
    EXPECT_EQ(module.take_snapshot(0, &frame), 0) << "frames flow only once active";
    module.set_active(0, 1);
    ASSERT_TRUE(nextSnapshot(module, 0, frame));
    EXPECT_EQ(frame.rotation, 0);
    EXPECT_LT(frame.horizontalFieldOfView, 1);
    EXPECT_GT(frame.timeStampInMicroseconds, 0u);
    EXPECT_EQ(frame.bgra, nullptr);
    ASSERT_NE(frame.yuv, nullptr);
    EXPECT_EQ(frame.y, frame.yuv);
    // V comes before U. After 64 * 48 = 3072 luma bytes, V starts at 3072 and U at 3840 for 4:2:0
    // or 4608 for 4:2:2.
    EXPECT_EQ(frame.v, frame.yuv + 64 * 48);
    EXPECT_EQ(frame.u, frame.v + expected.chromaSize);
    const bool full = expected.format == CAMERA_HANDLER_V2_FORMAT_YUV_420_BT601_FULL ||
                      expected.format == CAMERA_HANDLER_V2_FORMAT_YUV_422_BT601_FULL;
    // BT.601 luma of pure red is 0.299 * 255, about 76, in full range and 16 + 0.299 * 219, about
    // 81, in limited range. The BT.709 cases are held to 81 too.
    EXPECT_NEAR(average(frame.y, 64 * 48), full ? 76 : 81, 4);
    // Red has a high V and a low U, so this pair of checks fails if the two chroma planes are
    // swapped.
    EXPECT_GT(average(frame.v, expected.chromaSize), 200);
    EXPECT_LT(average(frame.u, expected.chromaSize), 120);
    EXPECT_EQ(module.take_snapshot(0, &frame), 0) << "a snapshot is the newest frame, never an older one";

    module.set_active(0, 0);
    EXPECT_EQ(module.close_camera(0), 1);
    EXPECT_EQ(module.take_snapshot(0, &frame), 0);
    module.close();
}

// For the full-range clips, the scale filter converts the samples and -color_range labels the
// stream; both are needed for the label to match the data.
INSTANTIATE_TEST_SUITE_P(
    Formats, CameraModuleFormatTest,
    ::testing::Values(
        FormatCase{"-pix_fmt yuv420p", CAMERA_HANDLER_V2_FORMAT_YUV_420_BT601_LIMITED, 32 * 24},
        FormatCase{"-vf scale=out_range=full -pix_fmt yuv420p -color_range pc",
                   CAMERA_HANDLER_V2_FORMAT_YUV_420_BT601_FULL, 32 * 24},
        FormatCase{"-pix_fmt yuv420p -colorspace bt709", CAMERA_HANDLER_V2_FORMAT_YUV_420_BT709, 32 * 24},
        FormatCase{"-pix_fmt yuv422p", CAMERA_HANDLER_V2_FORMAT_YUV_422_BT601_LIMITED, 32 * 48},
        FormatCase{"-vf scale=out_range=full -pix_fmt yuv422p -color_range pc",
                   CAMERA_HANDLER_V2_FORMAT_YUV_422_BT601_FULL, 32 * 48},
        FormatCase{"-pix_fmt yuv422p -colorspace bt709", CAMERA_HANDLER_V2_FORMAT_YUV_422_BT709, 32 * 48}));

TEST_F(CameraModuleTest, ReopeningACameraStartsItsFramesAgain) {
    useCamera(testing::sampleClip().string());
    Module module;
    ASSERT_EQ(module.enumerate_camera(), 1);
    // No close between rounds, so from the second round on even the first open meets a camera that
    // is already open.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(module.open_camera(0, 0, 0, 0, 0), 1);
        EXPECT_EQ(module.open_camera(0, 0, 0, 0, 0), 1) << "opening an open camera closes it first";
        module.set_active(0, 1);
        FrameProps frame{};
        ASSERT_TRUE(nextSnapshot(module, 0, frame));
        // The bounds of 40 to 160 shut out plain black (16 in limited range) and plain white
        // (235).
        EXPECT_NEAR(average(frame.y, 240 * 180), 100, 60) << "a picture, not a blank";
        module.set_active(0, 0);
        module.set_active(0, 1);
        ASSERT_TRUE(nextSnapshot(module, 0, frame));
        module.set_active(0, 0);
    }
    // One close is enough after six opens, since opens are not counted; the second close finds
    // nothing open and returns 0.
    EXPECT_EQ(module.close_camera(0), 1);
    EXPECT_EQ(module.close_camera(0), 0);
}

// The reader turns a front camera's frame by its reported rotation plus the display's turn. A
// webcam does not turn with the window, so the sum must leave the picture as it is.
TEST_F(CameraModuleTest, FramesNeedNoTurnInAnyOrientationOfTheWindow) {
    useCamera(testing::sampleClip().string());
    Module module;
    ASSERT_EQ(module.enumerate_camera(), 1);
    ASSERT_EQ(module.open_camera(0, 0, 0, 0, 0), 1);
    module.set_active(0, 1);
    // 5 and -1 stand for the same positions as 1 and 3, and check that turns outside 0 to 3 are
    // wrapped.
    for (int turns : {0, 1, 2, 3, 5, -1}) {
        SCOPED_TRACE(turns);
        displayQuarterTurns = turns;
        FrameProps frame{};
        ASSERT_TRUE(nextSnapshot(module, 0, frame));
        EXPECT_GE(frame.rotation, 0);
        EXPECT_LT(frame.rotation, 360);
        // The inner modulo makes negative turns positive, as C++ keeps the sign: -1 becomes 3. For
        // one turn the module must report 270, since 270 + 90 = 360, which wraps to 0.
        const int readerTurn = ((frame.rotation + 90 * (((turns % 4) + 4) % 4)) % 360 + 360) % 360;
        EXPECT_EQ(readerTurn, 0);
    }
}

TEST_F(CameraModuleTest, WithoutAWebcamTheSampleClipIsTheCamera) {
    if (!pelmora::media::listCaptureDevices().empty())
        GTEST_SKIP() << "this machine has a webcam";
    // Clears a setting inherited from the environment, which would otherwise choose the camera.
    unsetenv("PELMORA_CAMERA");
    Module module;
    ASSERT_EQ(module.enumerate_camera(), 1);
    StreamProps stream{};
    ASSERT_NE(module.get_stream_props(0, 0, &stream), nullptr);
    EXPECT_EQ(stream.width, 240);
    EXPECT_EQ(stream.height, 180);
}

TEST_F(CameraModuleTest, AFileThatIsNoVideoGivesWayToTheDefaultCamera) {
    const auto notes = folder / "notes.mp4";
    { std::ofstream(notes) << "not a video"; }
    useCamera(notes.string());
    Module module;
    // At least one, not exactly one: the default may be several webcams on the machine running the
    // test.
    ASSERT_GE(module.enumerate_camera(), 1);
    CameraProps camera{};
    ASSERT_NE(module.get_camera_props(0, &camera), nullptr);
    EXPECT_STRNE(camera.name, "notes.mp4");
}

TEST_F(CameraModuleTest, BadIndicesAndNullRecordsAreRefused) {
    useCamera(testing::sampleClip().string());
    Module module;
    ASSERT_EQ(module.enumerate_camera(), 1);

    // Filled with stale values so that the checks after the refused call show the record was
    // cleared, not merely left alone.
    CameraProps camera{.name = "stale", .frontFacing = 7, .numStreamProps = 7};
    EXPECT_EQ(module.get_camera_props(1, &camera), nullptr);
    EXPECT_EQ(camera.name, nullptr);
    EXPECT_EQ(camera.numStreamProps, 0);
    EXPECT_EQ(module.get_camera_props(-1, &camera), nullptr);
    EXPECT_EQ(module.get_camera_props(0, nullptr), nullptr);

    StreamProps stream{};
    EXPECT_EQ(module.get_stream_props(0, 1, &stream), nullptr);
    EXPECT_EQ(module.get_stream_props(2, 0, &stream), nullptr);
    EXPECT_EQ(module.get_stream_props(0, 0, nullptr), nullptr);
    FrameRateRange range{};
    EXPECT_EQ(module.get_frame_rate_range(0, 0, 1, &range), nullptr);
    EXPECT_EQ(module.get_frame_rate_range(0, -1, 0, &range), nullptr);
    EXPECT_EQ(module.get_frame_rate_range(0, 0, 0, nullptr), nullptr);

    EXPECT_EQ(module.open_camera(0, -1, -1, 0, 0), 0);
    EXPECT_EQ(module.open_camera(0, 0, 5, 0, 0), 0);
    EXPECT_EQ(module.open_camera(3, 0, 0, 0, 0), 0);
    module.set_active(3, 1);
    // The camera exists but each open so far was refused, so activating it must not start frames.
    module.set_active(0, 1);
    FrameProps frame{};
    EXPECT_EQ(module.take_snapshot(0, &frame), 0);
    EXPECT_EQ(module.take_snapshot(4, &frame), 0);
    // The refused calls above must leave the camera usable, so a valid open still succeeds.
    EXPECT_EQ(module.open_camera(0, 0, 0, 0, 0), 1);
    module.set_active(0, 1);
    EXPECT_EQ(module.take_snapshot(0, nullptr), 0);
    EXPECT_EQ(module.close_camera(-2), 0);
    // No result is checked; both calls, for a real camera and for an index out of range, only have
    // to return.
    module.open_settings_dialog(0, nullptr);
    module.open_settings_dialog(9, nullptr);
}

} // namespace
