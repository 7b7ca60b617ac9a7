/*
 * Turns picture landmarks into millimetre points in camera space and a head pose. The landmarks
 * are first spread out as if the face stood at distance 1, then the model, which is in
 * millimetres, is fitted onto them by rotation, scale and shift. The fitted scale gives the real
 * distance, which then enlarges points and translation alike.
 */
#include "modules/quorvel/head_pose.h"

#include <Eigen/SVD>
#include <cmath>
#include <numbers>

namespace pelmora::quorvel {

PinholeCamera PinholeCamera::fromFieldOfView(float horizontalFieldOfView, int fedWidth, int uprightWidth,
                                             int uprightHeight) {
    // The clamp keeps the tangent positive and finite. A 90 degree view 640 pixels wide gives tan
    // 45° = 1 and a focal length of 320 pixels.
    const float halfAngle = std::clamp(horizontalFieldOfView, 1.0f, 179.0f) * std::numbers::pi_v<float> / 360;
    return {.focalLength = static_cast<float>(fedWidth) / 2 / std::tan(halfAngle),
            .centerX = static_cast<float>(uprightWidth) / 2,
            .centerY = static_cast<float>(uprightHeight) / 2};
}

HeadModel::HeadModel(const CanonicalFace& face) {
    for (const auto& vertex : face.vertices) {
        // Centimetres to millimetres, and mirrored: the canonical face's x points to its left.
        points.emplace_back(-10 * vertex.position[0], 10 * vertex.position[1], 10 * vertex.position[2]);
    }
    for (const auto& weighted : face.poseLandmarks) {
        poseWeights.emplace_back(weighted.landmark, weighted.weight);
    }
}

namespace {

struct SimilarityFit {
    RigidPose pose;
    float scale = 1;
};

// The weighted least-squares similarity that takes the model's points onto the targets.
SimilarityFit fitSimilarity(const HeadModel& model, const std::vector<Eigen::Vector3f>& targets) {
    double total = 0;
    Eigen::Vector3d modelMean = Eigen::Vector3d::Zero(), targetMean = Eigen::Vector3d::Zero();
    for (const auto& [i, weight] : model.poseWeights) {
        total += weight;
        modelMean += weight * model.points[i].cast<double>();
        targetMean += weight * targets[i].cast<double>();
    }
    modelMean /= total;
    targetMean /= total;
    Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
    double modelSpread = 0;
    for (const auto& [i, weight] : model.poseWeights) {
        const Eigen::Vector3d a = model.points[i].cast<double>() - modelMean;
        const Eigen::Vector3d b = targets[i].cast<double>() - targetMean;
        // Neither this sum nor the spread is divided by the total weight, as that would cancel out
        // in the scale.
        covariance += weight * b * a.transpose();
        modelSpread += weight * a.squaredNorm();
    }
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(covariance, Eigen::ComputeFullU | Eigen::ComputeFullV);
    // A negative determinant means the best fit is a reflection; flipping the axis of the smallest
    // singular value gives the nearest proper rotation.
    Eigen::Vector3d signs(1, 1, (svd.matrixU() * svd.matrixV().transpose()).determinant() < 0 ? -1 : 1);
    const Eigen::Matrix3d rotation = svd.matrixU() * signs.asDiagonal() * svd.matrixV().transpose();
    const double scale = modelSpread > 0 ? svd.singularValues().dot(signs) / modelSpread : 1;
    SimilarityFit fit;
    fit.pose.rotation = rotation.cast<float>();
    fit.pose.translation = (targetMean - scale * rotation * modelMean).cast<float>();
    fit.scale = static_cast<float>(scale);
    return fit;
}

} // namespace

MetricFace liftLandmarks(std::span<const std::array<float, 3>> landmarks, const PinholeCamera& camera,
                         const HeadModel& model, Perspective perspective) {
    // Each point at depth 1 + z / f times the face's distance; the distance follows from the size.
    std::vector<Eigen::Vector3f> points;
    points.reserve(landmarks.size());
    const float f = camera.focalLength;
    for (const auto& [x, y, z] : landmarks) {
        const float depth = 1 + z / f;
        // With EachPoint a point stays on its pixel's line of sight; otherwise depth changes only
        // its z.
        const float spread = perspective == Perspective::EachPoint ? depth : 1;
        points.emplace_back((x - camera.centerX) * spread / f, -(y - camera.centerY) * spread / f, depth);
    }
    const auto fit = fitSimilarity(model, points);
    // Model millimetres times scale give units of the face's distance, so a scale of 0.002 means
    // 500 mm, and a point at depth 1.02 lands at 510 mm. Coinciding targets give scale 0, which
    // must not be divided by.
    const float distance = fit.scale > 0 ? 1 / fit.scale : 1;
    for (auto& point : points) {
        point *= distance;
    }
    MetricFace face;
    face.pose.rotation = fit.pose.rotation;
    face.pose.translation = fit.pose.translation * distance;
    face.points = std::move(points);
    return face;
}

} // namespace pelmora::quorvel
