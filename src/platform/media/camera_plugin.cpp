/*
 * Serves cameras by index on top of CameraCapture. The list in sources_ gives an index its
 * meaning: enumerateCamera() fills it, and selectCamera() builds a capture from one entry. That
 * capture delivers nothing until setActive(true) starts it, after which takeSnapshot() passes on
 * its newest frame.
 */
#include "platform/media/camera_plugin.h"

#include <algorithm>
#include <string>

namespace pelmora::media {

CameraPlugin::CameraPlugin(CameraChoice choice) : choice_(std::move(choice)) {}

CameraPlugin::~CameraPlugin() = default;

void CameraPlugin::setImageFormat(int format) {
    if (format != yv12)
        throw CaptureError("the camera delivers YV12 frames only, not format " + std::to_string(format));
}

int CameraPlugin::enumerateCamera() {
    // While a camera is selected the list stays as it was, so indexes handed out earlier keep
    // their meaning.
    if (!capture_ || !found_) {
        sources_ = findCameraSources(choice_);
        found_ = true;
    }
    return static_cast<int>(sources_.size());
}

bool CameraPlugin::isCameraFacingFront(int index) {
    if (!found_)
        enumerateCamera();
    // Any listed source counts as front-facing, the sample clip included; only an index outside
    // the list gives false.
    return index >= 0 && static_cast<std::size_t>(index) < sources_.size();
}

void CameraPlugin::selectCamera(int index) {
    if (!found_)
        enumerateCamera();
    // Ends the previous capture before anything can throw, so a failed selection leaves no camera
    // selected and earlier snapshot bytes are no longer valid.
    capture_.reset();
    if (index < 0 || static_cast<std::size_t>(index) >= sources_.size())
        throw CaptureError("there is no camera " + std::to_string(index));
    const CameraSource& source = sources_[static_cast<std::size_t>(index)];
    const CaptureMode* mode = chooseMode(source.modes, preferredWidth, preferredHeight);
    if (!mode)
        throw CaptureError("camera " + source.name + " offers no mode to capture in");
    // Ranges of 15 to 30 and 60 to 60 give 60; a mode without ranges would leave 0, but
    // chooseMode() skips those.
    float rate = 0;
    for (const FrameRateRange& range : mode->frameRates)
        rate = std::max(rate, range.maximum);
    CaptureSettings settings = settingsFor(source, *mode, rate, PixelLayout::PlanarYvu420);
    // The reader converts every frame as BT.601 limited range.
    settings.range = ColourRange::Limited;
    if (choice_.log)
        settings.onFailure = [log = choice_.log](std::string_view line) { log(log::Level::Warning, line); };
    capture_ = std::make_unique<CameraCapture>(std::move(settings));
    isFrontFacing = true;
    width = capture_->width();
    height = capture_->height();
    sensorOrientation = 0;
    horizontalFieldOfView = 0;
}

void CameraPlugin::setActive(bool active) {
    if (!capture_)
        return;
    if (active)
        capture_->start();
    else
        capture_->stop();
}

std::optional<CameraPlugin::Snapshot> CameraPlugin::takeSnapshot() {
    if (!capture_)
        return std::nullopt;
    const CapturedFrame* frame = capture_->takeNewest();
    if (!frame)
        return std::nullopt;
    return Snapshot{.timeStampInMicroseconds = static_cast<std::int64_t>(frame->timestampMicroseconds),
                    .deviceOrientation = 0,
                    .bytes = frame->pixels()};
}

} // namespace pelmora::media
