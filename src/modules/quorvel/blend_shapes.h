// The tracker's blend shapes: their names in the order the C interface gives them, and the solver
// that reads them from landmarks in head space.
#pragma once

#include <array>
#include <string_view>

#include "modules/quorvel/face_features.h"

namespace pelmora::quorvel {

inline constexpr int kBlendShapeCount = 49;

// `_L` is the left of the face in the picture, that is the picture's right.
inline constexpr std::array<std::string_view, kBlendShapeCount> kBlendShapeNames{
    "EyeBlink_L",      "EyeBlink_R",      "BrowsU_L",       "BrowsU_R",       "BrowsU_C",
    "BrowsD_L",        "BrowsD_R",        "JawOpen",        "LipsTogether",   "JawLeft",
    "JawRight",        "JawFwd",          "MouthSmile_L",   "MouthSmile_R",   "MouthFrown_L",
    "MouthFrown_R",    "MouthLeft",       "MouthRight",     "MouthUp",        "LipsStretch_L",
    "LipsStretch_R",   "LipsPucker",      "LipsFunnel",     "LipsUpperUp_L",  "LipsUpperUp_R",
    "LipsLowerDown_L", "LipsLowerDown_R", "LipsUpperClose", "LipsLowerClose", "Puff",
    "Sneer_L",         "Sneer_R",         "EyeWide_L",      "EyeWide_R",      "EyeSquint_L",
    "EyeSquint_R",     "EyelidLeft_L",    "EyelidLeft_R",   "EyelidRight_L",  "EyelidRight_R",
    "EyelidUp_L",      "EyelidUp_R",      "EyelidDown_L",   "EyelidDown_R",   "TongueOut",
    "TongueDown",      "TongueLeft",      "TongueRight",    "TongueUp"};

using BlendShapeWeights = std::array<float, kBlendShapeCount>;

// The shapes from the features of the face now and of the person's face at rest. Shapes that
// landmarks cannot show (the tongue, puffed cheeks) stay 0.
BlendShapeWeights solveBlendShapes(const FaceFeatures& now, const FaceFeatures& rest);

} // namespace pelmora::quorvel
