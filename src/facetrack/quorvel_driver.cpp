/*
 * Turns the tracker library's handle-and-status calls into the driver's methods. The order of
 * calls matters: openQuorvelContext loads the model, openQuorvelSession needs that context plus
 * the stream's size, format and field of view, and feedFrame needs the session. After a frame is
 * processed, the per-face getters read its results by face index and convert them to the engine's
 * types. Closing goes the other way, session first and context second. The two stored handles tell
 * which of these stages the driver is in, and a null handle makes its close do nothing.
 */
#include "facetrack/quorvel_driver.h"

#include <array>
#include <cmath>
#include <cstring>

#include "facetrack/quorvel_api.h"
#include "platform/base/app_paths.h"
#include "platform/base/files.h"
#include "platform/base/log.h"

namespace pelmora::facetrack {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// The getters pass the address of the first x as a plain float array, so padding inside an element
// would shift every value after it.
static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertex arrays are handed over as floats");
static_assert(sizeof(Vector2) == 2 * sizeof(float), "landmark arrays are handed over as floats");

namespace {

QuorvelApi& api() {
    return QuorvelApi::get();
}

// The class stores its handles as void*; this and sessionOf give them back their type at each
// library call.
QuorvelContextHandle contextOf(void* handle) {
    return static_cast<QuorvelContextHandle>(handle);
}
QuorvelSessionHandle sessionOf(void* handle) {
    return static_cast<QuorvelSessionHandle>(handle);
}

std::string textAt(const char* pointer) {
    return pointer ? std::string(pointer) : std::string();
}

} // namespace

// C++ keeps the sign of the dividend in %, so 360 is added before a second %: -90 gives -90, then
// 270, and stays 270; 450 gives 90, then 450, then 90.
int wrapDegrees(int degrees) {
    return ((degrees % 360) + 360) % 360;
}

// The first three columns weigh y, u and v, and the fourth holds the constants that take out the
// 0.5 centre of u and v. With full-range BT.601, y = 1 and u = v = 0.5 give r = 1 + 0.7 - 0.7 = 1,
// and green and blue also come to 1. The zero matrix gives opaque black for whatever picture it is
// fed.
QuorvelDriver::QuorvelDriver()
    : colorConversionZero(Matrix4x4::fromColumns({0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1})),
      colorConversionBt601Limited(Matrix4x4::fromColumns({1.164f, 1.164f, 1.164f, 0}, {0, -0.392f, 2.017f, 0},
                                                         {1.596f, -0.813f, 0, 0},
                                                         {-0.798f, 0.6025f, -1.0085f, 1})),
      colorConversionBt601Full(Matrix4x4::fromColumns({1, 1, 1, 0}, {0, -0.343f, 1.765f, 0},
                                                      {1.4f, -0.711f, 0, 0}, {-0.7f, 0.527f, -0.8825f, 1})),
      colorConversionBt709(Matrix4x4::fromColumns({1, 1, 1, 0}, {0, -0.21482f, 2.12798f, 0},
                                                  {1.28033f, -0.38059f, 0, 0},
                                                  {-0.640165f, 0.297705f, -1.06399f, 1})) {}

QuorvelDriver::~QuorvelDriver() {
    // When a back end's destructor has already run this, both handles are null and the second run
    // does nothing.
    closeQuietly();
}

void QuorvelDriver::closeQuietly() noexcept {
    // Each close on its own, so that a session that fails to close still lets the context go.
    // checkStatus has written the line of a failure; the driver goes away all the same.
    try {
        closeQuorvelSession();
    } catch (const std::exception&) {
    }
    try {
        closeQuorvelContext();
    } catch (const std::exception&) {
    }
    session_ = nullptr;
    context_ = nullptr;
}

void QuorvelDriver::close() {
    closeQuorvelSession();
    closeQuorvelContext();
}

// Throws on failure, so the code after a checked call can rely on the values it filled in. The
// name of the failing call goes only to the log; the exception carries the status.
void QuorvelDriver::checkStatus(const std::string& message, int status) {
    if (status == static_cast<int>(Status::Success))
        return;
    const std::string name = statusName(status);
    log::error("Error: " + message + ": " + name);
    throw TrackerError("Quorvel Error:" + name, status);
}

void QuorvelDriver::openQuorvelContext() {
    if (context_)
        return;
    const auto path = app_paths::get().resources / kModelName;
    std::vector<std::byte> model;
    try {
        model = files::readBytes(path);
    } catch (const std::exception& error) {
        // An unreadable model ends here, before the context is opened, and context_ stays null, so
        // a later call tries again.
        throw std::runtime_error("cannot read the tracker model " + path.string() + ": " + error.what());
    }
    QuorvelContextHandle context = nullptr;
    checkStatus("OpenQuorvelContext",
                api().quorvel_open_context(reinterpret_cast<const uint8_t*>(model.data()),
                                           static_cast<int>(model.size()), &context));
    // Stored before the queries below, so that if one of them throws, closeQuorvelContext still
    // has the handle to release.
    context_ = context;

    int count = 0;
    checkStatus("GetNumBlendShapes", api().quorvel_get_num_blend_shapes(context, &count));
    numBlendShapes_ = count;
    // A negative count gives an empty list, and the loop below then does not run.
    blendShapeNames_.assign(static_cast<std::size_t>(std::max(count, 0)), std::string());
    blendShapeIndex_.clear();
    for (int i = 0; i < count; ++i) {
        const char* name = nullptr;
        api().quorvel_get_blend_shape_name(context, i, &name);
        blendShapeNames_[i] = textAt(name);
        // A null name is kept as an empty string. If a name comes twice, the list keeps both
        // entries and the map keeps the later index.
        blendShapeIndex_[blendShapeNames_[i]] = i;
    }
    checkStatus("GetFaceMeshNumVertices", api().quorvel_get_face_mesh_num_vertices(context, &count));
    numFaceMeshVertices_ = count;
    checkStatus("GetNumLandmarks", api().quorvel_get_num_landmarks(context, &count));
    numFaceLandmarks_ = count;
}

void QuorvelDriver::closeQuorvelContext() {
    if (!context_)
        return;
    void* context = context_;
    // Cleared before the call: if closing fails and throws, the handle is already forgotten and is
    // not closed a second time.
    context_ = nullptr;
    checkStatus("CloseContext", api().quorvel_close_context(contextOf(context)));
}

// Call it with a context open and no session held, since session_ is simply overwritten. The back
// end must have set the width, height, image format and field of view beforehand, because they are
// fixed here.
void QuorvelDriver::openQuorvelSession() {
    QuorvelSessionHandle session = nullptr;
    checkStatus("OpenSession", api().quorvel_open_session_2d(contextOf(context_), width_, height_,
                                                             static_cast<int>(imageFormat_),
                                                             horizontalFieldOfView_, &session));
    // Stored before the settings are applied, so a setting that is refused leaves a session that
    // closeQuorvelSession can still close.
    session_ = session;
    api().quorvel_set_world_coordinate_system(session, QUORVEL_PLUS_Z, QUORVEL_PLUS_Y, QUORVEL_MINUS_X,
                                              scaleUnit);
    checkStatus("SetMaxNumFaces", api().quorvel_set_max_num_faces(session, maxNumFaces));
    checkStatus("DetectionFps", api().quorvel_set_detection_fps(session, detectionFps));
    // On the CPU the device indices are not passed on at all.
    if (acceleratorType != AcceleratorType::Cpu) {
        checkStatus("SetAcceleratorType",
                    api().quorvel_set_accelerator_type(session, static_cast<int>(acceleratorType)));
        checkStatus(
            "SelectAcceleratorDevices",
            api().quorvel_select_accelerator_devices(
                session, static_cast<int>(acceleratorDeviceIndices.size()), acceleratorDeviceIndices.data()));
    }
    // Comes last, once the session's settings are in place.
    checkStatus("StartTracking", api().quorvel_start_tracking(session));
}

void QuorvelDriver::closeQuorvelSession() {
    if (!session_)
        return;
    void* session = session_;
    session_ = nullptr;
    checkStatus("CloseSession", api().quorvel_close_session(sessionOf(session)));
}

// Runs for each frame fed, so a change to these settings takes effect without a new session. The
// region's corner is rounded down and its size up: x = 10.6 and width = 100.2 become 10 and 101.
void QuorvelDriver::configureSessionPerFrame() {
    auto session = sessionOf(session_);
    api().quorvel_set_min_face_size(session, minFaceSize);
    api().quorvel_set_region_of_interest(
        session, static_cast<int>(std::floor(regionOfInterest.x)),
        static_cast<int>(std::floor(regionOfInterest.y)), static_cast<int>(std::ceil(regionOfInterest.width)),
        static_cast<int>(std::ceil(regionOfInterest.height)), regionOfInterestKeepCurrentFaces ? 1 : 0);
}

// Needs a session, and the back end must already have set rotation_, the flip flag and the
// timestamp for this same frame. Turn, mirroring and settings go in before the frame they apply
// to, and processing follows the feed.
void QuorvelDriver::feedFrame(const void* data, int length) {
    auto session = sessionOf(session_);
    api().quorvel_set_camera_orientation(session, rotation_);
    // Two mirrorings cancel out: a picture that arrives flipped and is wanted mirrored is passed
    // as 0, while either one alone gives 1.
    api().quorvel_set_mirror_horizontally(session, textureFlippedHorizontally_ != mirrorHorizontally ? 1 : 0);
    configureSessionPerFrame();
    api().quorvel_feed_2d_frame(session, data, length, timeStampInMicroseconds_);
    api().quorvel_process_frame(session);
}

// Without a session the answer is 0, so a loop over the faces simply does not run. The per-face
// calls below make no such test: use them only with a session and an index below this count.
int QuorvelDriver::getNumFaces() {
    if (!session_)
        return 0;
    int count = 0;
    checkStatus("GetNumFaces", api().quorvel_get_num_faces(sessionOf(session_), &count));
    return count;
}

int QuorvelDriver::getFaceId(int faceIndex) {
    int id = 0;
    checkStatus("GetFaceId", api().quorvel_get_face_id(sessionOf(session_), faceIndex, &id));
    return id;
}

// The span's length is not passed on, so it must hold at least numBlendShapes() floats.
void QuorvelDriver::getBlendShapeWeights(int faceIndex, std::span<float> weights) {
    checkStatus("GetBlendShapeWeights",
                api().quorvel_get_blend_shape_weights(sessionOf(session_), faceIndex, weights.data()));
}

RigidPose QuorvelDriver::getHeadPose(int faceIndex) {
    std::array<float, 16> matrix{};
    checkStatus("GetHeadPose", api().quorvel_get_head_pose(sessionOf(session_), faceIndex, matrix.data()));
    return getRigidPose(matrix);
}

RigidPose QuorvelDriver::getRawHeadPose(int faceIndex) {
    std::array<float, 16> matrix{};
    checkStatus("GetRawHeadPose",
                api().quorvel_get_raw_head_pose(sessionOf(session_), faceIndex, matrix.data()));
    return getRigidPose(matrix);
}

RigidPose QuorvelDriver::getEyePose(int faceIndex, int whichEye) {
    std::array<float, 16> matrix{};
    checkStatus("GetEyePose",
                api().quorvel_get_eye_pose(sessionOf(session_), faceIndex, whichEye, matrix.data()));
    return getRigidPose(matrix);
}

// The tracker fills four floats; the fourth is dropped.
Vector3 QuorvelDriver::getLookAtPoint(int faceIndex) {
    std::array<float, 4> point{};
    checkStatus("GetLookAtPoint",
                api().quorvel_get_look_at_point(sessionOf(session_), faceIndex, point.data()));
    return {point[0], point[1], point[2]};
}

// The span must not be empty, because the address passed on is that of its first element's x.
void QuorvelDriver::getFaceMeshVertices(int faceIndex, std::span<Vector3> vertices) {
    checkStatus("GetFaceMeshVertices",
                api().quorvel_get_face_mesh_vertices(sessionOf(session_), faceIndex, &vertices.data()->x));
}

void QuorvelDriver::getNeutralFaceMeshVertices(int faceIndex, std::span<Vector3> vertices) {
    checkStatus("GetNeutralFaceMeshVertices", api().quorvel_get_neutral_face_mesh_vertices(
                                                  sessionOf(session_), faceIndex, &vertices.data()->x));
}

void QuorvelDriver::getFaceLandmarks3D(int faceIndex, bool shiftToMatchWithLandmarks2D,
                                       std::span<Vector3> landmarks) {
    checkStatus("GetFaceLandmarks3D",
                api().quorvel_get_landmarks_3d(sessionOf(session_), faceIndex,
                                               shiftToMatchWithLandmarks2D ? 1 : 0, &landmarks.data()->x));
}

void QuorvelDriver::getFaceLandmarks2D(int faceIndex, std::span<Vector2> landmarks) {
    checkStatus("GetFaceLandmarks2D",
                api().quorvel_get_landmarks_2d(sessionOf(session_), faceIndex, &landmarks.data()->x));
}

// Asks the context afresh, while numFaceMeshVertices() returns the count stored at opening. Both
// this and the triangle list need a context but no session.
int QuorvelDriver::getFaceMeshNumVertices() {
    int count = 0;
    checkStatus("GetFaceMeshNumVertices",
                api().quorvel_get_face_mesh_num_vertices(contextOf(context_), &count));
    return count;
}

std::vector<int> QuorvelDriver::getFaceMeshTriangles() {
    int count = 0;
    checkStatus("GetFaceMeshNumTriangles",
                api().quorvel_get_face_mesh_num_triangles(contextOf(context_), &count));
    // Three vertex indices for each triangle: a count of 2 makes room for 6.
    std::vector<int> triangles(static_cast<std::size_t>(std::max(count, 0)) * 3);
    checkStatus("GetFaceMeshTriangles",
                api().quorvel_get_face_mesh_triangles(contextOf(context_), triangles.data()));
    return triangles;
}

void QuorvelDriver::refineCalibration(int faceIndex) {
    checkStatus("RefineCalibration",
                api().quorvel_refine_calibration(sessionOf(session_), faceIndex, nullptr, nullptr));
}

void QuorvelDriver::dropFace(int faceIndex) {
    checkStatus("DropFace", api().quorvel_drop_face(sessionOf(session_), faceIndex));
}

// A refused count returns its status with devices left empty, while a refused description throws
// through checkStatus, so a caller has to handle both.
Status QuorvelDriver::enumerateAcceleratorDevices(AcceleratorType type,
                                                  std::vector<AcceleratorDevice>& devices) {
    devices.clear();
    int count = 0;
    const int status = api().quorvel_get_num_accelerator_devices(static_cast<int>(type), &count);
    if (status != static_cast<int>(Status::Success))
        return static_cast<Status>(status);
    devices.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const char* description = nullptr;
        checkStatus("GetAcceleratorDeviceDescription", api().quorvel_get_accelerator_device_description(
                                                           static_cast<int>(type), i, &description));
        devices[i].name = textAt(description);
    }
    return Status::Success;
}

// Each run of four values is one column: values[13] lands in row 1 of column 3, as 3 * 4 + 1 = 13.
Matrix4x4 QuorvelDriver::matrixFromColMajorFloatArray(std::span<const float, 16> values) {
    Matrix4x4 matrix;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            matrix(row, column) = values[column * 4 + row];
    return matrix;
}

// Reads the matrix by columns: elements 4 to 6 are the up axis, 8 to 10 the forward axis and 12 to
// 14 the position. The first column is not read, since forward and up already settle the rotation.
// An identity matrix gives forward (0, 0, 1), up (0, 1, 0) and position (0, 0, 0).
RigidPose QuorvelDriver::getRigidPose(std::span<const float, 16> a) {
    const Vector3 forward = Vector3(a[8], a[9], a[10]).normalized();
    const Vector3 up(a[4], a[5], a[6]);
    return {{a[12], a[13], a[14]}, Quaternion::lookRotation(forward, up)};
}

} // namespace pelmora::facetrack
