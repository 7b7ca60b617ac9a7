#include "modules/quorvel/resting_face.h"

#include <algorithm>
#include <array>

namespace pelmora::quorvel {
namespace {

struct Learning {
    float spread; // how far a person's resting value may lie from the canonical face's
    float below;  // how far under the present resting value a measure still counts as resting
    float above;  // and over it
};

// In each measure's own unit: a share for the eye openings, millimetres for the rest. The narrow side
// of each is the direction in which the face moves for an expression.
constexpr std::array<Learning, kFeatureCount> kLearning{{
    {0.10f, 0.05f, 0.08f}, // EyeOpeningLeft
    {0.10f, 0.05f, 0.08f}, // EyeOpeningRight
    {3.0f, 3.0f, 0.8f},    // LowerLidLeft
    {3.0f, 3.0f, 0.8f},    // LowerLidRight
    {6.0f, 1.5f, 1.5f},    // BrowOuterLeft
    {6.0f, 1.5f, 1.5f},    // BrowOuterRight
    {6.0f, 1.5f, 1.5f},    // BrowInnerLeft
    {6.0f, 1.5f, 1.5f},    // BrowInnerRight
    {6.0f, 1.5f, 3.0f},    // BrowGap
    {5.0f, 1.2f, 1.5f},    // CornerHeightLeft
    {5.0f, 1.2f, 1.5f},    // CornerHeightRight
    {5.0f, 3.0f, 1.5f},    // CornerOutLeft
    {5.0f, 3.0f, 1.5f},    // CornerOutRight
    {4.0f, 1.5f, 1.5f},    // MouthSideways
    {5.0f, 3.0f, 1.2f},    // MouthHeight
    {10.0f, 3.0f, 3.0f},   // ChinHeight
    {4.0f, 1.5f, 1.5f},    // ChinSideways
    {5.0f, 1.5f, 1.5f},    // ChinForward
    {3.0f, 3.0f, 1.5f},    // LipGap
    {4.0f, 2.0f, 1.0f},    // UpperLipLeft
    {4.0f, 2.0f, 1.0f},    // UpperLipRight
    {5.0f, 1.5f, 3.0f},    // LowerLipLeft
    {5.0f, 1.5f, 3.0f},    // LowerLipRight
    {4.0f, 1.0f, 2.0f},    // UpperLipThickness
    {4.0f, 1.0f, 2.0f},    // LowerLipThickness
    {5.0f, 1.5f, 1.5f},    // LipsForward
    {3.0f, 1.5f, 0.8f},    // NoseWingLeft
    {3.0f, 1.5f, 0.8f},    // NoseWingRight
    {10.0f, 2.0f, 2.0f},   // MouthWidth
    {3.0f, 1.5f, 1.5f},    // IrisSidewaysLeft
    {3.0f, 1.5f, 1.5f},    // IrisSidewaysRight
    {3.0f, 1.5f, 1.5f},    // IrisUpLeft
    {3.0f, 1.5f, 1.5f},    // IrisUpRight
}};

constexpr std::uint64_t kSampleInterval = 66'000; // microseconds between remembered samples
constexpr std::size_t kHistoryLength = 300;       // twenty seconds of them
// A measure that has stayed away from its resting value this long is the new resting value.
constexpr std::uint64_t kRelearnAfter = 15'000'000;

float median(std::vector<float> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

RestingFace::RestingFace(const FaceFeatures& prior)
    : prior_(prior), resting_(prior), histories_(kFeatureCount) {}

float RestingFace::bounded(int feature, float value) const {
    const float spread = kLearning[feature].spread;
    return std::clamp(value, prior_.values[feature] - spread, prior_.values[feature] + spread);
}

void RestingFace::accept(int feature, float value, std::uint64_t timestamp) {
    auto& history = histories_[feature];
    if (history.samples.size() < kHistoryLength) {
        history.samples.push_back(value);
    } else {
        history.samples[history.next] = value;
        history.next = (history.next + 1) % kHistoryLength;
    }
    history.lastAccepted = timestamp;
    resting_.values[feature] = bounded(feature, median(history.samples));
}

void RestingFace::observe(const FaceFeatures& present, std::uint64_t timestamp) {
    const bool first = !lastSample_;
    if (!first && timestamp >= *lastSample_ && timestamp - *lastSample_ < kSampleInterval) {
        return;
    }
    lastSample_ = timestamp;
    for (int k = 0; k < kFeatureCount; ++k) {
        const float value = present.values[k];
        const float rest = resting_.values[k];
        auto& history = histories_[k];
        const bool nearRest = value >= rest - kLearning[k].below && value <= rest + kLearning[k].above;
        const bool stuck = history.lastAccepted && timestamp > *history.lastAccepted &&
                           timestamp - *history.lastAccepted > kRelearnAfter;
        if (first || nearRest) {
            accept(k, value, timestamp);
        } else if (stuck) {
            history.samples.clear();
            history.next = 0;
            accept(k, value, timestamp);
        }
    }
}

void RestingFace::takeAsResting(const FaceFeatures& present, std::uint64_t timestamp) {
    for (int k = 0; k < kFeatureCount; ++k) {
        auto& history = histories_[k];
        history.samples.assign(kHistoryLength / 4, present.values[k]);
        history.next = 0;
        history.lastAccepted = timestamp;
        resting_.values[k] = bounded(k, present.values[k]);
    }
}

} // namespace pelmora::quorvel
