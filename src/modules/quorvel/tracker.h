// The two objects behind the C interface's handles. A context is a loaded model; a session tracks
// the frames of one camera stream with it. A session keeps its context's model alive, so that the
// two may be closed in either order. Each is used from one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "modules/quorvel/canonical_face.h"
#include "modules/quorvel/face_tracker.h"
#include "modules/quorvel/head_pose.h"
#include "modules/quorvel/network/face_finder.h"

namespace pelmora::quorvel {

struct LoadedModel {
    std::vector<std::byte> bytes;
    ModelPackage package;
    CanonicalFace canonicalFace;
    HeadModel headModel;

    // Throws ModelError or CanonicalFaceError when the bytes are not a whole model file.
    static std::shared_ptr<const LoadedModel> load(std::span<const std::byte> bytes);
};

struct Context {
    std::shared_ptr<const LoadedModel> model;
};

// Where the caller wants results: which of its axes are forward, up and left, and its length unit
// in millimetres.
struct WorldCoordinates {
    Eigen::Matrix3f basis = Eigen::Matrix3f::Identity(); // columns: ours (right, up, forward) in theirs
    float scaleUnit = 1;

    Eigen::Vector3f point(const Eigen::Vector3f& ours) const { return basis * ours / scaleUnit; }
    // Head space gets the same change of axes as the world, so that a pose keeps its meaning.
    Eigen::Vector3f headPoint(const Eigen::Vector3f& ours) const { return point(ours); }
    void pose(const RigidPose& ours, float out[16]) const;
};

class Session {
public:
    Session(std::shared_ptr<const LoadedModel> model, int width, int height, PixelFormat format,
            float horizontalFieldOfView);

    FrameSettings settings;
    WorldCoordinates world;
    bool started = false;

    // False when the data is shorter than a frame of the session's size.
    bool feed(std::span<const std::byte> frame, std::uint64_t timestampMicroseconds);
    // False when no frame was fed since the last one.
    bool process();

    int faceCount() const { return static_cast<int>(faces_.size()); }
    int faceId(int index) const { return faces_[index].id; }
    FaceTracker& face(int index) { return *faces_[index].tracker; }
    void dropFace(int index);
    void loadIdentity(const Identity& identity);

private:
    struct Followed {
        int id;
        std::unique_ptr<FaceTracker> tracker;
    };

    std::shared_ptr<const LoadedModel> model_;
    FrameGeometry geometry_;
    float fieldOfView_;
    FaceFinder finder_;
    std::vector<std::byte> frame_;
    std::uint64_t timestamp_ = 0;
    bool hasFrame_ = false;
    std::vector<Followed> faces_;
    std::optional<Identity> identity_;
};

} // namespace pelmora::quorvel
