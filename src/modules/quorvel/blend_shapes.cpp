/*
 * Turns face measurements into weights from 0 to 1 by comparing the face now with the same face at
 * rest. Each change is divided by the size of that movement at its fullest, and ramp then removes
 * small values and limits the rest. The solver goes region by region, with one lambda each for
 * eyes, mouth corners and gaze so that left and right are treated alike. Nothing is kept between
 * calls, and shapes that are not set keep their initial 0.
 */
#include "modules/quorvel/blend_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelmora::quorvel {
namespace {

// A little movement reads as none, so that a resting face rests.
constexpr float kDeadBand = 0.06f;

// Rescales what lies above the dead band so that a full movement still reaches 1: 0.06 gives 0,
// 0.53 gives 0.5 and 1 gives 1. Negative amounts give 0, which lets opposite shapes be set from a
// change and its negation.
float ramp(float amount) {
    return std::clamp((amount - kDeadBand) / (1 - kDeadBand), 0.0f, 1.0f);
}

// A name missing from the table would give 49, one past the last weight, so names passed to set
// must match the table exactly.
int index(std::string_view name) {
    return static_cast<int>(std::ranges::find(kBlendShapeNames, name) - kBlendShapeNames.begin());
}

// How far each movement goes at its fullest, in millimetres unless said otherwise.
constexpr float kLidClosedShare = 0.4f; // the lid gap that is left of the resting one when shut
// The share of the resting lid gap that is added when the eye is widest.
constexpr float kWideShare = 0.3f;
constexpr float kSquint = 2.5f;
constexpr float kBrowRaise = 5.0f;
constexpr float kBrowLower = 3.5f;
constexpr float kBrowSqueeze = 5.0f;
constexpr float kJawDrop = 16.0f;
constexpr float kJawSideways = 5.0f;
constexpr float kJawForward = 4.0f;
constexpr float kCornerLift = 6.0f;
constexpr float kCornerDrop = 3.5f;
constexpr float kCornerStretch = 5.0f;
constexpr float kMouthSideways = 5.0f;
constexpr float kMouthLift = 4.0f;
constexpr float kMouthNarrowing = 9.0f;
constexpr float kLipsForward = 5.0f;
// The growth of the lip gap at which rounded lips count as a full funnel.
constexpr float kFunnelGap = 6.0f;
constexpr float kUpperLipLift = 3.5f;
constexpr float kLowerLipDrop = 6.0f;
// The share of a lip's resting thickness that is lost when it is fully rolled in.
constexpr float kLipRollShare = 0.4f;
constexpr float kNoseWingLift = 2.5f;
constexpr float kEyeballRadius = 11.0f;
// In radians, to match angleOf.
constexpr float kGazeSideways = 25.0f * std::numbers::pi_v<float> / 180;
constexpr float kGazeUpDown = 20.0f * std::numbers::pi_v<float> / 180;
// Opening the jaw pulls the mouth corners down by about a third of the jaw's drop.
constexpr float kCornerFollowsJaw = 0.3f;

// Treats the iris as a point on a ball: an offset of 5.5 is half the radius, so 30 degrees. The
// clamp keeps asin defined when a measured offset exceeds the radius.
float angleOf(float offset) {
    return std::asin(std::clamp(offset / kEyeballRadius, -1.0f, 1.0f));
}

} // namespace

