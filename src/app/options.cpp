/*
 * Turns the command-line words into Options, or into a message with an exit status. The values are
 * first bound to local variables or option fields, then parsed and range-checked by CLI11, and
 * only then is the window size worked out, because its default depends on the pixel ratio.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <regex>
#include <sstream>

namespace pelmora::app {

ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
    CLI::App command("Zuvio: a 3D avatar that mirrors your face.", "pelmora");
    Options options;
    std::string size;
    std::string dataFolder;
    double recordSeconds = 0;
    command.add_option("--size", size, "Window size WxH in pixels (default 390x844 times the pixel ratio)");
    command.add_option("--pixel-ratio", options.pixelRatio, "Pixels per layout unit (default 1)")
        ->check(CLI::Range(0.5, 4.0));
    command.add_option("--camera", options.camera,
                       "Webcam device (/dev/videoN) or a video file to use as the camera");
    command.add_option("--microphone", options.microphone,
                       "Capture device name, or a sound file to use as the microphone");
    command.add_option("--data-dir", dataFolder,
                       "Folder for the app's data; its cache and album lie inside it");
    auto* record =
        command
            .add_option("--record", recordSeconds,
                        "Record SECONDS of video through the interface, print the file's path and exit")
            ->check(CLI::PositiveNumber);

    // CLI11 takes the words of a vector from its back, so they go in reversed: "--size 390x844" is
    // handed over as "390x844", "--size".
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        command.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // The help request is itself a kind of ParseError, so it must be caught first; otherwise
        // --help would end with status 2.
        return {.message = command.help(), .exitStatus = 0};
    } catch (const CLI::ParseError& error) {
        return {.message = std::string("pelmora: ") + error.what() + " (see --help)", .exitStatus = 2};
    }

    if (!size.empty()) {
        // The whole text must match, and two to five digits a side keep stoi within range: 10x10
        // up to 99999x99999.
        static const std::regex pattern(R"((\d{2,5})x(\d{2,5}))");
        std::smatch match;
        if (!std::regex_match(size, match, pattern)) {
            return {.message = "pelmora: --size takes WIDTHxHEIGHT in pixels, such as 390x844",
                    .exitStatus = 2};
        }
        options.width = std::stoi(match[1]);
        options.height = std::stoi(match[2]);
    } else {
        // Only the default size scales: a ratio of 1.5 gives 585x1266, while an explicit --size is
        // used as it stands.
        options.width = static_cast<int>(std::lround(390 * options.pixelRatio));
        options.height = static_cast<int>(std::lround(844 * options.pixelRatio));
    }
    options.dataFolder = dataFolder;
    // Stays unset when --record was not given, so that the absence can be told from a length.
    if (record->count() > 0)
        options.recordSeconds = recordSeconds;
    return {.options = options};
}

} // namespace pelmora::app
