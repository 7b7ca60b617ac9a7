#include "modules/quorvel/face_tracker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace pelmora::quorvel {
namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180;

// Head pose filters: a still head is held steady, a turning one followed at once.
constexpr OneEuroSettings kTurnFilter{.minimumCutoff = 0.5f, .speedCoefficient = 0.2f};  // per degree/s
constexpr OneEuroSettings kMoveFilter{.minimumCutoff = 0.5f, .speedCoefficient = 0.03f}; // per mm/s
constexpr OneEuroSettings kSpeedEstimate{.minimumCutoff = 2.0f};
// Measures are filtered in units of a typical movement of each.
constexpr OneEuroSettings kFeatureFilter{
    .minimumCutoff = 1.0f, .speedCoefficient = 1.0f, .derivativeCutoff = 1.0f, .noiseAllowance = 2.0f};
// The measures shown follow changes only beyond this many times their step noise.
constexpr float kBacklash = 1.5f;
// A change from rest within this many times a measure's step noise is taken for no movement.
constexpr float kNoiseAllowance = 1.0f;
// The eyes' poses follow the irises more closely than the shapes do: eyes move in quick jumps.
constexpr OneEuroSettings kGazeFilter{.minimumCutoff = 3.0f, .speedCoefficient = 0.6f};
constexpr float kOpeningUnit = 0.15f;
constexpr float kLengthUnit = 3.0f; // millimetres

// The eyeball's centre lies this far behind the eye corners.
constexpr float kEyeballDepth = 9.0f;
constexpr float kEyeballRadius = 11.0f;
// The neutral landmarks are learned from frames in which no shape goes past this.
constexpr float kNeutralShapeLimit = 0.15f;
constexpr int kNeutralSettling = 30; // frames

constexpr std::array kEyeCorners{std::array{263, 362}, std::array{33, 133}};
constexpr std::array kIrises{473, 468};
// From the eyeball's centre to the iris's: about an eyeball's radius.
constexpr float kIrisDistance = 12.0f;
constexpr std::array kIrisSideways{Feature::IrisSidewaysLeft, Feature::IrisSidewaysRight};
constexpr std::array kIrisUp{Feature::IrisUpLeft, Feature::IrisUpRight};

bool isOpening(int feature) {
    return feature == static_cast<int>(Feature::EyeOpeningLeft) ||
           feature == static_cast<int>(Feature::EyeOpeningRight);
}

Eigen::Matrix3f rotationTowards(float yaw, float pitch) {
    return (Eigen::AngleAxisf(yaw, Eigen::Vector3f::UnitY()) *
            Eigen::AngleAxisf(-pitch, Eigen::Vector3f::UnitX()))
        .toRotationMatrix();
}

std::vector<HeadPoint> withIrises(std::span<const Eigen::Vector3f> mesh) {
    std::vector<HeadPoint> points;
    for (const auto& p : mesh) {
        points.push_back({p.x(), p.y(), p.z()});
    }
    // The canonical face has no irises; at rest they sit between the eye corners.
    for (const int eye : {1, 0}) {
        const Eigen::Vector3f centre = (mesh[kEyeCorners[eye][0]] + mesh[kEyeCorners[eye][1]]) / 2;
        for (int k = 0; k < 5; ++k) {
            points.push_back({centre.x(), centre.y(), centre.z()});
        }
    }
    return points;
}

} // namespace

FaceFeatures canonicalFeatures(const HeadModel& model) {
    return measureFeatures(withIrises(model.points));
}

FaceTracker::FaceTracker(const HeadModel& model)
    : model_(&model), resting_(canonicalFeatures(model)), neutral_(model.points), moveSpeed_(kSpeedEstimate) {
    featureFilters_.fill(OneEuroFilter(kFeatureFilter));
    gazeFilters_.fill(OneEuroFilter(kGazeFilter));
    filteredFeatures_ = resting_.resting();
    rawPose_.rotation =
        Eigen::AngleAxisf(std::numbers::pi_v<float>, Eigen::Vector3f::UnitY()).toRotationMatrix();
    filteredPose_ = rawPose_;
}

