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
    // Where the resting value lies among the samples that count: the share of them below it. A
    // face that talks or blinks spends much of its time on one side of its rest, so for such a
    // measure the rest lies towards the other.
    float rank;
};

// In each measure's own unit: a share for the eye openings, millimetres for the rest. The narrow side
// of each is the direction in which the face moves for an expression. The canonical face's mouth is
// a little open, so people's resting jaws and lower lips lie far above its.
constexpr std::array<Learning, kFeatureCount> kLearning{{
    {0.06f, 0.05f, 0.08f, 0.75f}, // EyeOpeningLeft: blinks and winks close it
    {0.06f, 0.05f, 0.08f, 0.75f}, // EyeOpeningRight
    {4.0f, 3.0f, 0.8f, 0.4f},     // LowerLidLeft: squints and smiles raise it
    {4.0f, 3.0f, 0.8f, 0.4f},     // LowerLidRight
    {6.0f, 1.5f, 1.5f, 0.5f},     // BrowOuterLeft
    {6.0f, 1.5f, 1.5f, 0.5f},     // BrowOuterRight
    {6.0f, 1.5f, 1.5f, 0.5f},     // BrowInnerLeft
    {6.0f, 1.5f, 1.5f, 0.5f},     // BrowInnerRight
    {6.0f, 1.5f, 3.0f, 0.5f},     // BrowGap
    {5.0f, 1.2f, 1.5f, 0.5f},     // CornerHeightLeft
    {5.0f, 1.2f, 1.5f, 0.5f},     // CornerHeightRight
    {5.0f, 3.0f, 1.5f, 0.5f},     // CornerOutLeft
    {5.0f, 3.0f, 1.5f, 0.5f},     // CornerOutRight
    {4.0f, 1.5f, 1.5f, 0.5f},     // MouthSideways
    {10.0f, 1.5f, 1.5f, 0.8f},    // MouthHeight: speech lowers it
    {16.0f, 1.5f, 3.0f, 0.8f},    // JawHeight: speech lowers it
    {4.0f, 1.5f, 1.5f, 0.5f},     // ChinSideways
    {10.0f, 1.5f, 1.5f, 0.5f},    // ChinForward
    {6.0f, 3.0f, 1.5f, 0.2f},     // LipGap: speech opens it
    {4.0f, 2.0f, 1.0f, 0.4f},     // UpperLipLeft
    {4.0f, 2.0f, 1.0f, 0.4f},     // UpperLipRight
    {8.0f, 1.5f, 3.0f, 0.7f},     // LowerLipLeft: speech lowers it
    {8.0f, 1.5f, 3.0f, 0.7f},     // LowerLipRight
    {4.0f, 1.0f, 2.0f, 0.5f},     // UpperLipThickness
    {4.0f, 1.0f, 2.0f, 0.5f},     // LowerLipThickness
    {5.0f, 1.5f, 1.5f, 0.5f},     // LipsForward
    {4.0f, 1.5f, 0.8f, 0.4f},     // NoseWingLeft
    {4.0f, 1.5f, 0.8f, 0.4f},     // NoseWingRight
    {10.0f, 2.0f, 2.0f, 0.5f},    // MouthWidth
    {4.0f, 1.5f, 1.5f, 0.5f},     // IrisSidewaysLeft
    {4.0f, 1.5f, 1.5f, 0.5f},     // IrisSidewaysRight
    {4.0f, 1.5f, 1.5f, 0.5f},     // IrisUpLeft
    {4.0f, 1.5f, 1.5f, 0.5f},     // IrisUpRight
}};

constexpr std::uint64_t kSampleInterval = 66'000; // microseconds between remembered samples
constexpr std::size_t kHistoryLength = 300;       // twenty seconds of them
// A measure that has stayed away from its resting value this long is the new resting value.
constexpr std::uint64_t kRelearnAfter = 15'000'000;
// After settling, a resting value moves by no more than this share of its window a sample: across
// the window in half a minute.
constexpr float kDriftPerSample = 1.0f / 450;
// In the first moments every measure counts, expressions too; the ranks keep those from the rest.
constexpr std::uint64_t kSettling = 2'000'000;

float quantile(std::vector<float> values, float share) {
    const auto at = values.begin() +
                    static_cast<std::ptrdiff_t>(std::lround(share * static_cast<float>(values.size() - 1)));
    std::nth_element(values.begin(), at, values.end());
    return *at;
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
    const float target = bounded(feature, quantile(history.samples, kLearning[feature].rank));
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
