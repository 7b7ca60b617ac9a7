/*
 * Feeds frames supplied by the caller to the tracker in place of a camera's. give() stores one
 * frame and marks it fresh; the next run() uploads it to the camera texture, passes the same bytes
 * to the tracker and clears the mark. startCamera() makes that texture at the size selectCamera()
 * set, so the two must be called in that order before run() can take a frame.
 */
#include "clip_driver.h"

#include "facetrack/camera_image.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/texture.h"

namespace pelmora::mirror {

ClipDriver::ClipDriver(int width, int height) : clipWidth_(width), clipHeight_(height) {
    imageFormat_ = facetrack::ImageFormat::BgraBitmap;
    videoFormat_ = facetrack::VideoFormat::Bgra;
    isFrontFacing_ = true;
    material_ = facetrack::makeCameraMaterial(facetrack::kRgbShaderName);
}

ClipDriver::~ClipDriver() {
    closeQuietly();
}

void ClipDriver::give(std::vector<std::uint8_t> bgra, std::uint64_t timeInMicroseconds) {
    frame_ = std::move(bgra);
    timeStampInMicroseconds_ = timeInMicroseconds;
    fresh_ = true;
}

Routine ClipDriver::requestCameraPermission() {
    co_return;
}

std::vector<facetrack::VideoDevice> ClipDriver::enumerateCamera() {
    return {facetrack::VideoDevice{.name = "clip",
                                   .isFrontFacing = true,
                                   .streams = {{.width = clipWidth_,
                                                .height = clipHeight_,
                                                .format = facetrack::VideoFormat::Bgra,
                                                .frameRateRanges = {{30, 30}}}}}};
}

// The index is ignored because enumerateCamera() lists a single camera.
void ClipDriver::selectCamera(int) {
    width_ = clipWidth_;
    height_ = clipHeight_;
    horizontalFieldOfView_ = defaultHorizontalFieldOfView;
}

void ClipDriver::startCamera() {
    rgbTexture_ = facetrack::bgraTexture(rgbTexture_, width_, height_);
    material_->setTexture("_MainTex", rgbTexture_);
}

void ClipDriver::stopCamera() {
    closeQuorvelSession();
}

bool ClipDriver::run() {
    // A frame given before the texture exists stays fresh and is taken by a later run(). A second
    // give() before run() replaces the first frame.
    if (!fresh_ || !rgbTexture_)
        return false;
    fresh_ = false;
    if (!hasSession())
        openQuorvelSession();
    facetrack::uploadPlane(*rgbTexture_, frame_);
    material_->setTexture("_MainTex", rgbTexture_);
    facetrack::resetScaleOffset(*material_, "_MainTex");
    facetrack::setGammaCorrection(*material_);
    feedFrame(frame_.data(), static_cast<int>(frame_.size()));
    return true;
}

} // namespace pelmora::mirror