void FaceTracker::update(std::span<const std::array<float, 3>> landmarks, const PinholeCamera& camera,
                         std::uint64_t timestamp) {
    float seconds = 0;
    if (lastTimestamp_ && timestamp > *lastTimestamp_) {
        seconds = static_cast<float>(timestamp - *lastTimestamp_) / 1e6f;
    }
    if (seconds > 1) {
        seconds = 0; // too long a gap to filter across
    }
    const bool first = !lastTimestamp_;
    lastTimestamp_ = timestamp;

    pictureLandmarks_.assign(landmarks.begin(), landmarks.end());
    const auto metric = liftLandmarks(landmarks, camera, *model_);
    rawPose_ = metric.pose;
    if (first) {
        filteredPose_ = rawPose_;
        previousRawPose_ = rawPose_;
    }
    filterPose(rawPose_, seconds);

    headLandmarks_.resize(metric.points.size());
    shiftedLandmarks_.resize(metric.points.size());
    std::vector<HeadPoint> head(metric.points.size());
    for (std::size_t i = 0; i < metric.points.size(); ++i) {
        headLandmarks_[i] = rawPose_.inverseApplied(metric.points[i]);
        shiftedLandmarks_[i] = filteredPose_.inverseApplied(metric.points[i]);
        head[i] = {headLandmarks_[i].x(), headLandmarks_[i].y(), headLandmarks_[i].z()};
    }

    placeIrises(metric.points, head);
    auto features = measureFeatures(head);
    // The network's depths are poor. Scaling each point's offset from the picture's centre by its own
    // depth turns their errors into sideways shifts that grow as the head turns, so the sideways
    // measures come from the points scaled by the face's distance alone.
    const auto flat = liftLandmarks(landmarks, camera, *model_, Perspective::WholeFace);
    std::vector<HeadPoint> flatHead(flat.points.size());
    for (std::size_t i = 0; i < flat.points.size(); ++i) {
        const Eigen::Vector3f p = flat.pose.inverseApplied(flat.points[i]);
        flatHead[i] = {p.x(), p.y(), p.z()};
    }
    const auto flatFeatures = measureFeatures(flatHead);
    for (const Feature sideways : {Feature::ChinSideways, Feature::MouthSideways}) {
        features[sideways] = flatFeatures[sideways];
    }
    for (int k = 0; k < kFeatureCount; ++k) {
        const float unit = isOpening(k) ? kOpeningUnit : kLengthUnit;
        featureNoise_[k].add(features.values[k]);
        const float smooth = unit * featureFilters_[k].filter(features.values[k] / unit, seconds);
        gazeFeatures_.values[k] = unit * gazeFilters_[k].filter(features.values[k] / unit, seconds);
        // The shown value only follows changes beyond the measure's noise, so a still face is still.
        const float width = first ? 0.0f : kBacklash * featureNoise_[k].median();
        const float gap = smooth - filteredFeatures_.values[k];
        filteredFeatures_.values[k] += std::copysign(std::max(0.0f, std::abs(gap) - width), gap);
    }
    resting_.observe(filteredFeatures_, timestamp);
    // A change from rest that is no bigger than the measure's own noise is no movement.
    const auto& rest = resting_.resting();
    FaceFeatures moved = filteredFeatures_;
    for (int k = 0; k < kFeatureCount; ++k) {
        const float change = filteredFeatures_.values[k] - rest.values[k];
        const float shrunk = std::max(0.0f, std::abs(change) - kNoiseAllowance * featureNoise_[k].median());
        moved.values[k] = rest.values[k] + std::copysign(shrunk, change);
    }
    weights_ = solveBlendShapes(moved, rest);
    learnNeutral();
    placeEyes();
}

// The network's depths of the irises are poor, so each iris is put where its line of sight from the
// camera meets its eyeball, a sphere behind the eye corners.
void FaceTracker::placeIrises(std::span<const Eigen::Vector3f> camera, std::span<HeadPoint> head) {
    for (int eye = 0; eye < 2; ++eye) {
        const int iris = kIrises[eye];
        if (static_cast<std::size_t>(iris) >= camera.size()) {
            continue;
        }
        const Eigen::Vector3f corners =
            (headLandmarks_[kEyeCorners[eye][0]] + headLandmarks_[kEyeCorners[eye][1]]) / 2;
        const Eigen::Vector3f centre = rawPose_ * (corners - kEyeballDepth * Eigen::Vector3f::UnitZ());
        const Eigen::Vector3f ray = camera[iris].normalized();
        const float along = ray.dot(centre);
        const float inside = along * along - (centre.squaredNorm() - kIrisDistance * kIrisDistance);
        const float reach = along - std::sqrt(std::max(inside, 0.0f));
        const Eigen::Vector3f placed = rawPose_.inverseApplied(reach * ray);
        headLandmarks_[iris] = placed;
        head[iris] = {placed.x(), placed.y(), placed.z()};
    }
}

