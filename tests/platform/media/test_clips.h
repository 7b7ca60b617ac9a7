// Tiny video clips made with the ffmpeg program for one test, and the sample clip the build cuts.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace pelmora::testing {

// Writes `name` in `folder` from the ffmpeg arguments that describe its video, for instance
// "-f lavfi -i color=c=red:s=64x48:r=25:d=0.4 -c:v ffv1 -pix_fmt yuv420p".
inline std::filesystem::path makeClip(const std::filesystem::path& folder, const std::string& name,
                                      const std::string& arguments) {
    std::filesystem::path clip = folder / name;
    const std::string command = "ffmpeg -nostdin -v error -y " + arguments + " '" + clip.string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot make the clip: " + command);
    return clip;
}

inline std::filesystem::path sampleClip() {
    return PELMORA_CAMERA_SAMPLE;
}

} // namespace pelmora::testing
