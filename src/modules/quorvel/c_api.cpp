// The C interface over contexts and sessions. Every entry point checks its handle against the live
// ones and catches every exception, so that nothing but a status crosses into the caller.
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include "modules/quorvel/face_mesh/face_mesh.h"
#include "modules/quorvel/quorvel.h"
#include "modules/quorvel/tracker.h"

// What the caller's context handle points to. Callers hold only the address, which is looked up
// among the live handles before it is read.
struct QuorvelContext {
    pelmora::quorvel::Context context;
};

// The accelerator type is kept here, beside the session, because only the accelerator calls use
// it; the tracking session is not told of it.
struct QuorvelSession {
    std::unique_ptr<pelmora::quorvel::Session> session;
    int acceleratorType = QUORVEL_ACCELERATOR_CPU;
};

namespace {

using namespace pelmora::quorvel;

// Keeps the addresses of open contexts and sessions. A handle is compared by address and not read,
// so a closed one can be looked up without touching freed memory. The lock covers the lookup
// alone, so a handle must not be closed while another thread is still using it.
class LiveHandles {
public:
    void add(const void* handle) {
        const std::scoped_lock lock(mutex_);
        handles_.insert(handle);
    }
    // Tells whether this call took the handle out, so of two closes of the same handle only one
    // goes on to delete.
    bool remove(const void* handle) {
        const std::scoped_lock lock(mutex_);
        return handles_.erase(handle) > 0;
    }
    bool contains(const void* handle) {
        const std::scoped_lock lock(mutex_);
        return handles_.contains(handle);
    }

private:
    std::mutex mutex_;
    std::set<const void*> handles_;
};

// One registry for the whole process, built at first use.
LiveHandles& liveHandles() {
    static LiveHandles handles;
    return handles;
}

// Runs a body that returns a status and turns exceptions into statuses, since they must not pass
// through C callers. Faults in the model or the canonical face are told apart; everything else,
// running out of memory included, becomes the unknown error.
template <typename Body>
int guarded(Body body) {
    try {
        return body();
    } catch (const ModelError&) {
        return QUORVEL_INVALID_MODEL_DATA;
    } catch (const CanonicalFaceError&) {
        return QUORVEL_INVALID_MODEL_DATA;
    } catch (const std::bad_alloc&) {
        return QUORVEL_UNKNOWN_ERROR;
    } catch (...) {
        return QUORVEL_UNKNOWN_ERROR;
    }
}

// The handle is checked before guarded runs, so the body can rely on a live context. A bad handle
// is reported as an invalid parameter here, where withSession has a status of its own.
template <typename Body>
int withContext(QuorvelContextHandle handle, Body body) {
    if (!handle || !liveHandles().contains(handle)) {
        return QUORVEL_INVALID_PARAMETER;
    }
    return guarded([&] { return body(handle->context); });
}

// Like withContext, but the body receives the whole handle struct, because some calls need the
// accelerator type as well as the session.
template <typename Body>
int withSession(QuorvelSessionHandle handle, Body body) {
    if (!handle || !liveHandles().contains(handle)) {
        return QUORVEL_INVALID_SESSION;
    }
    return guarded([&] { return body(*handle); });
}

// For the per-face getters: a live session, a face of the last frame, and somewhere to write.
template <typename Out, typename Body>
int withFace(QuorvelSessionHandle handle, int faceIndex, Out* out, Body body) {
    return withSession(handle, [&](QuorvelSession& s) {
        // The session has been checked by now, so a dead session is reported ahead of a bad index
        // or a null output.
        if (!out || faceIndex < 0 || faceIndex >= s.session->faceCount()) {
            return QUORVEL_INVALID_PARAMETER;
        }
        // The body returns nothing: once the checks pass, only an exception can turn the result
        // into a failure.
        body(*s.session, s.session->face(faceIndex));
        return QUORVEL_SUCCESS;
    });
}

// Known does not mean usable: choosing any type but the CPU is still answered as unsupported.
bool isKnownAccelerator(int type) {
    return type == QUORVEL_ACCELERATOR_CPU || type == QUORVEL_ACCELERATOR_ONNX_RUNTIME ||
           type == QUORVEL_ACCELERATOR_TENSOR_FLOW_1;
}

// Axis numbers run in pairs, plus before minus, so half the number picks the component and an odd
// number means minus: 3 gives (0, -1, 0). Numbers outside the enumeration give no vector.
std::optional<Eigen::Vector3f> axisVector(int axis) {
    if (axis < QUORVEL_PLUS_X || axis > QUORVEL_MINUS_Z) {
        return std::nullopt;
    }
    Eigen::Vector3f v = Eigen::Vector3f::Zero();
    v[axis / 2] = axis % 2 == 0 ? 1.0f : -1.0f;
    return v;
}

// Each vertex is a weighted sum of three landmarks, as its binding says. The output needs room for
// three floats for each vertex.
void writeMesh(const WorldCoordinates& world, std::span<const Eigen::Vector3f> landmarks, float* out) {
    const auto bindings = faceMeshBindings();
    for (std::size_t v = 0; v < bindings.size(); ++v) {
        const auto& [indices, weights] = bindings[v];
        const Eigen::Vector3f point = weights[0] * landmarks[indices[0]] +
                                      weights[1] * landmarks[indices[1]] + weights[2] * landmarks[indices[2]];
        // Blending is done in head space, and the finished point is then converted once to the
        // caller's axes and units.
        const Eigen::Vector3f placed = world.headPoint(point);
        std::memcpy(out + 3 * v, placed.data(), 3 * sizeof(float));
    }
}

// At four bytes a pixel, a frame of this size on both sides takes 2^30 bytes, which still fits the
// int that carries the data length.
constexpr int kLargestFrameSide = 16384;
// A larger request is refused rather than lowered to this.
constexpr int kMostFaces = 32;

} // namespace