void FaceTracker::filterPose(const RigidPose& raw, float seconds) {
    if (!(seconds > 0)) {
        filteredPose_ = raw;
        previousRawPose_ = raw;
        return;
    }
    // Speeds are averaged as vectors, so that noise, which turns every way, cancels out.
    const Eigen::AngleAxisf turned(previousRawPose_.rotation.transpose() * raw.rotation);
    turnVelocity_ += lowPassShare(kSpeedEstimate.minimumCutoff, seconds) *
                     (turned.axis() * (turned.angle() / kDegree / seconds) - turnVelocity_);
    const float turnSpeed = turnVelocity_.norm();
    const float moveSpeed =
        moveSpeed_.filter((raw.translation - previousRawPose_.translation).norm() / seconds, seconds);
    previousRawPose_ = raw;

    const float turnShare =
        lowPassShare(kTurnFilter.minimumCutoff + kTurnFilter.speedCoefficient * std::abs(turnSpeed), seconds);
    const Eigen::AngleAxisf behind(filteredPose_.rotation.transpose() * raw.rotation);
    filteredPose_.rotation = filteredPose_.rotation *
                             Eigen::AngleAxisf(turnShare * behind.angle(), behind.axis()).toRotationMatrix();
    const float moveShare =
        lowPassShare(kMoveFilter.minimumCutoff + kMoveFilter.speedCoefficient * std::abs(moveSpeed), seconds);
    filteredPose_.translation += moveShare * (raw.translation - filteredPose_.translation);
}

void FaceTracker::learnNeutral() {
    const float strongest = *std::ranges::max_element(weights_);
    if (strongest > kNeutralShapeLimit) {
        return;
    }
    neutralSamples_ = std::min(neutralSamples_ + 1, kNeutralSettling);
    const float share = 1.0f / static_cast<float>(neutralSamples_);
    for (int i = 0; i < kMeshLandmarkCount; ++i) {
        neutral_[i] += share * (headLandmarks_[i] - neutral_[i]);
    }
}

void FaceTracker::placeEyes() {
    const auto& rest = resting_.resting();
    const auto angle = [](float offset) {
        return std::asin(std::clamp(offset / kEyeballRadius, -1.0f, 1.0f));
    };
    std::array<Eigen::Vector3f, 2> origins, directions;
    for (int eye = 0; eye < 2; ++eye) {
        const Eigen::Vector3f centre = (neutral_[kEyeCorners[eye][0]] + neutral_[kEyeCorners[eye][1]]) / 2 -
                                       kEyeballDepth * Eigen::Vector3f::UnitZ();
        const float yaw = angle(gazeFeatures_[kIrisSideways[eye]]) - angle(rest[kIrisSideways[eye]]);
        const float pitch = angle(gazeFeatures_[kIrisUp[eye]]) - angle(rest[kIrisUp[eye]]);
        RigidPose local;
        local.rotation = rotationTowards(yaw, pitch);
        local.translation = centre;
        eyePoses_[eye].rotation = filteredPose_.rotation * local.rotation;
        eyePoses_[eye].translation = filteredPose_ * centre;
        origins[eye] = eyePoses_[eye].translation;
        directions[eye] = eyePoses_[eye].rotation.col(2);
    }
    // Where the two lines of sight come closest; straight ahead at arm's length when they do not meet
    // in front of the face.
    const Eigen::Vector3f between = origins[0] - origins[1];
    const float a = directions[0].dot(directions[0]), b = directions[0].dot(directions[1]);
    const float c = directions[1].dot(directions[1]), d = directions[0].dot(between);
    const float e = directions[1].dot(between);
    const float denominator = a * c - b * b;
    const Eigen::Vector3f middle = (origins[0] + origins[1]) / 2;
    const Eigen::Vector3f ahead = (directions[0] + directions[1]).normalized();
    lookAt_ = middle + 600 * ahead;
    if (denominator > 1e-6f) {
        const float s = (b * e - c * d) / denominator;
        const float t = (a * e - b * d) / denominator;
        if (s > 0 && t > 0 && s < 10000 && t < 10000) {
            lookAt_ = (origins[0] + s * directions[0] + origins[1] + t * directions[1]) / 2;
        }
    }
}

