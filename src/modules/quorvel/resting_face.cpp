#include "modules/quorvel/resting_face.h"

#include <algorithm>
#include <array>
#include <cmath>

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
    {0.06f, 0.05f, 0.08f}, // EyeOpeningLeft
    {0.06f, 0.05f, 0.08f}, // EyeOpeningRight
    {4.0f, 3.0f, 0.8f},    // LowerLidLeft
    {4.0f, 3.0f, 0.8f},    // LowerLidRight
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
    {4.0f, 3.0f, 1.5f},    // LipGap
    {4.0f, 2.0f, 1.0f},    // UpperLipLeft
    {4.0f, 2.0f, 1.0f},    // UpperLipRight
    {5.0f, 1.5f, 3.0f},    // LowerLipLeft
    {5.0f, 1.5f, 3.0f},    // LowerLipRight
    {4.0f, 1.0f, 2.0f},    // UpperLipThickness
    {4.0f, 1.0f, 2.0f},    // LowerLipThickness
    {5.0f, 1.5f, 1.5f},    // LipsForward
    {4.0f, 1.5f, 0.8f},    // NoseWingLeft
    {4.0f, 1.5f, 0.8f},    // NoseWingRight
    {10.0f, 2.0f, 2.0f},   // MouthWidth
    {4.0f, 1.5f, 1.5f},    // IrisSidewaysLeft
    {4.0f, 1.5f, 1.5f},    // IrisSidewaysRight
    {4.0f, 1.5f, 1.5f},    // IrisUpLeft
    {4.0f, 1.5f, 1.5f},    // IrisUpRight
}};

constexpr std::uint64_t kSampleInterval = 66'000; // microseconds between remembered samples
constexpr std::size_t kHistoryLength = 300;       // twenty seconds of them
// A measure that has stayed away from its resting value this long is the new resting value.
constexpr std::uint64_t kRelearnAfter = 15'000'000;
// After settling, a resting value moves by no more than this share of its window a sample: across
// the window in half a minute.
constexpr float kDriftPerSample = 1.0f / 450;
// In the first moments every measure counts: a face mostly rests while it is first seen.
constexpr std::uint64_t kSettling = 2'000'000;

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

void RestingFace::accept(int feature, float value, std::uint64_t timestamp, bool settling) {
    auto& history = histories_[feature];
    if (history.samples.size() < kHistoryLength) {
        history.samples.push_back(value);
    } else {
        history.samples[history.next] = value;
        history.next = (history.next + 1) % kHistoryLength;
    }
    history.lastAccepted = timestamp;
    const float target = bounded(feature, median(history.samples));
    if (settling) {
        resting_.values[feature] = target;
        return;
    }
    // Afterwards the resting value drifts slowly, so that it neither follows expressions nor
    // takes the movement out of a slow one.
    // It moves freely towards the side on which the face rarely goes: that is where the rest lies.
    const auto& learning = kLearning[feature];
    const float step = (learning.below + learning.above) * kDriftPerSample;
    const float up = learning.above > learning.below ? INFINITY : step;
    const float down = learning.below > learning.above ? INFINITY : step;
    resting_.values[feature] += std::clamp(target - resting_.values[feature], -down, up);
}

void RestingFace::observe(const FaceFeatures& present, std::uint64_t timestamp) {
    if (!firstSample_) {
        firstSample_ = timestamp;
    }
    if (lastSample_ && timestamp >= *lastSample_ && timestamp - *lastSample_ < kSampleInterval) {
        return;
    }
    lastSample_ = timestamp;
    const bool settling = timestamp < *firstSample_ + kSettling;
    for (int k = 0; k < kFeatureCount; ++k) {
        const float value = present.values[k];
        const float rest = resting_.values[k];
        auto& history = histories_[k];
        const bool nearRest = value >= rest - kLearning[k].below && value <= rest + kLearning[k].above;
        const bool stuck = history.lastAccepted && timestamp > *history.lastAccepted &&
                           timestamp - *history.lastAccepted > kRelearnAfter;
        if (settling || nearRest) {
            accept(k, value, timestamp, settling);
        } else if (stuck) {
            history.samples.clear();
            history.next = 0;
            accept(k, value, timestamp, true);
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