extern "C" {

// The output is set to null before any work, so a failed open does not leave an old handle in the
// caller's variable.
int quorvel_open_context(const uint8_t* model, int modelSize, QuorvelContextHandle* context) {
    if (!model || modelSize <= 0 || !context) {
        return QUORVEL_INVALID_PARAMETER;
    }
    *context = nullptr;
    return guarded([&] {
        auto loaded = LoadedModel::load(
            {reinterpret_cast<const std::byte*>(model), static_cast<std::size_t>(modelSize)});
        // Building a finder once checks that both networks can be run.
        FaceFinder check(loaded->package);
        auto handle = std::make_unique<QuorvelContext>(QuorvelContext{Context{std::move(loaded)}});
        // Registered while the unique_ptr still owns the object: if the insertion throws, the
        // context is freed and the caller gets no handle.
        liveHandles().add(handle.get());
        *context = handle.release();
        return QUORVEL_SUCCESS;
    });
}

// The handle leaves the registry before the object is deleted, so a second close gets an error
// instead of a double delete.
int quorvel_close_context(QuorvelContextHandle context) {
    if (!context || !liveHandles().remove(context)) {
        return QUORVEL_INVALID_PARAMETER;
    }
    delete context;
    return QUORVEL_SUCCESS;
}

int quorvel_get_num_blend_shapes(QuorvelContextHandle context, int* count) {
    return withContext(context, [&](Context&) {
        if (!count) {
            return QUORVEL_INVALID_PARAMETER;
        }
        *count = kBlendShapeCount;
        return QUORVEL_SUCCESS;
    });
}

// The names are views of string literals, so the pointer is null-terminated, lasts as long as the
// program and must not be freed.
int quorvel_get_blend_shape_name(QuorvelContextHandle context, int index, const char** name) {
    return withContext(context, [&](Context&) {
        if (!name || index < 0 || index >= kBlendShapeCount) {
            return QUORVEL_INVALID_PARAMETER;
        }
        *name = kBlendShapeNames[index].data();
        return QUORVEL_SUCCESS;
    });
}

int quorvel_get_face_mesh_num_vertices(QuorvelContextHandle context, int* count) {
    return withContext(context, [&](Context&) {
        if (!count) {
            return QUORVEL_INVALID_PARAMETER;
        }
        *count = kFaceMeshVertexCount;
        return QUORVEL_SUCCESS;
    });
}

int quorvel_get_face_mesh_num_triangles(QuorvelContextHandle context, int* count) {
    return withContext(context, [&](Context&) {
        if (!count) {
            return QUORVEL_INVALID_PARAMETER;
        }
        *count = kFaceMeshTriangleCount;
        return QUORVEL_SUCCESS;
    });
}

// Copies the whole index table. No buffer size is passed, so the caller must size the array from
// the triangle count first.
int quorvel_get_face_mesh_triangles(QuorvelContextHandle context, int* triangles) {
    return withContext(context, [&](Context&) {
        if (!triangles) {
            return QUORVEL_INVALID_PARAMETER;
        }
        const auto table = faceMeshTriangles();
        std::memcpy(triangles, table.data(), table.size_bytes());
        return QUORVEL_SUCCESS;
    });
}

int quorvel_get_num_landmarks(QuorvelContextHandle context, int* count) {
    return withContext(context, [&](Context&) {
        if (!count) {
            return QUORVEL_INVALID_PARAMETER;
        }
        *count = kLandmarkCount;
        return QUORVEL_SUCCESS;
    });
}

// The size, pixel format and field of view are given at opening, and no later call here changes
// them.
int quorvel_open_session_2d(QuorvelContextHandle context, int width, int height, int imageFormat,
                            float horizontalFieldOfView, QuorvelSessionHandle* session) {
    return withContext(context, [&](Context& c) {
        if (!session) {
            return QUORVEL_INVALID_PARAMETER;
        }
        *session = nullptr;
        // The field of view is tested as not inside the range, so NaN is refused too. The cast to
        // PixelFormat below relies on the format check made here.
        if (width <= 0 || height <= 0 || width > kLargestFrameSide || height > kLargestFrameSide ||
            !isKnownPixelFormat(imageFormat) || !(horizontalFieldOfView > 0 && horizontalFieldOfView < 180)) {
            return QUORVEL_INVALID_PARAMETER;
        }
        auto handle = std::make_unique<QuorvelSession>();
        handle->session = std::make_unique<Session>(
            c.model, width, height, static_cast<PixelFormat>(imageFormat), horizontalFieldOfView);
        // Comes after the Session constructor, so a session that failed to build is never
        // registered, and before release, so a failed insertion frees it.
        liveHandles().add(handle.get());
        *session = handle.release();
        return QUORVEL_SUCCESS;
    });
}

// As with contexts, the registry entry goes first, so closing twice is reported and not repeated.
int quorvel_close_session(QuorvelSessionHandle session) {
    if (!session || !liveHandles().remove(session)) {
        return QUORVEL_INVALID_SESSION;
    }
    delete session;
    return QUORVEL_SUCCESS;
}

// Brings any angle into 0 to 359: -90 becomes 270 and 450 becomes 90. Angles that are not quarter
// turns are stored as they are.
int quorvel_set_camera_orientation(QuorvelSessionHandle session, int orientation) {
    return withSession(session, [&](QuorvelSession& s) {
        s.session->settings.orientation = ((orientation % 360) + 360) % 360;
        return QUORVEL_SUCCESS;
    });
}

int quorvel_set_mirror_horizontally(QuorvelSessionHandle session, int mirror) {
    return withSession(session, [&](QuorvelSession& s) {
        s.session->settings.mirrored = mirror != 0;
        return QUORVEL_SUCCESS;
    });
}

int quorvel_set_min_face_size(QuorvelSessionHandle session, int minFaceSize) {
    return withSession(session, [&](QuorvelSession& s) {
        if (minFaceSize < 0) {
            return QUORVEL_INVALID_PARAMETER;
        }
        s.session->settings.minFaceSize = minFaceSize;
        return QUORVEL_SUCCESS;
    });
}

// Only NaN is refused; zero, negative and infinite rates are stored as given.
int quorvel_set_detection_fps(QuorvelSessionHandle session, float detectionFps) {
    return withSession(session, [&](QuorvelSession& s) {
        if (std::isnan(detectionFps)) {
            return QUORVEL_INVALID_PARAMETER;
        }
        s.session->settings.detectionFps = detectionFps;
        return QUORVEL_SUCCESS;
    });
}

// Only the corner is checked here. Width and height go to the session unchanged, and any non-zero
// flag keeps faces outside the region.
int quorvel_set_region_of_interest(QuorvelSessionHandle session, int left, int top, int width, int height,
                                   int retainCurrentFaces) {
    return withSession(session, [&](QuorvelSession& s) {
        if (left < 0 || top < 0) {
            return QUORVEL_INVALID_PARAMETER;
        }
        s.session->settings.region = {.left = left, .top = top, .width = width, .height = height};
        s.session->settings.keepFacesOutsideRegion = retainCurrentFaces != 0;
        return QUORVEL_SUCCESS;
    });
}

// Accepts 0 to 32: 0 is stored as 1, while -1 and 33 are refused and leave the old setting in
// place.
int quorvel_set_max_num_faces(QuorvelSessionHandle session, int maxNumFaces) {
    return withSession(session, [&](QuorvelSession& s) {
        if (maxNumFaces < 0 || maxNumFaces > kMostFaces) {
            return QUORVEL_INVALID_PARAMETER;
        }
        // The driver's default of 0 asks for no more than the usual one face.
        s.session->settings.maxFaces = std::max(maxNumFaces, 1);
        return QUORVEL_SUCCESS;
    });
}

int quorvel_set_num_background_threads(QuorvelSessionHandle session, int threadCount) {
    // Tracking runs on the caller's thread; the count is checked and otherwise has no effect.
    return withSession(session, [&](QuorvelSession&) {
        return threadCount < 0 ? QUORVEL_INVALID_PARAMETER : QUORVEL_SUCCESS;
    });
}

// Needs no context or session. A known type reports 0 devices, while an unknown one is an error
// and leaves the count unwritten.
int quorvel_get_num_accelerator_devices(int acceleratorType, int* count) {
    if (!count || !isKnownAccelerator(acceleratorType)) {
        return QUORVEL_INVALID_PARAMETER;
    }
    *count = 0;
    return QUORVEL_SUCCESS;
}

int quorvel_get_accelerator_device_description(int acceleratorType, int, const char** description) {
    if (!description || !isKnownAccelerator(acceleratorType)) {
        return QUORVEL_INVALID_PARAMETER;
    }
    // There are no devices, so no index is valid.
    return QUORVEL_INVALID_PARAMETER;
}

// The type is stored even when the answer is unsupported, and device selection then refuses until
// the CPU is set again.
int quorvel_set_accelerator_type(QuorvelSessionHandle session, int acceleratorType) {
    return withSession(session, [&](QuorvelSession& s) {
        if (!isKnownAccelerator(acceleratorType)) {
            return QUORVEL_INVALID_PARAMETER;
        }
        s.acceleratorType = acceleratorType;
        return acceleratorType == QUORVEL_ACCELERATOR_CPU ? QUORVEL_SUCCESS
                                                          : QUORVEL_UNSUPPORTED_ACCELERATOR_TYPE;
    });
}

int quorvel_select_accelerator_devices(QuorvelSessionHandle session, int deviceCount,
                                       const int* deviceIndices) {
    return withSession(session, [&](QuorvelSession& s) {
        if (s.acceleratorType != QUORVEL_ACCELERATOR_CPU) {
            return QUORVEL_UNSUPPORTED_ACCELERATOR_TYPE;
        }
        // A null array is accepted as long as the count is 0.
        if (deviceCount < 0 || (deviceCount > 0 && !deviceIndices)) {
            return QUORVEL_INVALID_PARAMETER;
        }
        // The CPU has no devices to choose among.
        return deviceCount == 0 ? QUORVEL_SUCCESS : QUORVEL_INVALID_PARAMETER;
    });
}

// Feeding and processing are refused until this has been called. Calling it again changes nothing.
int quorvel_start_tracking(QuorvelSessionHandle session) {
    return withSession(session, [&](QuorvelSession& s) {
        s.session->started = true;
        return QUORVEL_SUCCESS;
    });
}

// Takes the three directions as signed axes and builds the basis that poses and points are
// converted with. The session keeps its old basis and scale when any argument is refused.
int quorvel_set_world_coordinate_system(QuorvelSessionHandle session, int forward, int top, int left,
                                        float scaleUnit) {
    return withSession(session, [&](QuorvelSession& s) {
        const auto f = axisVector(forward), t = axisVector(top), l = axisVector(left);
        // Halving drops the sign, so plus and minus X count as the same line; the three directions
        // must lie on three different lines. The scale test is written so that NaN fails as well,
        // and infinity is refused separately.
        if (!f || !t || !l || forward / 2 == top / 2 || forward / 2 == left / 2 || top / 2 == left / 2 ||
            !(scaleUnit > 0) || !std::isfinite(scaleUnit)) {
            return QUORVEL_INVALID_PARAMETER;
        }
        // The first column points right, so left is negated: left -X, top +Y and forward +Z give
        // the identity. Handedness is not checked, so left +X with the same two gives a mirrored
        // basis.
        s.session->world.basis.col(0) = -*l;
        s.session->world.basis.col(1) = *t;
        s.session->world.basis.col(2) = *f;
        s.session->world.scaleUnit = scaleUnit;
        return QUORVEL_SUCCESS;
    });
}

// The started check comes first, so a session that has not been started reports that even when the
// data is bad too.
int quorvel_feed_2d_frame(QuorvelSessionHandle session, const void* data, int dataLength,
                          uint64_t timestampMicroseconds) {
    return withSession(session, [&](QuorvelSession& s) {
        if (!s.session->started) {
            return QUORVEL_TRACKER_NOT_STARTED;
        }
        if (!data || dataLength <= 0) {
            return QUORVEL_INVALID_PARAMETER;
        }
        // A view of the caller's buffer; no copy is made at this point.
        const std::span bytes(static_cast<const std::byte*>(data), static_cast<std::size_t>(dataLength));
        return s.session->feed(bytes, timestampMicroseconds) ? QUORVEL_SUCCESS : QUORVEL_INVALID_FRAME_DATA;
    });
}

// Works on what was fed before. The face count and the per-face getters then describe the outcome,
// so read them after this call.
int quorvel_process_frame(QuorvelSessionHandle session) {
    return withSession(session, [&](QuorvelSession& s) {
        if (!s.session->started) {
            return QUORVEL_TRACKER_NOT_STARTED;
        }
        return s.session->process() ? QUORVEL_SUCCESS : QUORVEL_INVALID_FRAME_DATA;
    });
}

// Valid face indices run from 0 to one less than this count.
int quorvel_get_num_faces(QuorvelSessionHandle session, int* count) {
    return withSession(session, [&](QuorvelSession& s) {
        if (!count) {
            return QUORVEL_INVALID_PARAMETER;
        }
        *count = s.session->faceCount();
        return QUORVEL_SUCCESS;
    });
}

// Turns a position in the current list of faces into the session's id for that face.
int quorvel_get_face_id(QuorvelSessionHandle session, int faceIndex, int* faceId) {
    return withFace(session, faceIndex, faceId,
                    [&](Session& s, FaceTracker&) { *faceId = s.faceId(faceIndex); });
}

// Writes 49 floats in the order of kBlendShapeNames, so JawOpen is at index 7.
int quorvel_get_blend_shape_weights(QuorvelSessionHandle session, int faceIndex, float* weights) {
    return withFace(session, faceIndex, weights, [&](Session&, FaceTracker& face) {
        std::memcpy(weights, face.blendShapes().data(), sizeof(float) * kBlendShapeCount);
    });
}

// The world settings are applied on reading, so a change of coordinate system shows in the next
// call without a new frame.
int quorvel_get_head_pose(QuorvelSessionHandle session, int faceIndex, float* pose16) {
    return withFace(session, faceIndex, pose16,
                    [&](Session& s, FaceTracker& face) { s.world.pose(face.headPose(), pose16); });
}

// Differs from the head pose call only in reading the tracker's raw pose; axes and scale are
// treated alike.
int quorvel_get_raw_head_pose(QuorvelSessionHandle session, int faceIndex, float* pose16) {
    return withFace(session, faceIndex, pose16,
                    [&](Session& s, FaceTracker& face) { s.world.pose(face.rawHeadPose(), pose16); });
}

// A bad eye number still goes through withSession, so a dead session is reported as such and not
// as a bad parameter.
int quorvel_get_eye_pose(QuorvelSessionHandle session, int faceIndex, int whichEye, float* pose16) {
    if (whichEye != 0 && whichEye != 1) {
        return withSession(session, [](QuorvelSession&) { return QUORVEL_INVALID_PARAMETER; });
    }
    return withFace(session, faceIndex, pose16,
                    [&](Session& s, FaceTracker& face) { s.world.pose(face.eyePose(whichEye), pose16); });
}

int quorvel_get_look_at_point(QuorvelSessionHandle session, int faceIndex, float* point4) {
    return withFace(session, faceIndex, point4, [&](Session& s, FaceTracker& face) {
        const Eigen::Vector3f point = s.world.point(face.lookAtPoint());
        point4[0] = point.x();
        point4[1] = point.y();
        point4[2] = point.z();
        // The fourth component makes this a homogeneous point, so that a 4x4 matrix moves it as
        // well as turning it.
        point4[3] = 1;
    });
}

// The flag is the one that the 3D landmark call exposes as shiftToMatchLandmarks2D; for the mesh
// it is always on.
int quorvel_get_face_mesh_vertices(QuorvelSessionHandle session, int faceIndex, float* vertices) {
    return withFace(session, faceIndex, vertices, [&](Session& s, FaceTracker& face) {
        writeMesh(s.world, face.headLandmarks(true), vertices);
    });
}

// Uses the same bindings as the moving mesh, so vertex numbers and triangles agree between the
// two.
int quorvel_get_neutral_face_mesh_vertices(QuorvelSessionHandle session, int faceIndex, float* vertices) {
    return withFace(session, faceIndex, vertices, [&](Session& s, FaceTracker& face) {
        writeMesh(s.world, face.neutralLandmarks(), vertices);
    });
}

// Writes x and y in turn, so point i lies at 2i and 2i + 1.
int quorvel_get_landmarks_2d(QuorvelSessionHandle session, int faceIndex, float* landmarks) {
    return withFace(session, faceIndex, landmarks, [&](Session&, FaceTracker& face) {
        const auto points = face.pictureLandmarks();
        for (std::size_t i = 0; i < points.size(); ++i) {
            landmarks[2 * i] = points[i][0];
            landmarks[2 * i + 1] = points[i][1];
        }
    });
}

// Writes three floats a point in the caller's axes and units. Unlike the mesh call, it leaves the
// shift to the caller.
int quorvel_get_landmarks_3d(QuorvelSessionHandle session, int faceIndex, int shiftToMatchLandmarks2D,
                             float* landmarks) {
    return withFace(session, faceIndex, landmarks, [&](Session& s, FaceTracker& face) {
        const auto points = face.headLandmarks(shiftToMatchLandmarks2D != 0);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Eigen::Vector3f placed = s.world.headPoint(points[i]);
            std::memcpy(landmarks + 3 * i, placed.data(), 3 * sizeof(float));
        }
    });
}

