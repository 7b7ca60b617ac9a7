// The short-range face detector: finds face boxes and eye points in a square of the picture.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "modules/quorvel/network/frame_sampler.h"
#include "modules/quorvel/network/network.h"

namespace pelmora::quorvel {

struct Detection {
    float centreX = 0, centreY = 0, width = 0, height = 0; // in the picture's pixels
    std::array<float, 2> leftEye{}, rightEye{}; // on the picture's left and right of an upright face
    float score = 0;
};

class FaceDetector {
public:
    // Throws ModelError when the network is not the detector we know.
    explicit FaceDetector(std::span<const std::byte> file);

    // Looks at the square of the picture with top-left corner (left, top) and this side, and adds
    // what it finds to `found`, which it never grows past its capacity.
    void detect(const FrameView& frame, const Affine& pictureToFrame, float left, float top, float side,
                std::vector<Detection>& found);

    static constexpr int kAnchorCount = 896;

private:
    Network network_;
    std::vector<std::array<float, 2>> anchors_;
    int inputSize_ = 0;
};

// Merges overlapping detections into their score-weighted mean, best first.
void mergeDetections(std::vector<Detection>& detections, std::vector<Detection>& scratch);

float overlap(const Detection& a, const Detection& b); // intersection over union

} // namespace pelmora::quorvel
