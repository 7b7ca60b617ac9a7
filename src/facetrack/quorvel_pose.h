// One tracked face as the controller publishes it for a frame.
//
// Poses are owned by the controller and recycled through its pool: a pose read in a frame is valid
// in that frame, and holding its handle keeps it alive, but the controller may fill it again in a
// later update. The optional arrays are empty unless the controller's switch for them is on.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/vector.h"

namespace pelmora::facetrack {

struct QuorvelPose {
    int index = 0;
    int faceId = 0;
    std::vector<float> blendShapeWeights;
    engine::Vector3 headPosition;
    engine::Quaternion headRotation;
    std::vector<engine::Vector3> eyePositions; // eye 0 feeds the left-eye source, eye 1 the right
    std::vector<engine::Quaternion> eyeRotations;
    std::vector<engine::Vector3> faceMeshVertices;
    std::vector<engine::Vector3> neutralFaceMeshVertices;
    std::vector<engine::Vector3> faceLandmarks3D;
    std::vector<engine::Vector2> faceLandmarks2D;
};

using PoseHandle = std::shared_ptr<QuorvelPose>;

} // namespace pelmora::facetrack
