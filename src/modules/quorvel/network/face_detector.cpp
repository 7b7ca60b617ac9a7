/*
 * Turns one square of the picture into face candidates and thins them out. The constructor checks
 * the network's shape and lays out one anchor for each output row. detect then samples the square,
 * runs the network and decodes each confident row, relative to its anchor, into a box and eye
 * points in picture pixels. Results of several squares can gather in one list before
 * mergeDetections joins those that overlap. Row i of the outputs belongs to anchors_[i], so the
 * order in which anchors are built is part of the decoding.
 */
#include "modules/quorvel/network/face_detector.h"

#include <algorithm>
#include <cmath>

#include "modules/quorvel/network/face_finder.h"

namespace pelmora::quorvel {

namespace {

constexpr float kMinimumScore = 0.5f;
constexpr float kMergeOverlap = 0.3f;
constexpr int kValuesPerAnchor = 16;

// The clamp keeps the exponential finite: exp(80) is about 5.5e34 and fits a float, while exp(100)
// would not.
float sigmoid(float x) {
    return 1 / (1 + std::exp(-std::clamp(x, -80.0f, 80.0f)));
}

} // namespace

FaceDetector::FaceDetector(std::span<const std::byte> file) : network_(file, "face detector") {
    // These checks let detect index both outputs by anchor without testing bounds again.
    const auto shape = network_.inputShape();
    if (shape.size() != 4 || shape[0] != 1 || shape[1] != shape[2] || shape[3] != 3 ||
        network_.outputCount() != 2 || network_.output(0).size() != kAnchorCount * kValuesPerAnchor ||
        network_.output(1).size() != kAnchorCount) {
        throw ModelError("face detector: not the inputs and outputs of the short-range detector");
    }
    inputSize_ = static_cast<int>(shape[1]);
    // Cell centres, row by row: a 16 x 16 grid with two anchors a cell, then 8 x 8 with six.
    const float size = static_cast<float>(inputSize_);
    // This makes 16 * 16 * 2 + 8 * 8 * 6 = 512 + 384 = 896 anchors, matching kAnchorCount. With an
    // input 128 wide, the first centre is at 0.5 * 128 / 16 = 4 on the fine grid and at 8 on the
    // coarse one.
    for (const auto& [cells, perCell] : {std::pair{16, 2}, std::pair{8, 6}}) {
        for (int row = 0; row < cells; ++row) {
            for (int column = 0; column < cells; ++column) {
                for (int k = 0; k < perCell; ++k) {
                    anchors_.push_back(
                        {(static_cast<float>(column) + 0.5f) * size / static_cast<float>(cells),
                         (static_cast<float>(row) + 0.5f) * size / static_cast<float>(cells)});
                }
            }
        }
    }
}

void FaceDetector::detect(const FrameView& frame, const Affine& pictureToFrame, float left, float top,
                          float side, std::vector<Detection>& found) {
    // Picture pixels per input pixel: a square of side 512 on an input of 128 gives 4, so an
    // output offset of 10 is 40 picture pixels.
    const float scale = side / static_cast<float>(inputSize_);
    const Affine cellToPicture{scale, 0, left, 0, scale, top};
    sampleFrame(frame, pictureToFrame.after(cellToPicture), inputSize_, inputSize_, 2, -1,
                network_.input().data());
    network_.run();
    const auto boxes = network_.output(0);
    const auto scores = network_.output(1);
    // Stopping at the capacity means push_back never reallocates; a list with nothing reserved
    // receives nothing.
    for (int i = 0; i < kAnchorCount && found.size() < found.capacity(); ++i) {
        const float score = sigmoid(scores[i]);
        if (score < kMinimumScore) {
            continue;
        }
        const float* v = boxes.data() + i * kValuesPerAnchor;
        const auto& anchor = anchors_[static_cast<std::size_t>(i)];
        auto point = [&](float x, float y) {
            return std::array<float, 2>{left + (anchor[0] + x) * scale, top + (anchor[1] + y) * scale};
        };
        Detection d;
        const auto centre = point(v[0], v[1]);
        d.centreX = centre[0], d.centreY = centre[1];
        d.width = v[2] * scale, d.height = v[3] * scale;
        d.leftEye = point(v[4], v[5]);
        d.rightEye = point(v[6], v[7]);
        d.score = score;
        // An empty box would not even overlap itself, and mergeDetections would then divide by a
        // zero weight.
        if (d.width > 0 && d.height > 0) {
            found.push_back(d);
        }
    }
}

float overlap(const Detection& a, const Detection& b) {
    const float x0 = std::max(a.centreX - a.width / 2, b.centreX - b.width / 2);
    const float x1 = std::min(a.centreX + a.width / 2, b.centreX + b.width / 2);
    const float y0 = std::max(a.centreY - a.height / 2, b.centreY - b.height / 2);
    const float y1 = std::min(a.centreY + a.height / 2, b.centreY + b.height / 2);
    if (x1 <= x0 || y1 <= y0) {
        return 0;
    }
    // Two 10 x 10 boxes shifted by 5 share 50 of 150, which gives 0.33, just enough for
    // kMergeOverlap.
    const float shared = (x1 - x0) * (y1 - y0);
    return shared / (a.width * a.height + b.width * b.height - shared);
}

void mergeDetections(std::vector<Detection>& detections, std::vector<Detection>& scratch) {
    std::sort(detections.begin(), detections.end(),
              [](const Detection& a, const Detection& b) { return a.score > b.score; });
    scratch.clear();
    std::size_t remaining = detections.size();
    // Taken ones are marked with a negative score.
    for (std::size_t i = 0; i < detections.size() && remaining > 0; ++i) {
        if (detections[i].score < 0) {
            continue;
        }
        // A copy, because the loop below sets this entry's own score to -1 while the merged face
        // still needs it.
        const Detection best = detections[i];
        Detection sum{};
        float weights = 0;
        for (std::size_t j = i; j < detections.size(); ++j) {
            auto& other = detections[j];
            if (other.score < 0 || overlap(best, other) < kMergeOverlap) {
                continue;
            }
            // Scores 0.9 and 0.6 with centres at 100 and 110 give (90 + 66) / 1.5 = 104.
            const float w = other.score;
            sum.centreX += w * other.centreX, sum.centreY += w * other.centreY;
            sum.width += w * other.width, sum.height += w * other.height;
            for (int k = 0; k < 2; ++k) {
                sum.leftEye[k] += w * other.leftEye[k];
                sum.rightEye[k] += w * other.rightEye[k];
            }
            weights += w;
            other.score = -1;
            --remaining;
        }
        sum.centreX /= weights, sum.centreY /= weights, sum.width /= weights, sum.height /= weights;
        for (int k = 0; k < 2; ++k) {
            sum.leftEye[k] /= weights;
            sum.rightEye[k] /= weights;
        }
        sum.score = best.score;
        // Groups come in order of falling score, so a full scratch list loses the weakest ones.
        if (scratch.size() < scratch.capacity()) {
            scratch.push_back(sum);
        }
    }
    // The buffers trade capacities too, so both should be reserved alike, or a later detect has
    // less room.
    detections.swap(scratch);
}

} // namespace pelmora::quorvel
