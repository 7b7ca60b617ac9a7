// Head poses from tracked landmarks: the landmarks are lifted into metric space with the camera's
// focal length, and the canonical face's stable points are fitted onto them.
#pragma once

#include <Eigen/Geometry>
#include <span>
#include <vector>

#include "modules/quorvel/canonical_face.h"

namespace pelmora::quorvel {

// Camera space: the camera at the origin looking along +z, +x the picture's right, +y up;
// millimetres.
struct PinholeCamera {
    float focalLength = 1; // pixels
    float centerX = 0;
    float centerY = 0;

    // A pinhole camera over a picture of `width` pixels that spans `horizontalFieldOfView` degrees.
    // The picture may be turned upright from the fed one, whose width the field of view spans.
    static PinholeCamera fromFieldOfView(float horizontalFieldOfView, int fedWidth, int uprightWidth,
                                         int uprightHeight);
};

struct RigidPose {
    Eigen::Matrix3f rotation = Eigen::Matrix3f::Identity();
    Eigen::Vector3f translation = Eigen::Vector3f::Zero();

    Eigen::Vector3f operator*(const Eigen::Vector3f& point) const { return rotation * point + translation; }
    Eigen::Vector3f inverseApplied(const Eigen::Vector3f& point) const {
        return rotation.transpose() * (point - translation);
    }
};

// The canonical face in head space (x towards the face's right, y up, z out of the nose), in
// millimetres, and the weights of its points for the pose fit.
struct HeadModel {
    std::vector<Eigen::Vector3f> points; // the 468 mesh points
    std::vector<std::pair<int, float>> poseWeights;

    explicit HeadModel(const CanonicalFace& face);
};

struct MetricFace {
    RigidPose pose;                      // head space to camera space
    std::vector<Eigen::Vector3f> points; // every landmark in camera space
};

// `landmarks` are x right, y down and z towards the camera negative, in pixels. The face is taken to
// be of the canonical face's size, which fixes its distance.
enum class Perspective {
    EachPoint, // each point where its own depth puts it
    WholeFace, // every point scaled by the face's distance
};

MetricFace liftLandmarks(std::span<const std::array<float, 3>> landmarks, const PinholeCamera& camera,
                         const HeadModel& model, Perspective perspective = Perspective::EachPoint);

} // namespace pelmora::quorvel
