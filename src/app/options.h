// The command line of the app.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::app {

struct Options {
    int width = 0; // pixels; 0 means 390 × 844 times the pixel ratio
    int height = 0;
    double pixelRatio = 1;
    std::string camera;               // a V4L2 device or a video file; empty: the first webcam
    std::string microphone;           // a capture device name or a sound file; empty: the default device
    std::filesystem::path dataFolder; // empty: the XDG data folder
    std::optional<double> recordSeconds;
};

// Either the options, or the text to print and the exit status (0 for --help).
struct ParsedOptions {
    std::optional<Options> options;
    std::string message;
    int exitStatus = 0;
};

ParsedOptions parseOptions(const std::vector<std::string>& arguments);

} // namespace pelmora::app