int quorvel_refine_calibration(QuorvelSessionHandle session, int faceIndex, QuorvelRefineCallback callback,
                               void* argument) {
    const int status = withSession(session, [&](QuorvelSession& s) {
        if (faceIndex < 0 || faceIndex >= s.session->faceCount()) {
            return QUORVEL_INVALID_PARAMETER;
        }
        s.session->face(faceIndex).refineCalibration();
        return QUORVEL_SUCCESS;
    });
    // Runs on the caller's thread before this function returns, and for failures too, even for a
    // dead session. It gets the same status that is returned. The call stands outside withSession,
    // so exceptions from the callback are not turned into a status.
    if (callback) {
        callback(faceIndex, argument, status);
    }
    return status;
}

// Meant to be called twice: first with null data to learn the length, then with a buffer of that
// size. length carries the room available on the way in and the size needed on the way out.
int quorvel_save_identity(QuorvelSessionHandle session, int faceIndex, uint8_t* data, uint32_t* length) {
    return withSession(session, [&](QuorvelSession& s) {
        if (!length || faceIndex < 0 || faceIndex >= s.session->faceCount()) {
            return QUORVEL_INVALID_PARAMETER;
        }
        const auto bytes = s.session->face(faceIndex).identity().serialize();
        // A buffer that is too small gets nothing, not a part: with room for 60 bytes and 100
        // needed, length becomes 100 and the call fails.
        const bool fits = data && *length >= bytes.size();
        if (fits) {
            std::memcpy(data, bytes.data(), bytes.size());
        }
        *length = static_cast<uint32_t>(bytes.size());
        return fits || !data ? QUORVEL_SUCCESS : QUORVEL_INVALID_PARAMETER;
    });
}