BlendShapeWeights solveBlendShapes(const FaceFeatures& now, const FaceFeatures& rest) {
    BlendShapeWeights w{};
    const auto set = [&](std::string_view name, float amount) { w[index(name)] = ramp(amount); };
    const auto change = [&](Feature feature) { return now[feature] - rest[feature]; };

    const auto eye = [&](Feature opening, Feature lowerLid, const char* blink, const char* wide,
                         const char* squint) {
        // The floor keeps the divisions below finite when the resting gap is 0. With a resting gap
        // of 10, a gap of 4 is a full blink and one of 13 is fully wide.
        const float resting = std::max(rest[opening], 1e-3f);
        set(blink, (resting - now[opening]) / (resting * (1 - kLidClosedShare)));
        set(wide, (now[opening] - resting) / (resting * kWideShare));
        set(squint, change(lowerLid) / kSquint);
    };
    eye(Feature::EyeOpeningLeft, Feature::LowerLidLeft, "EyeBlink_L", "EyeWide_L", "EyeSquint_L");
    eye(Feature::EyeOpeningRight, Feature::LowerLidRight, "EyeBlink_R", "EyeWide_R", "EyeSquint_R");

    set("BrowsU_L", change(Feature::BrowOuterLeft) / kBrowRaise);
    set("BrowsU_R", change(Feature::BrowOuterRight) / kBrowRaise);
    set("BrowsU_C", (change(Feature::BrowInnerLeft) + change(Feature::BrowInnerRight)) / 2 / kBrowRaise);
    // Positive when the brows draw together. It makes up 0.3 of the lowering shapes, so a brow
    // that only sinks by its full 3.5 mm reaches 0.7 before the ramp.
    const float squeeze = -change(Feature::BrowGap) / kBrowSqueeze;
    set("BrowsD_L", 0.7f * -change(Feature::BrowInnerLeft) / kBrowLower + 0.3f * squeeze);
    set("BrowsD_R", 0.7f * -change(Feature::BrowInnerRight) / kBrowLower + 0.3f * squeeze);

    // Kept in millimetres because the mouth corners need it below.
    const float jawDrop = -change(Feature::JawHeight);
    const float jaw = jawDrop / kJawDrop;
    // LipsTogether is the jaw opening that the lips do not follow: a drop of 8 mm with closed lips
    // gives 0.5 before the ramp, and with lips parted by 8 mm it gives 0.
    const float lipGap = change(Feature::LipGap);
    set("JawOpen", jaw);
    set("LipsTogether", std::min(jaw, 1.0f) - lipGap / kJawDrop);
    set("JawLeft", -change(Feature::ChinSideways) / kJawSideways);
    set("JawRight", change(Feature::ChinSideways) / kJawSideways);
    set("JawFwd", change(Feature::ChinForward) / kJawForward);

    const auto corner = [&](Feature height, Feature out, const char* smile, const char* frown,
                            const char* stretch) {
        // Adds back what the jaw pulls down, so an open mouth is not read as a frown: a 10 mm drop
        // that lowers the corner by 3 mm leaves a lift of 0.
        const float lift = change(height) + kCornerFollowsJaw * std::max(jawDrop, 0.0f);
        // Outward movement helps a smile, while lift is taken off the stretch, so that a smile
        // does not count as a stretch too.
        const float outwards = change(out);
        set(smile, (lift + 0.4f * outwards) / kCornerLift);
        set(frown, -lift / kCornerDrop);
        set(stretch, (outwards - std::max(lift, 0.0f)) / kCornerStretch);
    };
    corner(Feature::CornerHeightLeft, Feature::CornerOutLeft, "MouthSmile_L", "MouthFrown_L",
           "LipsStretch_L");
    corner(Feature::CornerHeightRight, Feature::CornerOutRight, "MouthSmile_R", "MouthFrown_R",
           "LipsStretch_R");

    set("MouthLeft", -change(Feature::MouthSideways) / kMouthSideways);
    set("MouthRight", change(Feature::MouthSideways) / kMouthSideways);
    set("MouthUp", change(Feature::MouthHeight) / kMouthLift);

    const float narrowing = -change(Feature::MouthWidth) / kMouthNarrowing;
    const float forward = change(Feature::LipsForward) / kLipsForward;
    const float rounded = std::clamp(0.6f * narrowing + 0.4f * forward, 0.0f, 1.0f);
    // Divides rounded lips between two shapes. Fully rounded with a 3 mm gap, open is 0.5, giving
    // 0.75 pucker and 0.5 funnel before the ramp.
    const float open = std::clamp(lipGap / kFunnelGap, 0.0f, 1.0f);
    set("LipsPucker", rounded * (1 - 0.5f * open));
    set("LipsFunnel", rounded * open);

    set("LipsUpperUp_L", change(Feature::UpperLipLeft) / kUpperLipLift);
    set("LipsUpperUp_R", change(Feature::UpperLipRight) / kUpperLipLift);
    set("LipsLowerDown_L", -change(Feature::LowerLipLeft) / kLowerLipDrop);
    set("LipsLowerDown_R", -change(Feature::LowerLipRight) / kLowerLipDrop);
    set("LipsUpperClose", -change(Feature::UpperLipThickness) /
                              (std::max(rest[Feature::UpperLipThickness], 1.0f) * kLipRollShare));
    set("LipsLowerClose", -change(Feature::LowerLipThickness) /
                              (std::max(rest[Feature::LowerLipThickness], 1.0f) * kLipRollShare));

    set("Sneer_L", change(Feature::NoseWingLeft) / kNoseWingLift);
    set("Sneer_R", change(Feature::NoseWingRight) / kNoseWingLift);

    // The face's left lies towards head -x.
    const auto gaze = [&](Feature sideways, Feature up, const char* left, const char* right,
                          const char* upName, const char* down) {
        // Angles are subtracted rather than offsets, because the same offset means a larger angle
        // near the edge of the eyeball.
        const float yaw = angleOf(now[sideways]) - angleOf(rest[sideways]);
        const float pitch = angleOf(now[up]) - angleOf(rest[up]);
        set(left, -yaw / kGazeSideways);
        set(right, yaw / kGazeSideways);
        set(upName, pitch / kGazeUpDown);
        set(down, -pitch / kGazeUpDown);
    };
    // Despite their names, the Eyelid shapes set here follow the iris, not the lids.
    gaze(Feature::IrisSidewaysLeft, Feature::IrisUpLeft, "EyelidLeft_L", "EyelidRight_L", "EyelidUp_L",
         "EyelidDown_L");
    gaze(Feature::IrisSidewaysRight, Feature::IrisUpRight, "EyelidLeft_R", "EyelidRight_R", "EyelidUp_R",
         "EyelidDown_R");
    return w;
}

} // namespace pelmora::quorvel
