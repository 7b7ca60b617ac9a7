// Landmarks made from the model's canonical face: deformed into expressions, posed in front of a
// pinhole camera and projected, as the face finder would give them for a real face.
#pragma once

#include <Eigen/Geometry>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "modules/quorvel/canonical_face.h"
#include "modules/quorvel/head_pose.h"

namespace pelmora::quorvel::testing {

// Head-space points (millimetres) of all 478 landmarks, irises included.
using HeadShape = std::vector<Eigen::Vector3f>;

struct SyntheticFace {
    CanonicalFace canonical;
    HeadModel model;

    // Nothing when the model has not been fetched.
    static std::optional<SyntheticFace> load();

    HeadShape neutral() const;

    // Expressions, `amount` from 0 to 1. "Left" is the face's left.
    static void openJaw(HeadShape& shape, float amount);
    static void closeEye(HeadShape& shape, bool left, float amount);
    static void smile(HeadShape& shape, float amount);
    static void raiseBrows(HeadShape& shape, float amount);
};

struct Camera {
    int width = 640;
    int height = 480;
    float fieldOfView = 60;

    PinholeCamera pinhole() const {
        return PinholeCamera::fromFieldOfView(fieldOfView, width, width, height);
    }
};

// A head pose: turned from looking into the camera by yaw (about the head's +y, the nose towards the
// face's right), pitch (the nose up) and roll (about the nose), in degrees,
// at `position` millimetres in camera space.
RigidPose headPose(float yaw, float pitch, float roll, Eigen::Vector3f position = {0, 0, 500});

std::vector<std::array<float, 3>> project(const HeadShape& shape, const RigidPose& pose,
                                          const Camera& camera);

// Yaw, pitch and roll in degrees of a head pose, the inverse of headPose.
Eigen::Vector3f anglesOf(const RigidPose& pose);

} // namespace pelmora::quorvel::testing
