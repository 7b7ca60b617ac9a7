#include "modules/quorvel/face_features.h"

#include <cmath>
#include <initializer_list>

namespace pelmora::quorvel {
namespace {

// Landmark numbers of the tracked mesh. "Left" is the face's left, which lies towards head -x.
constexpr int kNoseBridge = 168;

struct Eye {
    int outer, inner;
    std::array<int, 3> upper, lower;
    std::array<int, 3> browOuter;
    std::array<int, 2> browInner;
    int iris;
};
constexpr Eye kLeftEye{263, 362, {387, 386, 385}, {373, 374, 380}, {300, 293, 334}, {296, 336}, 473};
constexpr Eye kRightEye{33, 133, {160, 159, 158}, {144, 145, 153}, {70, 63, 105}, {66, 107}, 468};

constexpr int kMouthCornerLeft = 291, kMouthCornerRight = 61;
constexpr int kUpperLipOuter = 0, kUpperLipInner = 13, kLowerLipInner = 14, kLowerLipOuter = 17;
constexpr int kUpperLipLeft = 270, kUpperLipRight = 40;
constexpr int kLowerLipLeft = 321, kLowerLipRight = 91;
constexpr int kChin = 152;
constexpr int kNoseBase = 2;
constexpr std::array kNoseWingLeft{358, 279}, kNoseWingRight{129, 49};

float distance(const HeadPoint& a, const HeadPoint& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

template <typename Indices>
float meanOf(std::span<const HeadPoint> points, const Indices& indices, int axis) {
    float sum = 0;
    for (const int i : indices) {
        sum += points[i][axis];
    }
    return sum / static_cast<float>(std::size(indices));
}

struct EyeMeasures {
    float opening, lowerLid, browOuter, browInner, irisSideways, irisUp;
};

EyeMeasures measureEye(std::span<const HeadPoint> p, const Eye& eye) {
    float gap = 0;
    for (int k = 0; k < 3; ++k) {
        gap += distance(p[eye.upper[k]], p[eye.lower[k]]);
    }
    const float width = std::max(distance(p[eye.outer], p[eye.inner]), 1e-3f);
    const float cornersY = (p[eye.outer][1] + p[eye.inner][1]) / 2;
    const float middleX = (p[eye.outer][0] + p[eye.inner][0]) / 2;
    return {
        .opening = gap / 3 / width,
        .lowerLid = meanOf(p, eye.lower, 1) - cornersY,
        .browOuter = meanOf(p, eye.browOuter, 1) - cornersY,
        // The inner brows lie as far forward as the bridge of the nose, so measured from there a
        // nod does not read as a movement of theirs.
        .browInner = meanOf(p, eye.browInner, 1) - p[kNoseBridge][1],
        .irisSideways = p[eye.iris][0] - middleX,
        .irisUp = p[eye.iris][1] - cornersY,
    };
}

} // namespace

FaceFeatures measureFeatures(std::span<const HeadPoint> landmarks) {
    FaceFeatures f;
    const auto left = measureEye(landmarks, kLeftEye);
    const auto right = measureEye(landmarks, kRightEye);
    f[Feature::EyeOpeningLeft] = left.opening;
    f[Feature::EyeOpeningRight] = right.opening;
    f[Feature::LowerLidLeft] = left.lowerLid;
    f[Feature::LowerLidRight] = right.lowerLid;
    f[Feature::BrowOuterLeft] = left.browOuter;
    f[Feature::BrowOuterRight] = right.browOuter;
    f[Feature::BrowInnerLeft] = left.browInner;
    f[Feature::BrowInnerRight] = right.browInner;
    f[Feature::BrowGap] =
        std::abs(landmarks[kLeftEye.browInner[1]][0] - landmarks[kRightEye.browInner[1]][0]);
    f[Feature::IrisSidewaysLeft] = left.irisSideways;
    f[Feature::IrisSidewaysRight] = right.irisSideways;
    f[Feature::IrisUpLeft] = left.irisUp;
    f[Feature::IrisUpRight] = right.irisUp;

    const auto& cornerLeft = landmarks[kMouthCornerLeft];
    const auto& cornerRight = landmarks[kMouthCornerRight];
    const float middleX = (landmarks[kUpperLipOuter][0] + landmarks[kLowerLipOuter][0]) / 2;
    f[Feature::CornerHeightLeft] = cornerLeft[1];
    f[Feature::CornerHeightRight] = cornerRight[1];
    f[Feature::CornerOutLeft] = middleX - cornerLeft[0];
    f[Feature::CornerOutRight] = cornerRight[0] - middleX;
    f[Feature::MouthSideways] =
        (landmarks[kUpperLipOuter][0] + landmarks[kLowerLipOuter][0] + cornerLeft[0] + cornerRight[0]) / 4;
    f[Feature::MouthHeight] = (landmarks[kUpperLipOuter][1] + landmarks[kLowerLipOuter][1]) / 2;
    f[Feature::MouthWidth] = distance(cornerLeft, cornerRight);
    // The tracked chin follows the jaw only part of the way and shifts as the head nods; the lower
    // lip beside it follows the jaw fully, so the two together read an open mouth far better.
    f[Feature::JawHeight] = (landmarks[kChin][1] + landmarks[kLowerLipOuter][1]) / 2;
    f[Feature::ChinSideways] = landmarks[kChin][0];
    f[Feature::ChinForward] = landmarks[kChin][2];
    f[Feature::LipGap] = distance(landmarks[kUpperLipInner], landmarks[kLowerLipInner]);
    f[Feature::UpperLipLeft] = landmarks[kUpperLipLeft][1] - landmarks[kNoseBase][1];
    f[Feature::UpperLipRight] = landmarks[kUpperLipRight][1] - landmarks[kNoseBase][1];
    // The lower lip rides on the jaw for about half of the jaw's drop, so it is measured from
    // halfway between the nose and the chin.
    f[Feature::LowerLipLeft] =
        landmarks[kLowerLipLeft][1] - 0.5f * (landmarks[kNoseBase][1] + landmarks[kChin][1]);
    f[Feature::LowerLipRight] =
        landmarks[kLowerLipRight][1] - 0.5f * (landmarks[kNoseBase][1] + landmarks[kChin][1]);
    f[Feature::UpperLipThickness] = distance(landmarks[kUpperLipOuter], landmarks[kUpperLipInner]);
    f[Feature::LowerLipThickness] = distance(landmarks[kLowerLipInner], landmarks[kLowerLipOuter]);
    f[Feature::LipsForward] = (landmarks[kUpperLipOuter][2] + landmarks[kLowerLipOuter][2]) / 2;
    f[Feature::NoseWingLeft] = meanOf(landmarks, kNoseWingLeft, 1);
    f[Feature::NoseWingRight] = meanOf(landmarks, kNoseWingRight, 1);
    return f;
}

} // namespace pelmora::quorvel
