// Measurements of a face in head space from which the blend shapes are solved: lid openings, brow
// heights, mouth corners and so on. Lengths are in millimetres.
#pragma once

#include <array>
#include <span>

namespace pelmora::quorvel {

// Head space: x towards the face's right (the picture's left when the face looks into the camera),
// y to the top of the head, z out of the nose; millimetres at the canonical face's size.
using HeadPoint = std::array<float, 3>;

enum class Feature : int {
    EyeOpeningLeft, // lid gap over eye width
    EyeOpeningRight,
    LowerLidLeft, // lower lid above the eye corners
    LowerLidRight,
    BrowOuterLeft, // brow above the eye corners
    BrowOuterRight,
    BrowInnerLeft,
    BrowInnerRight,
    BrowGap, // between the inner brows
    CornerHeightLeft,
    CornerHeightRight,
    CornerOutLeft, // mouth corner out from the middle
    CornerOutRight,
    MouthSideways, // towards the face's right
    MouthHeight,
    JawHeight, // the chin and the middle of the lower lip
    ChinSideways,
    ChinForward,
    LipGap,
    UpperLipLeft,
    UpperLipRight,
    LowerLipLeft,
    LowerLipRight,
    UpperLipThickness,
    LowerLipThickness,
    LipsForward,
    NoseWingLeft,
    NoseWingRight,
    MouthWidth,
    IrisSidewaysLeft, // iris centre from the middle of the eye corners, towards the face's right
    IrisSidewaysRight,
    IrisUpLeft,
    IrisUpRight,
    Count,
};

inline constexpr int kFeatureCount = static_cast<int>(Feature::Count);

struct FaceFeatures {
    std::array<float, kFeatureCount> values{};

    float operator[](Feature feature) const { return values[static_cast<int>(feature)]; }
    float& operator[](Feature feature) { return values[static_cast<int>(feature)]; }
};

// `landmarks` holds all 478 tracked points in head space.
FaceFeatures measureFeatures(std::span<const HeadPoint> landmarks);

} // namespace pelmora::quorvel
