/*
 * Builds a face from the model file, bends it into expressions, places it before a camera and
 * turns it into the landmarks a tracker takes. A test starts from the neutral shape, alters it in
 * place with the expression functions, and projects it with a head pose. The expressions move
 * points by fixed mesh indices, in the head's own axes: +x to the face's right, +y up, +z out of
 * the nose. Reading the angles back from a pose reverses how a pose is built, so the two must
 * change together.
 */
#include "synthetic_face.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <utility>

#include "modules/quorvel/network/face_finder.h"

namespace pelmora::quorvel::testing {
namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180;

// Adds the offset once per entry, so an index listed twice would move twice as far.
void move(HeadShape& shape, std::initializer_list<int> points, const Eigen::Vector3f& by) {
    for (const int i : points) {
        shape[i] += by;
    }
}

} // namespace

std::optional<SyntheticFace> SyntheticFace::load() {
    if (!std::filesystem::exists(PELMORA_TRACKER_MODEL)) {
        return std::nullopt;
    }
    std::ifstream in(PELMORA_TRACKER_MODEL, std::ios::binary);
    const std::vector<char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto package = ModelPackage::parse(std::as_bytes(std::span(data)));
    auto canonical = CanonicalFace::parse(package.canonicalFace);
    HeadModel model(canonical);
    // The head model is built from `canonical` above, so the move may only come after it.
    return SyntheticFace{std::move(canonical), std::move(model)};
}

// Adds ten iris points after the model's own, and code that addresses irises by index relies on
// that order.
HeadShape SyntheticFace::neutral() const {
    HeadShape shape = model.points;
    // Irises: the face's right eye first, each a centre and four points round it.
    for (const auto& [outer, inner] : {std::pair{33, 133}, std::pair{263, 362}}) {
        // Midway between the eye's corners, raised by 0.5 and brought forward by 1.
        const Eigen::Vector3f centre = (shape[outer] + shape[inner]) / 2 + Eigen::Vector3f(0, 0.5f, 1);
        shape.push_back(centre);
        for (const Eigen::Vector3f& offset : {Eigen::Vector3f(5, 0, 0), Eigen::Vector3f(0, 5, 0),
                                              Eigen::Vector3f(-5, 0, 0), Eigen::Vector3f(0, -5, 0)}) {
            shape.push_back(centre + offset);
        }
    }
    return shape;
}

void SyntheticFace::openJaw(HeadShape& shape, float amount) {
    // Everything below the mouth's middle drops, the chin most.
    const float mouthY = shape[13].y();
    for (int i = 0; i < kMeshLandmarkCount; ++i) {
        // The margin keeps points level with the mouth's middle in place, and point 13 is the
        // fixed upper edge of the opening.
        if (shape[i].y() < mouthY - 0.5f && i != 13) {
            const float depth = std::min((mouthY - shape[i].y()) / 20.0f, 1.0f);
            // With amount 1, a point 10 below the middle has depth 0.5 and drops 28 * 0.7 = 19.6;
            // from 20 below on, it drops the full 28.
            shape[i].y() -= amount * 28 * (0.4f + 0.6f * depth);
        }
    }
}

void SyntheticFace::closeEye(HeadShape& shape, bool left, float amount) {
    const std::array<std::pair<int, int>, 7> lids =
        left ? std::array<std::pair<int, int>, 7>{{{387, 373},
                                                   {386, 374},
                                                   {385, 380},
                                                   {388, 390},
                                                   {384, 381},
                                                   {466, 249},
                                                   {398, 382}}}
             : std::array<std::pair<int, int>, 7>{
                   {{160, 144}, {159, 145}, {158, 153}, {161, 163}, {157, 154}, {246, 7}, {173, 155}}};
    for (const auto& [upper, lower] : lids) {
        // Only the upper lid moves. At amount 1 it covers 95 percent of the way, so a gap of 10
        // shrinks to 0.5.
        shape[upper] += amount * 0.95f * (shape[lower] - shape[upper]);
    }
}

void SyntheticFace::smile(HeadShape& shape, float amount) {
    // Corners up and outwards; head +x is the face's right.
    move(shape, {61, 146, 185, 78, 95, 191}, amount * Eigen::Vector3f(5, 7, -1));
    move(shape, {291, 375, 409, 308, 324, 415}, amount * Eigen::Vector3f(-5, 7, -1));
}

void SyntheticFace::raiseBrows(HeadShape& shape, float amount) {
    move(shape, {70, 63, 105, 66, 107, 46, 53, 52, 65, 55, 300, 293, 334, 296, 336, 276, 283, 282, 295, 285},
         amount * Eigen::Vector3f(0, 6, 0));
}

// The rightmost rotation acts first: roll, pitch, yaw, then the half turn. Pitch is negated so
// that a positive one lifts the nose.
RigidPose headPose(float yaw, float pitch, float roll, Eigen::Vector3f position) {
    RigidPose pose;
    // Looking into the camera is a half turn about y; then the head turns in its own frame.
    pose.rotation = (Eigen::AngleAxisf(std::numbers::pi_v<float>, Eigen::Vector3f::UnitY()) *
                     Eigen::AngleAxisf(yaw * kDegree, Eigen::Vector3f::UnitY()) *
                     Eigen::AngleAxisf(-pitch * kDegree, Eigen::Vector3f::UnitX()) *
                     Eigen::AngleAxisf(roll * kDegree, Eigen::Vector3f::UnitZ()))
                        .toRotationMatrix();
    pose.translation = std::move(position);
    return pose;
}

// Takes the half turn off and reads the angles, in degrees, from single entries: local(1, 2) is
// the sine of the pitch, and the other two angles come from ratios in which the pitch's cosine
// cancels. This holds for pitches between -90 and 90 degrees.
Eigen::Vector3f anglesOf(const RigidPose& pose) {
    const Eigen::Matrix3f local = Eigen::AngleAxisf(std::numbers::pi_v<float>, Eigen::Vector3f::UnitY())
                                      .toRotationMatrix()
                                      .transpose() *
                                  pose.rotation;
    // local = Ry(yaw) Rx(-pitch) Rz(roll)
    const float pitch = std::asin(std::clamp(local(1, 2), -1.0f, 1.0f));
    const float yaw = std::atan2(local(0, 2), local(2, 2));
    const float roll = std::atan2(local(1, 0), local(1, 1));
    return Eigen::Vector3f(yaw, pitch, roll) / kDegree;
}

// Points must lie in front of the camera, as x and y are divided by each point's depth. With a
// focal length of 1000 and the head at 500, a point at x 48 and depth 480 lands 100 pixels right
// of the centre with a depth of -40.
std::vector<std::array<float, 3>> project(const HeadShape& shape, const RigidPose& pose,
                                          const Camera& camera) {
    const auto pinhole = camera.pinhole();
    const float f = pinhole.focalLength;
    const float reference = pose.translation.z();
    std::vector<std::array<float, 3>> landmarks;
    for (const auto& point : shape) {
        const Eigen::Vector3f p = pose * point;
        landmarks.push_back({pinhole.centerX + f * p.x() / p.z(), pinhole.centerY - f * p.y() / p.z(),
                             (p.z() - reference) * f / reference});
    }
    return landmarks;
}

} // namespace pelmora::quorvel::testing
