/*
 * Turns a CameraChoice into a list of sources, then a source and a mode into CaptureSettings.
 * findCameraSources() tries the named source, the webcams and the sample clip in that order and
 * returns at the first step that yields something, so a bad setting costs a warning and not the
 * camera. chooseMode() and settingsFor() serve the next step, once a caller has picked a source.
 */
#include "platform/media/camera_sources.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <system_error>

namespace pelmora::media {

namespace {

CameraSource fileSource(const std::filesystem::path& file, std::string name) {
    return {.name = std::move(name), .kind = SourceKind::File, .path = file, .modes = {probeVideoFile(file)}};
}

CameraSource deviceSource(CaptureDevice device) {
    return {.name = std::move(device.name),
            .kind = SourceKind::Device,
            .path = std::move(device.path),
            .modes = std::move(device.modes)};
}

bool fitsWithin(const CaptureMode& mode, int width, int height) {
    return mode.width <= width && mode.height <= height;
}

long area(const CaptureMode& mode) {
    return static_cast<long>(mode.width) * mode.height;
}

// The lock covers both the lookup and the write, as callers on several threads share the set. A
// line is remembered by its whole text, so the same failure with another path is logged again.
void logOnce(log::Level level, std::string_view line) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> said;
    std::scoped_lock lock(mutex);
    if (said.emplace(line).second)
        log::write(level, line);
}

} // namespace

std::vector<CameraSource> findCameraSources(const CameraChoice& choice) {
    const auto warn = [&](const std::string& line) {
        (choice.log ? choice.log : logOnce)(log::Level::Warning, line);
    };
    const auto tell = [&](const std::string& line) {
        (choice.log ? choice.log : logOnce)(log::Level::Info, line);
    };
    std::error_code error;

    if (!choice.setting.empty()) {
        const std::filesystem::path named = choice.setting;
        if (!std::filesystem::exists(named, error)) {
            warn("camera: there is no camera or video file " + choice.setting + "; using the default camera");
        } else if (std::filesystem::is_character_file(named, error)) {
            // The node is looked up through its folder's listing because that brings its modes
            // along. equivalent() compares the files themselves, so another spelling of the same
            // path still matches.
            for (CaptureDevice& device : listCaptureDevices(named.parent_path()))
                if (std::filesystem::equivalent(device.path, named, error))
                    return {deviceSource(std::move(device))};
            warn("camera: " + choice.setting + " cannot capture video; using the default camera");
        } else {
            try {
                return {fileSource(named, named.filename().string())};
            } catch (const CaptureError& failure) {
                warn(std::string("camera: ") + failure.what() + "; using the default camera");
            }
        }
    }

    std::vector<CameraSource> sources;
    for (CaptureDevice& device : listCaptureDevices(choice.deviceFolder))
        sources.push_back(deviceSource(std::move(device)));
    if (!sources.empty())
        return sources;

    try {
        // The clip is probed before anything is added, so a failure here leaves the list empty;
        // callers must expect that.
        sources.push_back(fileSource(choice.sampleClip, "Sample clip"));
        tell("camera: no webcam found, showing the sample clip instead");
    } catch (const CaptureError& failure) {
        warn(std::string("camera: no webcam found, and the sample clip cannot stand in: ") + failure.what());
    }
    return sources;
}

std::filesystem::path sampleClipIn(const std::filesystem::path& resources) {
    return resources / "camera" / "sample.mp4";
}

CaptureSettings settingsFor(const CameraSource& source, const CaptureMode& mode, float frameRate,
                            PixelLayout layout) {
    CaptureSettings settings{
        .kind = source.kind, .source = source.path, .layout = layout, .range = mode.range};
    // For a file the size stays 0, which keeps the file's own size, and frameRate goes unused.
    if (source.kind == SourceKind::Device) {
        settings.width = mode.width;
        settings.height = mode.height;
        settings.frameRate = frameRate;
        settings.inputFormat = mode.inputFormat;
    }
    return settings;
}

// The result points into modes, so it lasts only as long as that vector is left alone.
const CaptureMode* chooseMode(const std::vector<CaptureMode>& modes, int width, int height) {
    const auto rate = [](const CaptureMode& mode) {
        float best = 0;
        for (const FrameRateRange& range : mode.frameRates)
            best = std::max(best, range.maximum);
        return best;
    };
    // Each test decides only when the two modes differ in it. For 1920x1080, a choice of 640x480,
    // 1280x720 and 3840x2160 gives 1280x720, the largest that fits; with just 2560x1440 and
    // 3840x2160 nothing fits, so the smaller one, 2560x1440, wins.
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
    // better() is strict, so a full tie keeps the mode that came first.
    for (const CaptureMode& mode : modes)
        if (!mode.frameRates.empty() && (!best || better(mode, *best)))
            best = &mode;
    return best;
}

} // namespace pelmora::media
