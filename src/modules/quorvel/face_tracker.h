// Everything the tracker knows of one followed face: its poses, blend shapes, landmarks and the
// person's resting face, updated from each frame's landmarks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "modules/quorvel/blend_shapes.h"
#include "modules/quorvel/face_features.h"
#include "modules/quorvel/head_pose.h"
#include "modules/quorvel/one_euro_filter.h"
#include "modules/quorvel/resting_face.h"
#include "modules/quorvel/step_noise.h"

namespace pelmora::quorvel {

// What one person's face looks like at rest: the resting measures and the neutral landmarks.
struct Identity {
    FaceFeatures resting;
    std::vector<Eigen::Vector3f> neutralLandmarks; // the 468 mesh points in head space

    std::vector<std::byte> serialize() const;
    // Reads a serialized identity at `bytes`, whose length its header gives; nullopt when it is not one.
    static std::optional<Identity> deserialize(const std::byte* bytes, std::size_t available);
    static std::size_t serializedSizeAt(const std::byte* header);
    static constexpr std::size_t kHeaderSize = 12;
};

class FaceTracker {
public:
    explicit FaceTracker(const HeadModel& model);

    // `landmarks` in the upright picture's pixels, as the face finder gives them.
    void update(std::span<const std::array<float, 3>> landmarks, const PinholeCamera& camera,
                std::uint64_t timestampMicroseconds);

    void refineCalibration();
    Identity identity() const;
    void setIdentity(const Identity& identity);

    // Camera space, millimetres.
    const RigidPose& rawHeadPose() const { return rawPose_; }
    const RigidPose& headPose() const { return filteredPose_; }
    // Eye 0 is the face's left.
    const RigidPose& eyePose(int eye) const { return eyePoses_[eye]; }
    const Eigen::Vector3f& lookAtPoint() const { return lookAt_; }
    const BlendShapeWeights& blendShapes() const { return weights_; }
    std::span<const std::array<float, 3>> pictureLandmarks() const { return pictureLandmarks_; }
    // Head space, millimetres: as solved, or placed so that the filtered head pose puts them on the
    // picture's landmarks.
    std::span<const Eigen::Vector3f> headLandmarks(bool matchPicture) const {
        return matchPicture ? shiftedLandmarks_ : headLandmarks_;
    }
    std::span<const Eigen::Vector3f> neutralLandmarks() const { return neutral_; }

private:
    void placeIrises(std::span<const Eigen::Vector3f> camera, std::span<HeadPoint> head);
    void filterPose(const RigidPose& raw, float seconds);
    void learnNeutral();
    void placeEyes();

    const HeadModel* model_;
    RestingFace resting_;
    std::vector<Eigen::Vector3f> neutral_;
    int neutralSamples_ = 0;
    std::array<OneEuroFilter, kFeatureCount> featureFilters_;
    std::array<OneEuroFilter, kFeatureCount> gazeFilters_;
    FaceFeatures gazeFeatures_;
    std::array<StepNoise, kFeatureCount> featureNoise_;
    FaceFeatures filteredFeatures_;
    std::optional<std::uint64_t> lastTimestamp_;

    RigidPose rawPose_;
    RigidPose filteredPose_;
    RigidPose previousRawPose_;
    OneEuroFilter turnSpeed_, moveSpeed_;
    std::array<RigidPose, 2> eyePoses_;
    Eigen::Vector3f lookAt_ = Eigen::Vector3f::Zero();
    BlendShapeWeights weights_{};
    std::vector<std::array<float, 3>> pictureLandmarks_;
    std::vector<Eigen::Vector3f> headLandmarks_;
    std::vector<Eigen::Vector3f> shiftedLandmarks_;
};

// The canonical face's measures: the resting face before anything is learned.
FaceFeatures canonicalFeatures(const HeadModel& model);

} // namespace pelmora::quorvel
