// Frames and the model for the tracker's tests: the face of Debian's sample clip, decoded by the
// ffmpeg command, and the helpers that turn, mirror, join and convert such frames.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/quorvel/network/face_finder.h"
#include "support/temporary_folder.h"

namespace pelmora::quorvel::testing {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // row by row, no padding

    const std::uint8_t* at(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
    }
};

// The webcam part of movie2/movie-hello.mp4 (a face about 65 pixels wide in 240 x 180), or the
// frame as a whole with `whole`; an empty list when the clip or ffmpeg is missing.
std::vector<Picture> sampleFrames(const pelmora::testing::TemporaryFolder& folder, int count,
                                  bool whole = false);

// The packed model, or nothing when it has not been fetched.
std::optional<std::vector<std::byte>> trackerModel();

// The frame that a camera turned by `orientation` would give: turning it clockwise by
// `orientation` gives `upright` back.
Picture unturned(const Picture& upright, int orientation);

Picture mirrored(const Picture& picture);

Picture sideBySide(const Picture& left, const Picture& right);

// The picture as a frame of this format (planar formats as Y, V, U; BT.601 limited range).
std::vector<std::byte> frameOf(const Picture& picture, PixelFormat format);

} // namespace pelmora::quorvel::testing
