// Reads a recording back with FFmpeg, as any player would, for tests to judge.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pelmora::testing {

struct StreamFacts {
    std::string codec; // "h264", "aac"
    int width = 0;
    int height = 0;
    std::string pixelFormat;
    std::string colourSpace;
    std::string colourRange;
    int sampleRate = 0;
    int channels = 0;
    double duration = 0; // seconds
};

struct RecordingFacts {
    double duration = 0;
    std::vector<StreamFacts> streams;
    const StreamFacts* find(const std::string& codec) const;
};

// Throws std::runtime_error when FFmpeg cannot open the file.
RecordingFacts inspect(const std::filesystem::path& path);

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // converted by the colours the file declares
    std::uint8_t at(int x, int y, int channel) const { return rgb[(y * width + x) * 3 + channel]; }
    double meanBrightness() const;
};

// Calls `see(time in seconds, picture)` for each picture it can decode; returns how many. Stops
// quietly where the file is cut off.
int decodePictures(const std::filesystem::path& path,
                   const std::function<void(double, const RgbPicture&)>& see);

// The first channel of the sound, as float samples from time 0, and its rate.
struct Sound {
    int rate = 0;
    std::vector<float> samples;
};
Sound decodeSound(const std::filesystem::path& path);

// The names of the top-level boxes of an MP4 file, in order ("ftyp", "moov", "mdat", ...).
std::vector<std::string> topLevelBoxes(const std::filesystem::path& path);

} // namespace pelmora::testing