int quorvel_load_identity(QuorvelSessionHandle session, const uint8_t* data) {
    return withSession(session, [&](QuorvelSession& s) {
        if (!data) {
            return QUORVEL_INVALID_PARAMETER;
        }
        const auto* bytes = reinterpret_cast<const std::byte*>(data);
        // No length comes with the data, so the size is read from the saved bytes themselves and
        // the caller must pass a complete save. A size of 0 counts as invalid save data.
        const std::size_t size = Identity::serializedSizeAt(bytes);
        const auto identity = size > 0 ? Identity::deserialize(bytes, size) : std::nullopt;
        if (!identity) {
            return QUORVEL_INVALID_SAVE_DATA;
        }
        // Reached only with a fully decoded identity, so a bad save leaves the session as it was.
        s.session->loadIdentity(*identity);
        return QUORVEL_SUCCESS;
    });
}

// Takes a position in the list, not a face id; a caller that follows ids has to find the matching
// index first.
int quorvel_drop_face(QuorvelSessionHandle session, int faceIndex) {
    return withSession(session, [&](QuorvelSession& s) {
        if (faceIndex < 0 || faceIndex >= s.session->faceCount()) {
            return QUORVEL_INVALID_PARAMETER;
        }
        s.session->dropFace(faceIndex);
        return QUORVEL_SUCCESS;
    });
}

} // extern "C"
