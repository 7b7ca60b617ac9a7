/*
 * Runs two camera back ends from the permission request to the closing of the tracker session. One
 * group of tests plays the camera module itself: C functions answer from a ScriptedCamera, and
 * resolveCamera hands them out in place of the library's symbols. The other group runs the real
 * module and the plug-in on a sample clip. In both a scripted tracker records what it is fed. The
 * order of calls matters: permission, context, enumeration, selection and start come before run(),
 * which takes one frame at a time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <numeric>
#include <thread>

#include "facetrack/camera_choice.h"
#include "facetrack/camera_handler_driver.h"
#include "facetrack/legacy_android_driver.h"
#include "live_fixture.h"
#include "modules/camerahandlerv2/camera_handler_v2.h"
#include "platform/base/device_profile.h"
#include "platform/base/log.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/texture.h"
#include "scripted_tracker.h"

// The display's turn, as the app's window tells the camera module.
extern "C" __attribute__((visibility("default"))) int pelmora_display_rotation() {
    // Read from the current profile at each call, so a ScopedDeviceProfile also turns the display
    // for the camera module. C linkage and default visibility keep the name findable from a
    // separately loaded library.
    return pelmora::DeviceProfile::current().displayRotation;
}

namespace pelmora::facetrack {
namespace {

using namespace std::chrono_literals;

// A camera module played by the test: one camera with the streams and frames it is given.
struct ScriptedCamera {
    bool front = true;
    std::vector<StreamProps> streams;
    // ranges[i] belongs to streams[i]. Both are read with at(), so asking for an entry that was
    // not filled in throws.
    std::vector<std::vector<FrameRateRange>> ranges;
    std::vector<std::vector<int>> opens; // camera, stream, range
    std::vector<int> closes;
    // Camera index and the requested state, 1 for active and 0 for inactive, in call order.
    std::vector<std::pair<int, int>> actives;
    int inits = 0;
    // Stands for a single frame: the snapshot that takes it clears the flag.
    bool frameReady = false;
    FrameProps frame{};
};
// The C functions have no parameter for a test object, so they reach the script through this
// pointer. It must be set before the driver calls any of them.
ScriptedCamera* camera = nullptr;

extern "C" {
void cameraInit() {
    ++camera->inits;
}
int cameraEnumerate() {
    return 1;
}
CameraProps* cameraProps(int, CameraProps* props) {
    *props = {"Scripted", camera->front ? 1 : 0, static_cast<int32_t>(camera->streams.size())};
    return props;
}
StreamProps* streamProps(int, int stream, StreamProps* props) {
    *props = camera->streams.at(stream);
    return props;
}
FrameRateRange* rangeProps(int, int stream, int range, FrameRateRange* props) {
    *props = camera->ranges.at(stream).at(range);
    return props;
}
// Records the choice and reports success; the last two arguments are not looked at.
int cameraOpen(int index, int stream, int range, float, float) {
    camera->opens.push_back({index, stream, range});
    return 1;
}
int cameraClose(int index) {
    camera->closes.push_back(index);
    return 1;
}
void cameraActive(int index, int active) {
    camera->actives.emplace_back(index, active);
}
// Returns 0 when no frame waits, leaving the caller's struct alone. Otherwise it copies the frame
// out once, so a second call without a new delivery returns 0.
int cameraSnapshot(int, FrameProps* frame) {
    if (!camera->frameReady)
        return 0;
    camera->frameReady = false;
    *frame = camera->frame;
    return 1;
}
void cameraSettings(int, void*) {}
}

// Finds the scripted function for a symbol name and gives null for an unknown one. A function the
// driver newly needs has to be added to this table.
void* resolveCamera(std::string_view name) {
    static const std::map<std::string_view, void*> table = {
        {"camera_handler_v2_init", reinterpret_cast<void*>(&cameraInit)},
        {"camera_handler_v2_enumerate_camera", reinterpret_cast<void*>(&cameraEnumerate)},
        {"camera_handler_v2_get_camera_props", reinterpret_cast<void*>(&cameraProps)},
        {"camera_handler_v2_get_stream_props", reinterpret_cast<void*>(&streamProps)},
        {"camera_handler_v2_get_frame_rate_range", reinterpret_cast<void*>(&rangeProps)},
        {"camera_handler_v2_open_camera", reinterpret_cast<void*>(&cameraOpen)},
        {"camera_handler_v2_close_camera", reinterpret_cast<void*>(&cameraClose)},
        {"camera_handler_v2_set_active", reinterpret_cast<void*>(&cameraActive)},
        {"camera_handler_v2_take_snapshot", reinterpret_cast<void*>(&cameraSnapshot)},
        {"camera_handler_v2_open_settings_dialog", reinterpret_cast<void*>(&cameraSettings)},
    };
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}

class NativeBackEndTest : public testing::LiveFixture {
protected:
    NativeBackEndTest() : replacement_("libcamerahandlerv2.so", resolveCamera) {
        // The members, the driver among them, are already constructed when this body runs. A call
        // into the module from the driver's constructor would therefore still find a null camera.
        camera = &scripted;
        // Only the resources folder is redirected; the other folders keep what they were set to
        // before.
        auto folders = app_paths::get();
        folders.resources = tracker.resources();
        app_paths::set(folders);
    }
    ~NativeBackEndTest() override { camera = nullptr; }

    // Permission, context and camera list, as the controller would get them.
    void ready() {
        // The request does its work when it is stepped, and one step is enough to get past the
        // permission.
        auto permission = driver->requestCameraPermission();
        permission.step();
        driver->openQuorvelContext();
        driver->enumerateCamera();
    }
    // Prepares the next snapshot. The frame holds bare pointers into pixels, so the vector must
    // live until run() has taken it. Assigning a new frame first leaves the pointers of the other
    // layout null.
    void deliver(std::vector<std::uint8_t>& pixels, int width, int height, bool planar, int rotation = 0,
                 float fieldOfView = 0) {
        scripted.frame = {
            .timeStampInMicroseconds = 123456, .rotation = rotation, .horizontalFieldOfView = fieldOfView};
        if (planar) {
            // The planes follow one another as luma, v, u. For 8 x 4 pixels luma takes 32 bytes,
            // so v starts at 32 and u at 40.
            const std::size_t luma = static_cast<std::size_t>(width) * height;
            scripted.frame.yuv = pixels.data();
            scripted.frame.y = pixels.data();
            scripted.frame.v = pixels.data() + luma;
            scripted.frame.u = pixels.data() + luma + luma / 4;
        } else {
            scripted.frame.bgra = pixels.data();
        }
        scripted.frameReady = true;
    }

    ScriptedCamera scripted;
    testing::ScopedScriptedTracker tracker;
    ScopedModuleReplacement replacement_;
    // Declared last, so it is built when the replacement is in place and resolves its functions to
    // the scripted ones.
    std::unique_ptr<QuorvelDriverCameraHandlerV2> driver = std::make_unique<QuorvelDriverCameraHandlerV2>();
};

TEST_F(NativeBackEndTest, ReportsThePermissionAsSoonAsItHasAsked) {
    DeviceProfile profile;
    profile.camera = PermissionAnswer::Refused;
    ScopedDeviceProfile refused(profile);
    EXPECT_FALSE(driver->cameraPermissionGranted());
    auto permission = driver->requestCameraPermission();
    permission.step();
    // The value tells that the question was asked, not how it was answered: the profile refuses,
    // and it still turns true.
    EXPECT_TRUE(driver->cameraPermissionGranted());
    EXPECT_EQ(scripted.inits, 1);
}

TEST_F(NativeBackEndTest, OpensTheChosenStreamAndClosesItBeforeTheNext) {
    scripted.streams = {{640, 480, 1, 1}, {1920, 1080, 12, 2}};
    scripted.ranges = {{{30, 30}}, {{15, 30}, {30, 30}}};
    ready();
    driver->selectCamera(0);
    // Camera 0, stream 1, range 1: the larger stream wins over 640 x 480, and the steady 30 to 30
    // range over 15 to 30.
    EXPECT_EQ(scripted.opens, (std::vector<std::vector<int>>{{0, 1, 1}}));
    EXPECT_EQ(driver->width(), 1920);
    EXPECT_EQ(driver->imageFormat(), ImageFormat::Yuv420);
    EXPECT_EQ(driver->material(), driver->materialYuv());
    // No frame has arrived yet, so this is the driver's default value.
    EXPECT_EQ(driver->horizontalFieldOfView(), 70.428f);
    // Selecting again, even the same camera, closes the open one before the second open.
    driver->selectCamera(0);
    EXPECT_EQ(scripted.closes, (std::vector<int>{0}));
    EXPECT_EQ(scripted.opens.size(), 2u);
}

TEST_F(NativeBackEndTest, ACameraWithoutAUsableStreamIsNeverStarted) {
    // The format 0 is not one the driver can use, so the only stream is passed over. Later calls
    // must cope with that: nothing is opened or activated, and run() returns false.
    scripted.streams = {{640, 480, 0, 1}};
    scripted.ranges = {{{30, 30}}};
    ready();
    log::Capture capture;
    driver->selectCamera(0);
    driver->startCamera();
    EXPECT_TRUE(capture.contains("The camera Scripted offers no stream that can be used"));
    EXPECT_TRUE(scripted.opens.empty());
    EXPECT_TRUE(scripted.actives.empty());
    EXPECT_FALSE(driver->run());
}

struct FormatCase {
    int format;
    int fedLength; // for 8 x 4 pixels
    // Zero marks a format that arrives as one packed image; red is then not compared.
    int chromaHeight;
    float red; // R of the matrix's constant column
};

TEST_F(NativeBackEndTest, FeedsAndUploadsEachFormat) {
    // The fed lengths for 32 pixels: 32 bytes of luma plus two 4 x 2 chroma planes make 48, two 4
    // x 4 planes make 64, and four bytes per pixel make 128.
    for (const FormatCase c :
         {FormatCase{11, 48, 2, -0.798f}, FormatCase{12, 48, 2, -0.7f}, FormatCase{23, 64, 4, -0.640165f},
          FormatCase{1, 128, 0, 0}, FormatCase{7, 128, 0, 0}}) {
        driver = std::make_unique<QuorvelDriverCameraHandlerV2>();
        scripted.streams = {{8, 4, c.format, 1}};
        scripted.ranges = {{{30, 30}}};
        ready();
        driver->selectCamera(0);
        driver->startCamera();
        const bool planar = c.chromaHeight > 0;
        if (planar) {
            // Until the first frame the material holds the zero matrix.
            EXPECT_EQ(driver->materialYuv()->getMatrix("_ColorConversion"), driver->colorConversionZero);
        }
        // 128 bytes are enough for the largest of the formats, and the uniform value makes an
        // uploaded byte easy to recognise.
        std::vector<std::uint8_t> pixels(128, 77);
        deliver(pixels, 8, 4, planar);
        ASSERT_TRUE(driver->run()) << c.format;
        EXPECT_EQ(tracker->lastFedLength, c.fedLength) << c.format;
        if (planar) {
            EXPECT_EQ(driver->uTexture()->height(), c.chromaHeight);
            EXPECT_EQ(driver->uTexture()->width(), 4);
            EXPECT_EQ(driver->yTexture()->rawTextureData()[5], 77);
            // The constant column differs between the planar formats, so this shows that the first
            // frame installed the matrix of its own format.
            EXPECT_NEAR(driver->materialYuv()->getMatrix("_ColorConversion")(0, 3), c.red, 1e-5) << c.format;
            EXPECT_EQ(driver->rgbTexture(), nullptr);
        } else {
            EXPECT_EQ(driver->material(), driver->materialRgb());
            EXPECT_EQ(driver->rgbTexture()->width(), 8);
            EXPECT_EQ(driver->yTexture(), nullptr);
        }
        EXPECT_EQ(driver->material()->getFloat("_GammaCorrection"), 2.2f);
        EXPECT_EQ(driver->material()->getVector("_MainTex_ST"), engine::Vector4(1, 1, 0, 0));
        EXPECT_FALSE(driver->run()); // no new frame
        // make_unique builds the new driver before the assignment frees the old one. Letting go
        // here keeps two drivers from overlapping in the next round.
        driver.reset();
        scripted.opens.clear();
    }
}

TEST_F(NativeBackEndTest, TurnsTheFrameByTheDisplayAndTakesItsFieldOfView) {
    scripted.streams = {{8, 4, 12, 1}};
    scripted.ranges = {{{30, 30}}};
    ready();
    driver->selectCamera(0);
    driver->startCamera();
    DeviceProfile profile;
    profile.displayRotation = 1;
    ScopedDeviceProfile turned(profile);
    std::vector<std::uint8_t> pixels(48);
    deliver(pixels, 8, 4, true, 270, 0.5f);
    ASSERT_TRUE(driver->run());
    // The frame's 270 degrees and the display's quarter turn of 90 add up to 360, which is no turn
    // at all.
    EXPECT_EQ(driver->rotation(), 0);
    EXPECT_EQ(tracker->lastOrientation, 0);
    // The frame's 0.5 is not accepted as a field of view and the default stays, whereas the 64 of
    // the next frame is taken over.
    EXPECT_EQ(driver->horizontalFieldOfView(), 70.428f);
    // The session is opened by the first frame, with its field of view.
    EXPECT_EQ(tracker->openSessions, 1);
    EXPECT_EQ(driver->timeStampInMicroseconds(), 123456u);
    deliver(pixels, 8, 4, true, 270, 64);
    ASSERT_TRUE(driver->run());
    EXPECT_EQ(driver->horizontalFieldOfView(), 64);
    driver->stopCamera();
    EXPECT_EQ(scripted.actives.back(), std::make_pair(0, 0));
    // The count covers the whole test, so the second frame's new field of view did not close the
    // session in between.
    EXPECT_EQ(tracker->count("quorvel_close_session"), 1);
}

TEST_F(NativeBackEndTest, DropsAFrameWithoutItsPixels) {
    scripted.streams = {{8, 4, 12, 1}};
    scripted.ranges = {{{30, 30}}};
    ready();
    driver->selectCamera(0);
    driver->startCamera();
    // The snapshot succeeds but every pixel pointer is null. The driver has to find that out
    // before feeding the tracker.
    scripted.frame = {};
    scripted.frameReady = true;
    log::Capture capture;
    EXPECT_FALSE(driver->run());
    EXPECT_EQ(tracker->fedFrames, 0);
    EXPECT_TRUE(capture.contains("The camera sent a frame without the pixels of its format; it is dropped"));
}

// The real back ends deliver frames in their own time, so run() is polled every 5 ms until it
// takes one. After ten seconds without a frame the result is false, which keeps a silent camera
// from hanging the test.
bool waitForFrame(QuorvelDriver& driver) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (driver.run())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// Mean of all bytes in the texture. The sum is kept as a double, so large pictures do not overflow
// it. Empty data gives 0.0 / 0, which is not a number and fails the comparisons that use it.
double average(const engine::Texture2D& texture) {
    const auto data = texture.rawTextureData();
    return std::accumulate(data.begin(), data.end(), 0.0) / static_cast<double>(data.size());
}

class RealBackEndTest : public testing::LiveFixture {
protected:
    RealBackEndTest() {
        auto folders = app_paths::get();
        folders.resources = tracker.resources();
        app_paths::set(folders);
        // The sample clip lies in the real resources.
        setenv("PELMORA_CAMERA", PELMORA_CAMERA_SAMPLE, 1);
    }
    testing::ScopedScriptedTracker tracker;
};

TEST_F(RealBackEndTest, TheCameraModulePlaysTheSampleClip) {
    QuorvelDriverCameraHandlerV2 driver;
    auto permission = driver.requestCameraPermission();
    permission.step();
    driver.openQuorvelContext();
    const auto devices = driver.enumerateCamera();
    ASSERT_EQ(devices.size(), 1u);
    ASSERT_FALSE(devices[0].streams.empty());
    driver.selectCamera(0);
    driver.startCamera();
    ASSERT_TRUE(waitForFrame(driver));
    const PlaneSizes sizes = planeSizes(driver.imageFormat(), driver.width(), driver.height());
    // The tracker must get the whole frame, all planes together, not just the luma.
    EXPECT_EQ(tracker->lastFedLength, static_cast<int>(sizes.frame));
    EXPECT_EQ(tracker->lastOpenSession[0], driver.width());
    ASSERT_NE(driver.yTexture(), nullptr);
    // The clip's exact values are not fixed here. A zeroed texture would average 0, so the bound
    // shows that a picture arrived.
    EXPECT_GT(average(*driver.yTexture()), 20);
    driver.stopCamera();
}

TEST_F(RealBackEndTest, FramesStayUprightWhenTheDisplayTurns) {
    // The module turns its frames against the display, and the back end turns them back by the
    // same display rotation: the tracker is told the picture needs no turn.
    for (const int quarterTurns : {0, 1, 2, 3}) {
        DeviceProfile profile;
        profile.displayRotation = quarterTurns;
        // Declared before the driver and so destroyed after it: the display keeps its turn for the
        // driver's whole life, and each round starts afresh.
        ScopedDeviceProfile turned(profile);
        QuorvelDriverCameraHandlerV2 driver;
        auto permission = driver.requestCameraPermission();
        permission.step();
        driver.openQuorvelContext();
        driver.enumerateCamera();
        driver.selectCamera(0);
        driver.startCamera();
        ASSERT_TRUE(waitForFrame(driver));
        EXPECT_EQ(driver.rotation(), 0) << quarterTurns;
        EXPECT_EQ(tracker->lastOrientation, 0) << quarterTurns;
        driver.stopCamera();
    }
}

TEST_F(RealBackEndTest, ThePlugInPlaysTheSampleClip) {
    ScopedDeviceProfile notYetAsked(DeviceProfile{.camera = PermissionAnswer::GrantedWhenAsked});
    QuorvelDriverLegacyAndroid driver;
    EXPECT_FALSE(driver.cameraPermissionGranted());
    auto permission = driver.requestCameraPermission();
    permission.step();
    EXPECT_TRUE(driver.cameraPermissionGranted());
    driver.openQuorvelContext();
    const auto devices = driver.enumerateCamera();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, "Camera0");
    // This back end lists no streams, so the picture size is known only once the camera has
    // started.
    EXPECT_TRUE(devices[0].streams.empty());
    driver.selectCamera(0);
    driver.startCamera();
    // The session is opened by startCamera() itself, before any frame, unlike in the other driver,
    // where the first frame opens it.
    EXPECT_EQ(tracker->openSessions, 1);
    EXPECT_GT(driver.width(), 0);
    EXPECT_EQ(driver.material()->getMatrix("_ColorConversion"), driver.colorConversionZero);
    ASSERT_TRUE(waitForFrame(driver));
    // Full-size luma plus two chroma planes of a quarter each: 640 x 480 would give 307200 * 3 / 2
    // = 460800 bytes.
    EXPECT_EQ(tracker->lastFedLength, driver.width() * driver.height() * 3 / 2);
    EXPECT_EQ(driver.material()->getMatrix("_ColorConversion"), driver.colorConversionBt601Limited);
    EXPECT_EQ(driver.uTexture()->width(), driver.width() / 2);
    // Black is 16 in limited-range luma, so even an all-black picture would stay below this bound.
    EXPECT_GT(average(*driver.yTexture()), 20);
    // A grey-ish picture: both chroma planes sit near the middle.
    EXPECT_NEAR(average(*driver.uTexture()), 128, 40);
    EXPECT_NEAR(average(*driver.vTexture()), 128, 40);
    driver.stopCamera();
    EXPECT_EQ(tracker->count("quorvel_close_session"), 1);
}

} // namespace
} // namespace pelmora::facetrack
