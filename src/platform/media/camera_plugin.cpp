#include "platform/media/camera_plugin.h"

#include <algorithm>
#include <string>

namespace pelmora::media {

namespace {

bool fitsWithin(const CaptureMode& mode, int width, int height) {
    return mode.width <= width && mode.height <= height;
}

long area(const CaptureMode& mode) {
    return static_cast<long>(mode.width) * mode.height;
}

// The preferred size itself, else the largest that fits inside it, else the smallest there is; at
// one size, the highest frame rate.
const CaptureMode* chooseMode(const std::vector<CaptureMode>& modes, int width, int height) {
    const auto rate = [](const CaptureMode& mode) {
        float best = 0;
        for (const FrameRateRange& range : mode.frameRates)
            best = std::max(best, range.maximum);
        return best;
    };
    const auto better = [&](const CaptureMode& candidate, const CaptureMode& best) {
        const bool candidateExact = candidate.width == width && candidate.height == height;
        const bool bestExact = best.width == width && best.height == height;
        if (candidateExact != bestExact)
            return candidateExact;
        const bool candidateFits = fitsWithin(candidate, width, height);
        const bool bestFits = fitsWithin(best, width, height);
        if (candidateFits != bestFits)
            return candidateFits;
        if (area(candidate) != area(best))
            return candidateFits ? area(candidate) > area(best) : area(candidate) < area(best);
        return rate(candidate) > rate(best);
    };
    const CaptureMode* best = nullptr;
    for (const CaptureMode& mode : modes)
        if (!mode.frameRates.empty() && (!best || better(mode, *best)))
            best = &mode;
    return best;
}

} // namespace

CameraPlugin::CameraPlugin(CameraChoice choice) : choice_(std::move(choice)) {}

CameraPlugin::~CameraPlugin() = default;

void CameraPlugin::setImageFormat(int format) {
    if (format != yv12)
        throw CaptureError("the camera delivers YV12 frames only, not format " + std::to_string(format));
}

int CameraPlugin::enumerateCamera() {
    if (!capture_ || !found_) {
        sources_ = findCameraSources(choice_);
        found_ = true;
    }
    return static_cast<int>(sources_.size());
}

bool CameraPlugin::isCameraFacingFront(int index) {
    if (!found_)
        enumerateCamera();
    return index >= 0 && static_cast<std::size_t>(index) < sources_.size();
}

void CameraPlugin::selectCamera(int index) {
    if (!found_)
        enumerateCamera();
    capture_.reset();
    if (index < 0 || static_cast<std::size_t>(index) >= sources_.size())
        throw CaptureError("there is no camera " + std::to_string(index));
    const CameraSource& source = sources_[static_cast<std::size_t>(index)];
    const CaptureMode* mode = chooseMode(source.modes, preferredWidth, preferredHeight);
    if (!mode)
        throw CaptureError("camera " + source.name + " offers no mode to capture in");
    float rate = 0;
    for (const FrameRateRange& range : mode->frameRates)
        rate = std::max(rate, range.maximum);
    CaptureSettings settings = settingsFor(source, *mode, rate, PixelLayout::PlanarYvu420);
    // The reader converts every frame as BT.601 limited range.
    settings.range = ColourRange::Limited;
    if (choice_.log) settings.onFailure = choice_.log;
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
