// Which cameras the app offers: the one the user named (a device node or a video file), else every
// webcam, else the sample clip. Both the camera module and the camera plug-in choose this way.
#pragma once

#include "platform/base/log.h"
#include "platform/media/camera_capture.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::media {

struct CameraSource {
    std::string name;
    SourceKind kind = SourceKind::Device;
    std::filesystem::path path;
    std::vector<CaptureMode> modes;
};

struct CameraChoice {
    std::string setting; // a device node or a video file; empty for the default
    std::filesystem::path deviceFolder = "/dev";
    std::filesystem::path sampleClip;
    // Told, in one line each, when the named camera cannot be used (a warning) and when the sample
    // clip stands in for a webcam (information). By default each distinct line goes to the log once
    // in the process's life, as the cameras are looked for again at every start.
    std::function<void(log::Level, std::string_view)> log;
};

std::vector<CameraSource> findCameraSources(const CameraChoice& choice);

// Where the sample clip lies in the app's resource folder.
std::filesystem::path sampleClipIn(const std::filesystem::path& resources);

// The capture settings for one mode of a source at one frame rate, in the given layout and in the
// colour range of the mode.
CaptureSettings settingsFor(const CameraSource& source, const CaptureMode& mode, float frameRate,
                            PixelLayout layout);

// The mode closest to a preferred size: that size itself, else the largest that fits inside it,
// else the smallest there is; at one size, the highest frame rate, and on a tie the earlier mode.
// Null when no mode has a frame rate.
const CaptureMode* chooseMode(const std::vector<CaptureMode>& modes, int width, int height);

} // namespace pelmora::media
