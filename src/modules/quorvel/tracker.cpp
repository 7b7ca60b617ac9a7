/*
 * Loads a model and runs one camera stream over it. A frame is first fed, which copies it, and
 * then processed: the finder gives faces with ids, and each id keeps its own tracker from frame to
 * frame, which gets the landmarks, the camera and the time. A loaded identity is kept in the
 * session and handed to present and later trackers.
 */
#include "modules/quorvel/tracker.h"

#include <algorithm>

namespace pelmora::quorvel {

std::shared_ptr<const LoadedModel> LoadedModel::load(std::span<const std::byte> bytes) {
    // The head model needs a canonical face to be built from, so it starts with an empty one and
    // is replaced below.
    auto model = std::make_shared<LoadedModel>(LoadedModel{.bytes = {bytes.begin(), bytes.end()},
                                                           .package = {},
                                                           .canonicalFace = {},
                                                           .headModel = HeadModel({})});
    // Parsed from the model's own copy, not from the caller's bytes, which may go away after the
    // call.
    model->package = ModelPackage::parse(model->bytes);
    model->canonicalFace = CanonicalFace::parse(model->package.canonicalFace);
    model->headModel = HeadModel(model->canonicalFace);
    return model;
}

void WorldCoordinates::pose(const RigidPose& ours, float out[16]) const {
    // The transpose stands in for the inverse, so the basis must be orthonormal. The unit scales
    // only the translation: with a scaleUnit of 10, 500 mm becomes 50.
    const Eigen::Matrix3f rotation = basis * ours.rotation * basis.transpose();
    const Eigen::Vector3f translation = point(ours.translation);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            out[4 * column + row] = rotation(row, column);
        }
        out[4 * column + 3] = 0;
    }
    out[12] = translation.x();
    out[13] = translation.y();
    out[14] = translation.z();
    out[15] = 1;
}

Session::Session(std::shared_ptr<const LoadedModel> model, int width, int height, PixelFormat format,
                 float horizontalFieldOfView)
    : model_(std::move(model)),
      geometry_{.width = width, .height = height, .format = format},
      fieldOfView_(horizontalFieldOfView),
      finder_(model_->package) {}

bool Session::feed(std::span<const std::byte> frame, std::uint64_t timestamp) {
    const std::size_t needed = frameByteCount(geometry_.width, geometry_.height, geometry_.format);
    if (frame.size() < needed) {
        return false;
    }
    // Bytes beyond one frame are dropped, and a frame not yet processed is replaced.
    frame_.assign(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(needed));
    timestamp_ = timestamp;
    hasFrame_ = true;
    return true;
}

bool Session::process() {
    if (!hasFrame_) {
        return false;
    }
    // Cleared before the finder runs, so a frame it fails on is not tried again; the earlier faces
    // then stay.
    hasFrame_ = false;
    if (!finder_.process(frame_, timestamp_, geometry_, settings)) {
        return false;
    }
    const auto found = finder_.faces();
    const auto camera = PinholeCamera::fromFieldOfView(fieldOfView_, geometry_.width, finder_.uprightWidth(),
                                                       finder_.uprightHeight());
    std::vector<Followed> next;
    for (const auto& face : found) {
        auto known = std::ranges::find(faces_, face.id, &Followed::id);
        if (known != faces_.end()) {
            // Moving the tracker keeps what it has learned about this face.
            next.push_back(std::move(*known));
        } else {
            next.push_back({face.id, std::make_unique<FaceTracker>(model_->headModel)});
            if (identity_) {
                next.back().tracker->setIdentity(*identity_);
            }
        }
        next.back().tracker->update(face.landmarks, camera, timestamp_);
    }
    // Trackers whose id was not found again are destroyed here. The new list follows the finder's
    // order.
    faces_ = std::move(next);
    return true;
}

void Session::dropFace(int index) {
    // The same index goes to both lists, so they must still be in step; it must be below
    // faceCount().
    finder_.dropFace(index);
    faces_.erase(faces_.begin() + index);
}

void Session::loadIdentity(const Identity& identity) {
    identity_ = identity;
    for (auto& face : faces_) {
        face.tracker->setIdentity(identity);
    }
}

} // namespace pelmora::quorvel
