/*
 * Picks where the app records sound from by trying a named source first, then a match with the
 * sample clip, then empty options.
 */
#include "app/microphone_choice.h"

#include <system_error>

#include "platform/media/camera_sources.h"

namespace pelmora::app {
namespace {

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    // With an error code passed in, a path that is missing or empty gives false instead of
    // throwing.
    return std::filesystem::equivalent(a, b, error);
}

} // namespace

media::MicrophoneOptions chooseMicrophone(const MicrophoneSettings& settings) {
    if (!settings.microphone.empty()) {
        // Anything that is not an existing regular file, a mistyped path included, is passed on as
        // a device name.
        if (std::filesystem::is_regular_file(settings.microphone))
            return {.file = settings.microphone};
        return {.device = settings.microphone};
    }
    // The camera module tells of its own choice; this look is only to follow it.
    const auto sources = media::findCameraSources({.setting = settings.camera,
                                                   .sampleClip = settings.sampleClip,
                                                   .log = [](log::Level, std::string_view) {}});
    if (!sources.empty() && sameFile(sources.front().path, settings.sampleClip))
        return {.file = settings.sampleClip};
    return {};
}

} // namespace pelmora::app
