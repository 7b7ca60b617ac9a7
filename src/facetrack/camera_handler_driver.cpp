/*
 * Drives a camera through the functions of a native module and passes its frames to both the
 * screen and the tracker. The calls build on each other: enumerateCamera() fills the device list,
 * selectCamera() opens one entry of it, startCamera() makes the textures and activates the camera,
 * and run() then polls for frames. currentCamera_ is -1 while nothing is selected, and the
 * textures tell run() whether the camera was started. Two materials are kept, one for BGRA and one
 * for planar YUV, and material_ points to the one in use.
 */
#include "facetrack/camera_handler_driver.h"

#include "facetrack/android_bridge.h"
#include "facetrack/camera_choice.h"
#include "facetrack/camera_image.h"
#include "facetrack/native_module.h"
#include "modules/camerahandlerv2/camera_handler_v2.h"
#include "platform/base/log.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/texture.h"

namespace pelmora::facetrack {

// Each entry is a member with the name of its C function, which also serves as the lookup name and
// the source of its type. The module must stay the first member: members are initialised in order,
// and every entry is built from it.
struct QuorvelDriverCameraHandlerV2::Module {
    NativeModule module{kModuleFile};
// `::name` cannot take parentheses.
#define PELMORA_CAMERA_ENTRY(name) \
    ModuleEntry<decltype(::name)> name{module, #name}; // NOLINT(bugprone-macro-parentheses)
    PELMORA_CAMERA_ENTRY(camera_handler_v2_init)
    PELMORA_CAMERA_ENTRY(camera_handler_v2_enumerate_camera)
    PELMORA_CAMERA_ENTRY(camera_handler_v2_get_camera_props)
    PELMORA_CAMERA_ENTRY(camera_handler_v2_get_stream_props)
    PELMORA_CAMERA_ENTRY(camera_handler_v2_get_frame_rate_range)
    PELMORA_CAMERA_ENTRY(camera_handler_v2_open_camera)
    PELMORA_CAMERA_ENTRY(camera_handler_v2_close_camera)
    PELMORA_CAMERA_ENTRY(camera_handler_v2_set_active)
    PELMORA_CAMERA_ENTRY(camera_handler_v2_take_snapshot)
    PELMORA_CAMERA_ENTRY(camera_handler_v2_open_settings_dialog)
#undef PELMORA_CAMERA_ENTRY
};

QuorvelDriverCameraHandlerV2::QuorvelDriverCameraHandlerV2() : module_(std::make_unique<Module>()) {
    textureFlippedHorizontally_ = false;
    imageFormat_ = ImageFormat::Yuv420;
    rotation_ = 0;
    isFrontFacing_ = true;
    materialRgb_ = makeCameraMaterial(kRgbShaderName);
    materialYuv_ = makeCameraMaterial(kYuvShaderName);
    material_ = materialRgb_;
}

QuorvelDriverCameraHandlerV2::~QuorvelDriverCameraHandlerV2() {
    closeQuietly();
}

bool QuorvelDriverCameraHandlerV2::cameraPermissionGranted() {
    // Only a granted answer is remembered; until then each call checks again.
    if (!cameraPermissionGranted_)
        cameraPermissionGranted_ = android::engineCameraAuthorized();
    return cameraPermissionGranted_;
}

Routine QuorvelDriverCameraHandlerV2::requestCameraPermission() {
    if (cameraPermissionGranted_)
        co_return;
    android::requestCameraPermission();
    // Reported at once, whatever the user answers.
    cameraPermissionGranted_ = true;
    module_->camera_handler_v2_init();
    co_return;
}

// Positions in the result equal the module's own camera, stream and range numbers, and
// selectCamera() hands them back unchanged. Filtering or sorting here would therefore open the
// wrong stream; formats that cannot be used are passed over later, in chooseStream().
std::vector<VideoDevice> QuorvelDriverCameraHandlerV2::enumerateCamera() {
    std::vector<VideoDevice> devices;
    const int count = module_->camera_handler_v2_enumerate_camera();
    for (int i = 0; i < count; ++i) {
        CameraProps camera{};
        module_->camera_handler_v2_get_camera_props(i, &camera);
        VideoDevice device{.name = camera.name ? camera.name : "", .isFrontFacing = camera.frontFacing != 0};
        for (int s = 0; s < camera.numStreamProps; ++s) {
            StreamProps props{};
            module_->camera_handler_v2_get_stream_props(i, s, &props);
            VideoStream stream{.width = props.width,
                               .height = props.height,
                               .format = static_cast<VideoFormat>(props.videoFormat)};
            for (int r = 0; r < props.numFrameRateRange; ++r) {
                FrameRateRange range{};
                module_->camera_handler_v2_get_frame_rate_range(i, s, r, &range);
                stream.frameRateRanges.push_back({range.minFPS, range.maxFPS});
            }
            device.streams.push_back(std::move(stream));
        }
        devices.push_back(std::move(device));
    }
    // selectCamera() checks its index against this copy, so the cameras must be enumerated before
    // one is selected.
    videoDevices_ = devices;
    return devices;
}

void QuorvelDriverCameraHandlerV2::selectCamera(int index) {
    // The previous camera is closed before the new index is checked, so a failed selection leaves
    // no camera selected, and startCamera() and run() then return early.
    if (currentCamera_ >= 0) {
        module_->camera_handler_v2_close_camera(currentCamera_);
        currentCamera_ = -1;
    }
    if (index < 0 || index >= static_cast<int>(videoDevices_.size())) {
        log::error("No camera " + std::to_string(index) + " to select");
        return;
    }
    const VideoDevice& device = videoDevices_[index];
    const StreamChoice choice =
        chooseStream(device, preferredWidth, preferredHeight, preferredMinFps, preferredMaxFps);
    if (!choice.usable()) {
        log::error("The camera " + device.name + " offers no stream that can be used");
        return;
    }
    module_->camera_handler_v2_open_camera(index, choice.stream, choice.range, preferredMinFps,
                                           preferredMaxFps);
    const VideoStream& stream = device.streams[choice.stream];
    isFrontFacing_ = device.isFrontFacing;
    videoFormat_ = stream.format;
    imageFormat_ = imageFormatFor(stream.format);
    material_ = isPlanar(imageFormat_) ? materialYuv_ : materialRgb_;
    width_ = stream.width;
    height_ = stream.height;
    horizontalFieldOfView_ = defaultHorizontalFieldOfView;
    currentCamera_ = index;
}

// Needs a camera chosen by selectCamera(); without one it returns silently. Only the textures of
// the current format are kept, the other set being released, because run() takes the presence of a
// texture as the sign of a start.
void QuorvelDriverCameraHandlerV2::startCamera() {
    if (currentCamera_ < 0 || width_ <= 0 || height_ <= 0)
        return;
    if (!isPlanar(imageFormat_)) {
        yTexture_.reset();
        uTexture_.reset();
        vTexture_.reset();
        rgbTexture_ = bgraTexture(rgbTexture_, width_, height_);
        materialRgb_->setTexture("_MainTex", rgbTexture_);
        material_ = materialRgb_;
    } else {
        const PlaneSizes sizes = planeSizes(imageFormat_, width_, height_);
        // Halving rounds down, so a frame one pixel wide has a chroma width of 0, for which no
        // texture can be made.
        if (sizes.chromaWidth <= 0 || sizes.chromaHeight <= 0) {
            log::error("The camera's frames are too small to show");
            return;
        }
        rgbTexture_.reset();
        yTexture_ = planeTexture(yTexture_, width_, height_);
        uTexture_ = planeTexture(uTexture_, sizes.chromaWidth, sizes.chromaHeight);
        vTexture_ = planeTexture(vTexture_, sizes.chromaWidth, sizes.chromaHeight);
        materialYuv_->setTexture("_MainTex", yTexture_);
        materialYuv_->setTexture("_UTex", uTexture_);
        materialYuv_->setTexture("_VTex", vTexture_);
        // Holds until run() sets the matrix that belongs to the stream's format.
        materialYuv_->setMatrix("_ColorConversion", colorConversionZero);
        material_ = materialYuv_;
    }
    // Activation comes last, so the early returns above leave the camera inactive and the textures
    // exist before the first poll.
    module_->camera_handler_v2_set_active(currentCamera_, 1);
}

// The selection and the textures stay, so startCamera() can resume the same stream without another
// selectCamera(). The tracking session does not stay; run() opens one when it finds none.
void QuorvelDriverCameraHandlerV2::stopCamera() {
    if (currentCamera_ >= 0)
        module_->camera_handler_v2_set_active(currentCamera_, 0);
    closeQuorvelSession();
}

void QuorvelDriverCameraHandlerV2::openSettingsDialog() {
    module_->camera_handler_v2_open_settings_dialog(currentCamera_, nullptr);
}

namespace {

const engine::Matrix4x4& conversionFor(const QuorvelDriver& driver, VideoFormat format) {
    switch (format) {
    case VideoFormat::Yuv420Bt601Limited:
    case VideoFormat::Yuv422Bt601Limited:
        return driver.colorConversionBt601Limited;
    case VideoFormat::Yuv420Bt601Full:
    case VideoFormat::Yuv422Bt601Full:
        return driver.colorConversionBt601Full;
    // Reached by the planar formats not listed above; run() asks for a matrix only when the format
    // is planar.
    default:
        return driver.colorConversionBt709;
    }
}

} // namespace

// Returns true only when a frame was both uploaded for display and fed to the tracker. Every early
// return comes before the timestamp, rotation and textures are touched, so the last good frame
// stays in place.
bool QuorvelDriverCameraHandlerV2::run() {
    if (currentCamera_ < 0)
        return false;
    const bool planar = isPlanar(imageFormat_);
    if ((planar ? !yTexture_ : !rgbTexture_))
        return false; // not started
    FrameProps frame{};
    // Zero means that there is no frame to take in this call.
    if (module_->camera_handler_v2_take_snapshot(currentCamera_, &frame) == 0)
        return false;
    const PlaneSizes sizes = planeSizes(imageFormat_, width_, height_);
    // A planar frame needs four pointers: the separate planes go to the textures, while the
    // tracker is fed from the single yuv buffer.
    if (planar ? (!frame.yuv || !frame.y || !frame.u || !frame.v) : !frame.bgra) {
        log::warning("The camera sent a frame without the pixels of its format; it is dropped");
        return false;
    }

    timeStampInMicroseconds_ = frame.timeStampInMicroseconds;
    // Counted in quarter turns, 0 … 3; nativeFrameRotation() multiplies it by 90.
    const int turn = android::displayRotation();
    // An angle below one degree, zero included, counts as not given.
    horizontalFieldOfView_ =
        frame.horizontalFieldOfView < 1 ? defaultHorizontalFieldOfView : frame.horizontalFieldOfView;
    // Opened with the first valid frame instead of in startCamera(), so the field of view and
    // timestamp of a real frame are already stored.
    if (!hasSession())
        openQuorvelSession();
    rotation_ = nativeFrameRotation(frame.rotation, turn, isFrontFacing_, additionalRotation);

    if (!planar) {
        // For BGRA the luma size covers the whole picture at four bytes a pixel, and equals the
        // frame size fed below.
        uploadPlane(*rgbTexture_, {frame.bgra, sizes.luma});
        materialRgb_->setTexture("_MainTex", rgbTexture_);
        resetScaleOffset(*materialRgb_, "_MainTex");
        feedFrame(frame.bgra, static_cast<int>(sizes.frame));
        material_ = materialRgb_;
    } else {
        uploadPlane(*yTexture_, {frame.y, sizes.luma});
        uploadPlane(*uTexture_, {frame.u, sizes.chroma});
        uploadPlane(*vTexture_, {frame.v, sizes.chroma});
        materialYuv_->setTexture("_MainTex", yTexture_);
        materialYuv_->setTexture("_UTex", uTexture_);
        materialYuv_->setTexture("_VTex", vTexture_);
        resetScaleOffset(*materialYuv_, "_MainTex");
        resetScaleOffset(*materialYuv_, "_UTex");
        resetScaleOffset(*materialYuv_, "_VTex");
        materialYuv_->setMatrix("_ColorConversion", conversionFor(*this, videoFormat_));
        feedFrame(frame.yuv, static_cast<int>(sizes.frame));
        material_ = materialYuv_;
    }
    // Must follow the branches above, which decide the material that material_ points to.
    setGammaCorrection(*material_);
    return true;
}

} // namespace pelmora::facetrack
