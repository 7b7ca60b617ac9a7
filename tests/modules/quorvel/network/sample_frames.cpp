/*
 * Runs dpkg and ffmpeg through the shell to get raw RGB frames out of an installed video, and
 * loads the tracker model from disk. Missing input comes back as an empty list or an empty
 * optional, so a caller can tell that there is nothing to test with. The picture helpers work on
 * packed RGB rows and return new pictures, leaving their arguments as they were. The conversion to
 * a camera format comes last, since the other helpers only take RGB.
 */
#include "sample_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace pelmora::quorvel::testing {

namespace {

// Gathers standard output in pieces of at most 511 characters, so a longer line is simply joined
// again. A pipe that can't be opened gives an empty string, and the command's exit status is
// ignored.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            out += buffer;
        }
        pclose(pipe);
    }
    return out;
}

// A file that can't be opened reads as empty, because the stream iterator is then at its end from
// the start.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

std::vector<Picture> sampleFrames(const pelmora::testing::TemporaryFolder& folder, int count, bool whole) {
    std::string clip =
        commandOutput("dpkg -L forensics-samples-files 2>/dev/null | grep movie2/movie-hello.mp4$");
    // The newline that ends grep's output would otherwise be part of the path, and the existence
    // check would fail.
    clip.erase(std::remove(clip.begin(), clip.end(), '\n'), clip.end());
    if (clip.empty() || !std::filesystem::exists(clip)) {
        return {};
    }
    // Must agree with the crop below: raw video has no header, so this size alone says where a
    // frame ends.
    const Picture shape{whole ? 1280 : 240, whole ? 720 : 180, {}};
    const auto raw = folder / "frames.rgb";
    const std::string filter = whole ? "" : "-vf crop=240:180:120:88 ";
    // The file name is the same on each call, so -y is needed to replace the frames of an earlier
    // call in the same folder.
    const std::string command = "ffmpeg -nostdin -v error -y -i '" + clip + "' " + filter + "-frames:v " +
                                std::to_string(count) + " -f rawvideo -pix_fmt rgb24 '" + raw.string() + "'";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    const auto bytes = readFile(raw);
    const std::size_t frameSize = static_cast<std::size_t>(shape.width) * shape.height * 3;
    std::vector<Picture> frames;
    // The bound leaves out an incomplete last frame. A cropped frame takes 240 * 180 * 3 = 129600
    // bytes, so 300000 bytes give two frames. A clip shorter than `count` gives fewer frames.
    for (std::size_t at = 0; at + frameSize <= bytes.size(); at += frameSize) {
        frames.push_back({shape.width, shape.height, {bytes.begin() + at, bytes.begin() + at + frameSize}});
    }
    return frames;
}

std::optional<std::vector<std::byte>> trackerModel() {
    if (!std::filesystem::exists(PELMORA_TRACKER_MODEL)) {
        return std::nullopt;
    }
    const auto bytes = readFile(PELMORA_TRACKER_MODEL);
    std::vector<std::byte> model(bytes.size());
    std::transform(bytes.begin(), bytes.end(), model.begin(), [](std::uint8_t b) { return std::byte{b}; });
    return model;
}

Picture unturned(const Picture& upright, int orientation) {
    const bool across = orientation == 90 || orientation == 270;
    // A quarter turn swaps the sides: 240 x 180 becomes 180 x 240.
    Picture out{across ? upright.height : upright.width, across ? upright.width : upright.height, {}};
    out.rgb.resize(upright.rgb.size());
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Where this pixel lands once turned clockwise by the orientation.
            int ux = x, uy = y;
            switch (orientation) {
            case 90:
                // For a 240 x 180 upright picture, the output's top left pixel (0, 0) reads (239,
                // 0), the upright's top right.
                ux = out.height - 1 - y, uy = x;
                break;
            case 180:
                ux = out.width - 1 - x, uy = out.height - 1 - y;
                break;
            case 270:
                ux = y, uy = out.width - 1 - x;
                break;
            default:
                break;
            }
            std::copy_n(upright.at(ux, uy), 3,
                        out.rgb.data() + (static_cast<std::size_t>(y) * out.width + x) * 3);
        }
    }
    return out;
}

