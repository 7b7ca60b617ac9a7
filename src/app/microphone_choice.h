// Which microphone the app records with: the one named on the command line (a sound file, or else a
// capture device's name); without one, the sample clip's own sound when the clip stands in for
// the camera; else the default device. Main thread, at start.
#pragma once

#include <filesystem>
#include <string>

#include "platform/media/microphone.h"

namespace pelmora::app {

struct MicrophoneSettings {
    std::string microphone; // --microphone: a sound file or a device name; empty for none
    std::string camera;     // --camera: a device node or a video file; empty for the default
    std::filesystem::path sampleClip;
};

media::MicrophoneOptions chooseMicrophone(const MicrophoneSettings& settings);

} // namespace pelmora::app
