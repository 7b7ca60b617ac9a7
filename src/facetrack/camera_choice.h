// How the back ends choose a stream and frame-rate range, map stream formats onto the tracker's,
// and work out the turn of a frame. Plain functions of their inputs.
#pragma once

#include <cstddef>

#include "facetrack/quorvel_types.h"

namespace pelmora::facetrack {

struct StreamChoice {
    int stream = -1; // -1: nothing usable
    int range = -1;
    bool usable() const { return stream >= 0 && range >= 0; }
};

// The size: an exact match of the preferred size wins, else the largest width + height, the earlier
// stream on a tie. The range: among the streams of that size, the highest minimum, then maximum,
// first within the preferred bounds (0: no bound) and, when none is, without them.
StreamChoice chooseStream(const VideoDevice& device, int preferredWidth, int preferredHeight,
                          float preferredMinFps, float preferredMaxFps);

// 35 for the 4:2:0 formats, 36 for 4:2:2, BGRA for every other code.
ImageFormat imageFormatFor(VideoFormat format);
bool isPlanar(ImageFormat format);

struct PlaneSizes {
    int chromaWidth = 0;
    int chromaHeight = 0;
    std::size_t luma = 0;   // bytes of Y, or of the whole BGRA picture
    std::size_t chroma = 0; // bytes of each of U and V
    std::size_t frame = 0;  // bytes fed to the tracker
};
PlaneSizes planeSizes(ImageFormat format, int width, int height);

// The frame's turn in 0 … 359. A front camera adds the device's turn, a back camera subtracts it.
int nativeFrameRotation(int frameRotation, int displayRotationIndex, bool frontFacing,
                        int additionalRotation);
int pluginFrameRotation(int sensorOrientation, int deviceOrientation, bool frontFacing,
                        int additionalRotation);

} // namespace pelmora::facetrack