Picture mirrored(const Picture& picture) {
    Picture out = picture;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Reads from the argument rather than the copy, whose row is already partly
            // overwritten.
            std::copy_n(picture.at(picture.width - 1 - x, y), 3,
                        out.rgb.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3);
        }
    }
    return out;
}

// Takes its height from `left`, so `right` must have at least as many rows.
Picture sideBySide(const Picture& left, const Picture& right) {
    Picture out{left.width + right.width, left.height, {}};
    for (int y = 0; y < out.height; ++y) {
        out.rgb.insert(out.rgb.end(), left.at(0, y), left.at(0, y) + left.width * 3);
        out.rgb.insert(out.rgb.end(), right.at(0, y), right.at(0, y) + right.width * 3);
    }
    return out;
}

std::vector<std::byte> frameOf(const Picture& picture, PixelFormat format) {
    std::vector<std::byte> out(frameByteCount(picture.width, picture.height, format));
    // Rounds and clamps before narrowing, as a value such as 256 would otherwise wrap to 0.
    auto put = [&](std::size_t at, double value) {
        out[at] = static_cast<std::byte>(std::clamp<int>(static_cast<int>(std::lround(value)), 0, 255));
    };
    const std::size_t w = picture.width, h = picture.height;
    // Rounds up, so an odd last column or row keeps a chroma sample of its own: 5 pixels give 3
    // samples.
    const std::size_t chromaWidth = (w + 1) / 2;
    const bool halfHeight = format == PixelFormat::Yuv420;
    const std::size_t chromaHeight = halfHeight ? (h + 1) / 2 : h;
    std::vector<double> u(chromaWidth * chromaHeight), v(u.size()), weight(u.size());
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            const auto* p = picture.at(static_cast<int>(x), static_cast<int>(y));
            const double r = p[0], g = p[1], b = p[2];
            const std::size_t i = y * w + x;
            switch (format) {
            case PixelFormat::Rgb:
                put(3 * i, r), put(3 * i + 1, g), put(3 * i + 2, b);
                break;
            case PixelFormat::Bgr:
                put(3 * i, b), put(3 * i + 1, g), put(3 * i + 2, r);
                break;
            case PixelFormat::Rgba:
                put(4 * i, r), put(4 * i + 1, g), put(4 * i + 2, b), put(4 * i + 3, 255);
                break;
            case PixelFormat::Bgra:
                put(4 * i, b), put(4 * i + 1, g), put(4 * i + 2, r), put(4 * i + 3, 255);
                break;
            case PixelFormat::Gray:
                put(i, 0.299 * r + 0.587 * g + 0.114 * b);
                break;
            case PixelFormat::Yuv420:
            case PixelFormat::Yuv422: {
                // Limited range: black gives 16 and white 16 + 0.859 * 255, rounded to 235.
                put(i, 16 + 0.257 * r + 0.504 * g + 0.098 * b);
                const std::size_t c = (halfHeight ? y / 2 : y) * chromaWidth + x / 2;
                u[c] += 128 - 0.148 * r - 0.291 * g + 0.439 * b;
                v[c] += 128 + 0.439 * r - 0.368 * g - 0.071 * b;
                // Counts the pixels in each chroma cell. A full 4:2:0 cell has four, but at an odd
                // edge it has two or one, so the sum can't be divided by a fixed number.
                weight[c] += 1;
                break;
            }
            }
        }
    }
    if (format == PixelFormat::Yuv420 || format == PixelFormat::Yuv422) {
        // V lies before U. A 4 x 2 picture in Yuv420 has Y in bytes 0 to 7, V in 8 and 9, and U in
        // 10 and 11.
        const std::size_t vPlane = w * h, uPlane = vPlane + u.size();
        for (std::size_t c = 0; c < u.size(); ++c) {
            put(vPlane + c, v[c] / weight[c]);
            put(uPlane + c, u[c] / weight[c]);
        }
    }
    return out;
}

} // namespace pelmora::quorvel::testing
