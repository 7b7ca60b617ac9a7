/*
 * Holds the arithmetic that the camera drivers share, with no state of its own. chooseStream()
 * settles on a picture size first and only then on a frame-rate range among the streams of that
 * size. The format helpers turn a stream's code into plane dimensions and byte counts, and the
 * rotation helpers reduce any sum of turns to 0 … 359.
 */
#include "facetrack/camera_choice.h"

namespace pelmora::facetrack {

StreamChoice chooseStream(const VideoDevice& device, int preferredWidth, int preferredHeight,
                          float preferredMinFps, float preferredMaxFps) {
    // Outranks the width + height of any ordinary stream, so an exact match cannot lose to a
    // bigger picture.
    constexpr int kExactMatch = 0x1000000;
    int bestScore = -1;
    int width = 0;
    int height = 0;
    for (const auto& stream : device.streams) {
        if (stream.format == VideoFormat::Unknown)
            continue;
        const int score = stream.width == preferredWidth && stream.height == preferredHeight
                              ? kExactMatch
                              : stream.width + stream.height;
        if (score > bestScore) {
            bestScore = score;
            width = stream.width;
            height = stream.height;
        }
    }
    StreamChoice choice;
    if (bestScore < 0)
        return choice;
    // The second pass drops the bounds. With ranges 15-30 and 30-60 and a preferred minimum of 60,
    // the first pass finds nothing and the second takes 30-60.
    for (const bool filtered : {true, false}) {
        float bestMin = 0;
        float bestMax = 0;
        for (int s = 0; s < static_cast<int>(device.streams.size()); ++s) {
            const auto& stream = device.streams[s];
            if (stream.format == VideoFormat::Unknown || stream.width != width || stream.height != height)
                continue;
            for (int r = 0; r < static_cast<int>(stream.frameRateRanges.size()); ++r) {
                const auto& range = stream.frameRateRanges[r];
                if (filtered && ((preferredMinFps > 0 && range.minFps < preferredMinFps) ||
                                 (preferredMaxFps > 0 && range.maxFps > preferredMaxFps)))
                    continue;
                if (range.minFps > bestMin || (range.minFps == bestMin && range.maxFps > bestMax)) {
                    bestMin = range.minFps;
                    bestMax = range.maxFps;
                    // Both are positions in the device's own lists, skipped streams counted, so a
                    // caller can use them as indices directly.
                    choice = {s, r};
                }
            }
        }
        if (choice.usable())
            break;
    }
    return choice;
}

ImageFormat imageFormatFor(VideoFormat format) {
    const int code = static_cast<int>(format);
    if (code >= 11 && code <= 13)
        return ImageFormat::Yuv420;
    if (code >= 21 && code <= 23)
        return ImageFormat::Yuv422;
    return ImageFormat::BgraBitmap;
}

bool isPlanar(ImageFormat format) {
    return format == ImageFormat::Yuv420 || format == ImageFormat::Yuv422;
}

PlaneSizes planeSizes(ImageFormat format, int width, int height) {
    PlaneSizes sizes;
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!isPlanar(format)) {
        sizes.luma = pixels * 4;
        sizes.frame = sizes.luma;
        return sizes;
    }
    // For 640x480 in 4:2:0 the chroma planes are 320x240: 307200 bytes of luma, 76800 for each
    // chroma plane and 460800 for the frame.
    sizes.chromaWidth = width / 2;
    sizes.chromaHeight = format == ImageFormat::Yuv420 ? height / 2 : height;
    sizes.luma = pixels;
    sizes.chroma = static_cast<std::size_t>(sizes.chromaWidth) * static_cast<std::size_t>(sizes.chromaHeight);
    sizes.frame = format == ImageFormat::Yuv420 ? pixels * 3 / 2 : pixels * 2;
    return sizes;
}

int nativeFrameRotation(int frameRotation, int displayRotationIndex, bool frontFacing,
                        int additionalRotation) {
    const int turn = 90 * displayRotationIndex;
    const int r = frontFacing ? frameRotation + turn : frameRotation - turn;
    // The remainder of a negative number is negative in C++, hence the added 360: a back camera
    // with frame turn 90 and display index 3 gives -180, which becomes 180.
    return ((r + additionalRotation) % 360 + 360) % 360;
}

int pluginFrameRotation(int sensorOrientation, int deviceOrientation, bool frontFacing,
                        int additionalRotation) {
    // A front camera with sensor 270 and device 90 sums to 720, which becomes 0.
    const int s = frontFacing ? -deviceOrientation : deviceOrientation;
    const int r = sensorOrientation + additionalRotation + 360 - s;
    return ((r % 360) + 360) % 360;
}

} // namespace pelmora::facetrack
