/*
 * Feeds the tracker with frames polled from the camera plug-in and shows the same frames through
 * the YUV shader. The calls go enumerateCamera, selectCamera, startCamera, then run for each
 * engine frame, and stopCamera at the end. startCamera reads the frame size, sensor orientation
 * and field of view from the plug-in, fits the textures and opens the session; run checks each
 * snapshot against that size before it uses it.
 */
#include "facetrack/legacy_android_driver.h"

#include "facetrack/android_bridge.h"
#include "facetrack/camera_choice.h"
#include "facetrack/camera_image.h"
#include "platform/base/log.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/texture.h"
#include "platform/media/camera_plugin.h"

namespace pelmora::facetrack {

QuorvelDriverLegacyAndroid::QuorvelDriverLegacyAndroid()
    : QuorvelDriverLegacyAndroid(android::makeCameraPlugin()) {}

QuorvelDriverLegacyAndroid::QuorvelDriverLegacyAndroid(std::unique_ptr<media::CameraPlugin> plugin)
    : cameraPlugin_(std::move(plugin)) {
    textureFlippedHorizontally_ = false;
    imageFormat_ = ImageFormat::Yuv420;
    rotation_ = 0;
    isFrontFacing_ = true;
    material_ = makeCameraMaterial(kYuvShaderName);
    if (cameraPlugin_)
        cameraPlugin_->setImageFormat(kYv12);
}

QuorvelDriverLegacyAndroid::~QuorvelDriverLegacyAndroid() {
    // Called in this destructor's body, while the plug-in and the frame buffer still exist;
    // members are destroyed only after it.
    closeQuietly();
}

bool QuorvelDriverLegacyAndroid::cameraPermissionGranted() {
    // A grant is remembered, so Android is asked only until it first says yes.
    if (!cameraPermissionGranted_)
        cameraPermissionGranted_ = android::cameraPermissionGranted();
    return cameraPermissionGranted_;
}

Routine QuorvelDriverLegacyAndroid::requestCameraPermission() {
    // The routine ends right after asking and does not wait for the answer; the controller finds
    // out by polling cameraPermissionGranted.
    android::requestCameraPermission();
    co_return;
}

std::vector<VideoDevice> QuorvelDriverLegacyAndroid::enumerateCamera() {
    std::vector<VideoDevice> devices;
    // Without a plug-in the list is empty, which keeps the controller from going on to
    // selectCamera and startCamera, where the plug-in is used without a test.
    if (!cameraPlugin_)
        return devices;
    const int count = cameraPlugin_->enumerateCamera();
    for (int i = 0; i < count; ++i)
        devices.push_back(
            {.name = "Camera" + std::to_string(i), .isFrontFacing = cameraPlugin_->isCameraFacingFront(i)});
    return devices;
}

void QuorvelDriverLegacyAndroid::selectCamera(int index) {
    // The preferred size has to be in place before the plug-in selects a camera. startCamera later
    // reads back the size the plug-in reports, which may differ.
    cameraPlugin_->preferredWidth = preferredWidth;
    cameraPlugin_->preferredHeight = preferredHeight;
    cameraPlugin_->selectCamera(index);
}

void QuorvelDriverLegacyAndroid::startCamera() {
    isFrontFacing_ = cameraPlugin_->isFrontFacing;
    width_ = cameraPlugin_->width;
    height_ = cameraPlugin_->height;
    sensorOrientation_ = cameraPlugin_->sensorOrientation;
    // A camera that does not know its field of view reports 0, which the tracker refuses.
    horizontalFieldOfView_ = cameraPlugin_->horizontalFieldOfView < 1 ? defaultHorizontalFieldOfView
                                                                      : cameraPlugin_->horizontalFieldOfView;
    // Below 2 pixels the halved chroma planes would have no texels: a width of 1 gives 1 / 2 = 0.
    // No session is opened in that case, so run has nothing to feed.
    if (width_ < 2 || height_ < 2) {
        log::error("The camera plug-in reports frames of " + std::to_string(width_) + " x " +
                   std::to_string(height_) + " pixels, too small to use");
        return;
    }
    auto& material = *material_;
    const auto bind = [&](std::shared_ptr<engine::Texture2D>& texture, int w, int h, const char* property) {
        auto made = planeTexture(texture, w, h);
        // planeTexture hands back the same pointer when the size still fits, so the material is
        // touched only for a new texture.
        if (made != texture) {
            texture = std::move(made);
            material.setTexture(property, texture);
        }
    };
    bind(yTexture_, width_, height_, "_MainTex");
    bind(uTexture_, width_ / 2, height_ / 2, "_UTex");
    bind(vTexture_, width_ / 2, height_ / 2, "_VTex");
    // This matrix stays in place until run accepts a frame and sets the BT.601 one; before that
    // the textures need not hold a picture of this session.
    material.setMatrix("_ColorConversion", colorConversionZero);
    openQuorvelSession();
    cameraPlugin_->setActive(true);
}

void QuorvelDriverLegacyAndroid::stopCamera() {
    cameraPlugin_->setActive(false);
    closeQuorvelSession();
}

bool QuorvelDriverLegacyAndroid::run() {
    if (!cameraPlugin_ || !hasSession())
        return false;
    const auto snapshot = cameraPlugin_->takeSnapshot();
    if (!snapshot)
        return false;
    const PlaneSizes sizes = planeSizes(ImageFormat::Yuv420, width_, height_);
    const std::size_t quarter = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) / 4;
    // A short frame is dropped before any state changes, so the last picture, timestamp and
    // rotation stay together, and the subspans below stay within the buffer.
    if (snapshot->bytes.size() < sizes.frame) {
        log::warning("The camera plug-in sent a frame of " + std::to_string(snapshot->bytes.size()) +
                     " bytes, short of " + std::to_string(sizes.frame) + "; it is dropped");
        return false;
    }
    auto& material = *material_;
    material.setMatrix("_ColorConversion", colorConversionBt601Limited);
    setGammaCorrection(material);
    timeStampInMicroseconds_ = static_cast<std::uint64_t>(snapshot->timeStampInMicroseconds);
    // Worked out for each frame, because the device may be turned while the camera runs.
    rotation_ = pluginFrameRotation(sensorOrientation_, snapshot->deviceOrientation, isFrontFacing_,
                                    additionalRotation);
    // The driver keeps its own copy, so the bytes given to the textures and to feedFrame do not
    // hang on the snapshot.
    yuvBytes_.assign(snapshot->bytes.begin(), snapshot->bytes.end());

    const std::span<const std::uint8_t> bytes(yuvBytes_);
    // YV12: the V plane comes before the U plane. Each chroma texture takes its own size from the
    // quarter plane, which for odd sizes is a byte or so longer than the texture.
    uploadPlane(*yTexture_, bytes.subspan(0, sizes.luma));
    uploadPlane(*vTexture_, bytes.subspan(sizes.luma, sizes.chroma));
    // U starts a full quarter plane after V, whatever the texture's size: at 640 x 480 the quarter
    // is 76800 bytes.
    uploadPlane(*uTexture_, bytes.subspan(sizes.luma + quarter, sizes.chroma));
    resetScaleOffset(material, "_MainTex");
    resetScaleOffset(material, "_UTex");
    resetScaleOffset(material, "_VTex");
    feedFrame(yuvBytes_.data(), static_cast<int>(sizes.frame));
    return true;
}

} // namespace pelmora::facetrack