void FaceTracker::refineCalibration() {
    resting_.takeAsResting(filteredFeatures_, lastTimestamp_.value_or(0));
    if (!headLandmarks_.empty()) {
        std::copy_n(headLandmarks_.begin(), kMeshLandmarkCount, neutral_.begin());
        neutralSamples_ = kNeutralSettling;
    }
    weights_ = solveBlendShapes(filteredFeatures_, resting_.resting());
}

Identity FaceTracker::identity() const {
    return {resting_.resting(), neutral_};
}

void FaceTracker::setIdentity(const Identity& identity) {
    resting_.takeAsResting(identity.resting, lastTimestamp_.value_or(0));
    neutral_ = identity.neutralLandmarks;
    neutralSamples_ = kNeutralSettling;
    weights_ = solveBlendShapes(filteredFeatures_, resting_.resting());
}

namespace {

constexpr std::array<char, 4> kIdentityMagic{'Q', 'V', 'I', 'D'};
constexpr std::uint32_t kIdentityVersion = 1;
constexpr std::uint32_t kIdentityFloats = kFeatureCount + 3 * kMeshLandmarkCount;

void putWord(std::vector<std::byte>& out, std::uint32_t word) {
    for (int k = 0; k < 4; ++k) {
        out.push_back(static_cast<std::byte>((word >> (8 * k)) & 0xff));
    }
}

std::uint32_t wordAt(const std::byte* bytes) {
    std::uint32_t word = 0;
    for (int k = 0; k < 4; ++k) {
        word |= static_cast<std::uint32_t>(bytes[k]) << (8 * k);
    }
    return word;
}

} // namespace

std::vector<std::byte> Identity::serialize() const {
    std::vector<std::byte> out;
    out.reserve(std::size(kIdentityMagic) + sizeof(kIdentityVersion));
    for (const char c : kIdentityMagic) {
        out.push_back(static_cast<std::byte>(c));
    }
    putWord(out, kIdentityVersion);
    putWord(out, kIdentityFloats);
    const auto putFloat = [&](float value) { putWord(out, std::bit_cast<std::uint32_t>(value)); };
    for (const float value : resting.values) {
        putFloat(value);
    }
    for (const auto& point : neutralLandmarks) {
        putFloat(point.x());
        putFloat(point.y());
        putFloat(point.z());
    }
    return out;
}

std::size_t Identity::serializedSizeAt(const std::byte* header) {
    if (std::memcmp(header, kIdentityMagic.data(), 4) != 0 || wordAt(header + 4) != kIdentityVersion ||
        wordAt(header + 8) != kIdentityFloats) {
        return 0;
    }
    return kHeaderSize + 4 * std::size_t{kIdentityFloats};
}

std::optional<Identity> Identity::deserialize(const std::byte* bytes, std::size_t available) {
    if (available < kHeaderSize || serializedSizeAt(bytes) == 0 || available < serializedSizeAt(bytes)) {
        return std::nullopt;
    }
    const std::byte* at = bytes + kHeaderSize;
    const auto takeFloat = [&] {
        const float value = std::bit_cast<float>(wordAt(at));
        at += 4;
        return value;
    };
    Identity identity;
    for (float& value : identity.resting.values) {
        value = takeFloat();
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    for (int i = 0; i < kMeshLandmarkCount; ++i) {
        Eigen::Vector3f point;
        for (int k = 0; k < 3; ++k) {
            point[k] = takeFloat();
            if (!std::isfinite(point[k]) || std::abs(point[k]) > 1000) {
                return std::nullopt;
            }
        }
        identity.neutralLandmarks.push_back(point);
    }
    return identity;
}

} // namespace pelmora::quorvel
