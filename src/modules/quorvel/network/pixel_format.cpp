/*
 * Says which integers name a pixel format and how many bytes a frame takes in each, planes packed
 * without row padding. A size that is not positive takes 0 bytes.
 */
#include "modules/quorvel/network/face_finder.h"

namespace pelmora::quorvel {

bool isKnownPixelFormat(int value) {
    switch (static_cast<PixelFormat>(value)) {
    case PixelFormat::Rgb:
    case PixelFormat::Gray:
    case PixelFormat::Bgr:
    case PixelFormat::Rgba:
    case PixelFormat::Bgra:
    case PixelFormat::Yuv420:
    case PixelFormat::Yuv422:
        return true;
    }
    return false;
}

std::size_t frameByteCount(int width, int height, PixelFormat format) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // Widened before multiplying, so that the product is not formed in int.
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const auto halfWidth = (w + 1) / 2;
    switch (format) {
    case PixelFormat::Gray:
        return w * h;
    case PixelFormat::Rgb:
    case PixelFormat::Bgr:
        return w * h * 3;
    case PixelFormat::Rgba:
    case PixelFormat::Bgra:
        return w * h * 4;
    case PixelFormat::Yuv420:
        // Odd sizes round the chroma planes up: 5x3 takes 15 + 2 * 3 * 2 = 27 bytes here and 15 +
        // 2 * 3 * 3 = 33 as Yuv422.
        return w * h + 2 * halfWidth * ((h + 1) / 2);
    case PixelFormat::Yuv422:
        return w * h + 2 * halfWidth * h;
    }
    return 0;
}

} // namespace pelmora::quorvel
