/*
 * Stands in for the tracker module with plain functions that read and write one shared
 * ScriptedTracker. ScopedScriptedTracker creates that script, installs resolve as the module's
 * symbol lookup and points the resources folder at a temporary one. From then on an entry point
 * found by name records its call through called, fills its outputs from the script and returns the
 * scripted status. Nothing here checks that a script exists, so entry points and script() may be
 * used only while the scope object lives.
 */
#include "scripted_tracker.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "modules/quorvel/blend_shapes.h"
#include "modules/quorvel/quorvel.h"

namespace pelmora::facetrack::testing {

namespace {

// Owned by ScopedScriptedTracker, which creates it in its constructor and deletes it in its
// destructor. It is null at other times. There is only one, so two scope objects must not be alive
// together.
ScriptedTracker* current = nullptr;

// Only the addresses of these two objects matter. They give the caller non-null handles that
// differ from each other, and no entry point reads through them.
struct Handle {};
Handle contextHandle;
Handle sessionHandle;

// Each entry point goes through here with its full exported name, the same key a test uses in
// statuses, calls and callOrder. The call is recorded before the status is looked up, so failing
// calls are counted too. A name without a scripted status succeeds.
int called(const char* name) {
    auto& s = *current;
    ++s.calls[name];
    s.callOrder.emplace_back(name);
    const auto found = s.statuses.find(name);
    return found == s.statuses.end() ? QUORVEL_SUCCESS : found->second;
}

// Gives null for an index outside the scripted list, so the getters can be called with any index.
ScriptedFace* face(int index) {
    auto& faces = current->faces;
    return index >= 0 && index < static_cast<int>(faces.size()) ? &faces[index] : nullptr;
}

extern "C" {
// A scripted failure also yields a null handle, so the caller cannot go on with a context that did
// not open.
int open_context(const uint8_t*, int, QuorvelContextHandle* context) {
    const int status = called("quorvel_open_context");
    *context = status == 0 ? reinterpret_cast<QuorvelContextHandle>(&contextHandle) : nullptr;
    return status;
}
int close_context(QuorvelContextHandle) {
    return called("quorvel_close_context");
}
int get_num_blend_shapes(QuorvelContextHandle, int* count) {
    *count = static_cast<int>(current->blendShapeNames.size());
    return called("quorvel_get_num_blend_shapes");
}
// The pointer refers to the string inside the script, so it is good only until a test changes
// blendShapeNames. An index past the end throws from at().
int get_blend_shape_name(QuorvelContextHandle, int index, const char** name) {
    *name = current->blendShapeNames.at(index).c_str();
    return called("quorvel_get_blend_shape_name");
}
int get_face_mesh_num_vertices(QuorvelContextHandle, int* count) {
    *count = current->meshVertices;
    return called("quorvel_get_face_mesh_num_vertices");
}
int get_num_landmarks(QuorvelContextHandle, int* count) {
    *count = current->landmarks;
    return called("quorvel_get_num_landmarks");
}
int open_session_2d(QuorvelContextHandle, int width, int height, int format, float fov,
                    QuorvelSessionHandle* session) {
    const int status = called("quorvel_open_session_2d");
    // Counts every attempt, failed ones included, and closing does not lower it. It is a running
    // total, not the number of sessions open now.
    ++current->openSessions;
    current->lastOpenSession = {width, height, format};
    current->lastOpenSessionFieldOfView = fov;
    *session = status == 0 ? reinterpret_cast<QuorvelSessionHandle>(&sessionHandle) : nullptr;
    return status;
}
int close_session(QuorvelSessionHandle) {
    return called("quorvel_close_session");
}
int set_camera_orientation(QuorvelSessionHandle, int orientation) {
    current->lastOrientation = orientation;
    return called("quorvel_set_camera_orientation");
}
int set_mirror_horizontally(QuorvelSessionHandle, int mirror) {
    current->lastMirror = mirror;
    return called("quorvel_set_mirror_horizontally");
}
int set_min_face_size(QuorvelSessionHandle, int) {
    return called("quorvel_set_min_face_size");
}
int set_detection_fps(QuorvelSessionHandle, float) {
    return called("quorvel_set_detection_fps");
}
// Keeps the last values in the order left, top, width, height, retain. The vector stays empty
// until the first call, which lets a test tell that no region was ever set.
int set_region_of_interest(QuorvelSessionHandle, int left, int top, int width, int height, int retain) {
    current->lastRegionOfInterest = {left, top, width, height, retain};
    return called("quorvel_set_region_of_interest");
}
int set_max_num_faces(QuorvelSessionHandle, int) {
    return called("quorvel_set_max_num_faces");
}
// A type that is missing from acceleratorCounts has 0 devices but still reports success, so having
// no accelerator is not an error unless a status says so.
int get_num_accelerator_devices(int type, int* count) {
    const auto found = current->acceleratorCounts.find(type);
    *count = found == current->acceleratorCounts.end() ? 0 : found->second;
    return called("quorvel_get_num_accelerator_devices");
}
int get_accelerator_device_description(int, int, const char** description) {
    *description = "Scripted accelerator";
    return called("quorvel_get_accelerator_device_description");
}
int set_accelerator_type(QuorvelSessionHandle, int type) {
    current->lastAcceleratorType = type;
    return called("quorvel_set_accelerator_type");
}
int select_accelerator_devices(QuorvelSessionHandle, int, const int*) {
    return called("quorvel_select_accelerator_devices");
}
int start_tracking(QuorvelSessionHandle) {
    return called("quorvel_start_tracking");
}
int set_world_coordinate_system(QuorvelSessionHandle, int, int, int, float) {
    return called("quorvel_set_world_coordinate_system");
}
int feed_2d_frame(QuorvelSessionHandle, const void*, int length, uint64_t) {
    // Counted before the status is known, so a frame the script rejects is still a fed frame.
    ++current->fedFrames;
    current->lastFedLength = length;
    return called("quorvel_feed_2d_frame");
}
int process_frame(QuorvelSessionHandle) {
    return called("quorvel_process_frame");
}
int get_num_faces(QuorvelSessionHandle, int* count) {
    *count = static_cast<int>(current->faces.size());
    return called("quorvel_get_num_faces");
}
// An index without a face gives an id of -1, while the returned status still comes from the script
// alone.
int get_face_id(QuorvelSessionHandle, int index, int* id) {
    *id = face(index) ? face(index)->id : -1;
    return called("quorvel_get_face_id");
}
int get_blend_shape_weights(QuorvelSessionHandle, int index, float* weights) {
    // The call is recorded before the face is looked at, so the count covers all faces. With
    // failingWeightsFace at -1 a scripted status applies to every face; with it at 1, face 0 gets
    // success and only face 1 gets the status.
    const int status = called("quorvel_get_blend_shape_weights");
    if (current->failingWeightsFace >= 0 && index != current->failingWeightsFace)
        return QUORVEL_SUCCESS;
    if (auto* f = face(index))
        std::copy(f->weights.begin(), f->weights.end(), weights);
    return status;
}
// Copies 16 floats, laid out as poseMatrix builds them. For an index without a face the caller's
// buffer is left as it was. The raw head pose, eye pose and look-at getters below work the same
// way.
int get_head_pose(QuorvelSessionHandle, int index, float* pose) {
    if (auto* f = face(index))
        std::memcpy(pose, f->headPose.data(), sizeof(float) * 16);
    return called("quorvel_get_head_pose");
}
int get_raw_head_pose(QuorvelSessionHandle, int index, float* pose) {
    if (auto* f = face(index))
        std::memcpy(pose, f->rawHeadPose.data(), sizeof(float) * 16);
    return called("quorvel_get_raw_head_pose");
}
// eye is 0 or 1; at() throws for anything else.
int get_eye_pose(QuorvelSessionHandle, int index, int eye, float* pose) {
    if (auto* f = face(index))
        std::memcpy(pose, f->eyePoses.at(eye).data(), sizeof(float) * 16);
    return called("quorvel_get_eye_pose");
}
int get_look_at_point(QuorvelSessionHandle, int index, float* point) {
    if (auto* f = face(index))
        std::memcpy(point, f->lookAt.data(), sizeof(float) * 4);
    return called("quorvel_get_look_at_point");
}
// Writes 0, 1, 2 and so on, so a test can tell where each value ended up: point i is (3i, 3i+1,
// 3i+2), and four vertices fill 0 to 11. The buffer must hold count * 3 floats. This is a helper
// for the three getters that follow, with the name to record passed in, and it is not in the
// lookup table.
int fill_vertices(const char* name, int count, float* values) {
    for (int i = 0; i < count * 3; ++i)
        values[i] = static_cast<float>(i);
    return called(name);
}
int get_face_mesh_vertices(QuorvelSessionHandle, int, float* vertices) {
    return fill_vertices("quorvel_get_face_mesh_vertices", current->meshVertices, vertices);
}
int get_neutral_face_mesh_vertices(QuorvelSessionHandle, int, float* vertices) {
    return fill_vertices("quorvel_get_neutral_face_mesh_vertices", current->meshVertices, vertices);
}
int get_landmarks_3d(QuorvelSessionHandle, int, int, float* landmarks) {
    return fill_vertices("quorvel_get_landmarks_3d", current->landmarks, landmarks);
}
// Two values per landmark instead of three, so landmark 1 is (2, 3).
int get_landmarks_2d(QuorvelSessionHandle, int, float* landmarks) {
    for (int i = 0; i < current->landmarks * 2; ++i)
        landmarks[i] = static_cast<float>(i);
    return called("quorvel_get_landmarks_2d");
}
// The callback is never called; only the recorded call and the status come back.
int refine_calibration(QuorvelSessionHandle, int, QuorvelRefineCallback, void*) {
    return called("quorvel_refine_calibration");
}
// Stores the index as given and leaves the faces list alone, so the face keeps being reported
// until the test removes it.
int drop_face(QuorvelSessionHandle, int index) {
    current->droppedFaces.push_back(index);
    return called("quorvel_drop_face");
}
}

// Finds an entry point by its exported name and returns null for a name it does not know. A new
// entry point needs a row here, and its function must pass the same name to called, or counts and
// statuses will not match what tests look up.
void* resolve(std::string_view name) {
    static const std::map<std::string_view, void*> table = {
        {"quorvel_open_context", reinterpret_cast<void*>(&open_context)},
        {"quorvel_close_context", reinterpret_cast<void*>(&close_context)},
        {"quorvel_get_num_blend_shapes", reinterpret_cast<void*>(&get_num_blend_shapes)},
        {"quorvel_get_blend_shape_name", reinterpret_cast<void*>(&get_blend_shape_name)},
        {"quorvel_get_face_mesh_num_vertices", reinterpret_cast<void*>(&get_face_mesh_num_vertices)},
        {"quorvel_get_num_landmarks", reinterpret_cast<void*>(&get_num_landmarks)},
        {"quorvel_open_session_2d", reinterpret_cast<void*>(&open_session_2d)},
        {"quorvel_close_session", reinterpret_cast<void*>(&close_session)},
        {"quorvel_set_camera_orientation", reinterpret_cast<void*>(&set_camera_orientation)},
        {"quorvel_set_mirror_horizontally", reinterpret_cast<void*>(&set_mirror_horizontally)},
        {"quorvel_set_min_face_size", reinterpret_cast<void*>(&set_min_face_size)},
        {"quorvel_set_detection_fps", reinterpret_cast<void*>(&set_detection_fps)},
        {"quorvel_set_region_of_interest", reinterpret_cast<void*>(&set_region_of_interest)},
        {"quorvel_set_max_num_faces", reinterpret_cast<void*>(&set_max_num_faces)},
        {"quorvel_get_num_accelerator_devices", reinterpret_cast<void*>(&get_num_accelerator_devices)},
        {"quorvel_get_accelerator_device_description",
         reinterpret_cast<void*>(&get_accelerator_device_description)},
        {"quorvel_set_accelerator_type", reinterpret_cast<void*>(&set_accelerator_type)},
        {"quorvel_select_accelerator_devices", reinterpret_cast<void*>(&select_accelerator_devices)},
        {"quorvel_start_tracking", reinterpret_cast<void*>(&start_tracking)},
        {"quorvel_set_world_coordinate_system", reinterpret_cast<void*>(&set_world_coordinate_system)},
        {"quorvel_feed_2d_frame", reinterpret_cast<void*>(&feed_2d_frame)},
        {"quorvel_process_frame", reinterpret_cast<void*>(&process_frame)},
        {"quorvel_get_num_faces", reinterpret_cast<void*>(&get_num_faces)},
        {"quorvel_get_face_id", reinterpret_cast<void*>(&get_face_id)},
        {"quorvel_get_blend_shape_weights", reinterpret_cast<void*>(&get_blend_shape_weights)},
        {"quorvel_get_head_pose", reinterpret_cast<void*>(&get_head_pose)},
        {"quorvel_get_raw_head_pose", reinterpret_cast<void*>(&get_raw_head_pose)},
        {"quorvel_get_eye_pose", reinterpret_cast<void*>(&get_eye_pose)},
        {"quorvel_get_look_at_point", reinterpret_cast<void*>(&get_look_at_point)},
        {"quorvel_get_face_mesh_vertices", reinterpret_cast<void*>(&get_face_mesh_vertices)},
        {"quorvel_get_neutral_face_mesh_vertices", reinterpret_cast<void*>(&get_neutral_face_mesh_vertices)},
        {"quorvel_get_landmarks_3d", reinterpret_cast<void*>(&get_landmarks_3d)},
        {"quorvel_get_landmarks_2d", reinterpret_cast<void*>(&get_landmarks_2d)},
        {"quorvel_refine_calibration", reinterpret_cast<void*>(&refine_calibration)},
        {"quorvel_drop_face", reinterpret_cast<void*>(&drop_face)},
    };
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}

} // namespace

// Turns about +y. At a yaw of 90 degrees the x axis column becomes (0, 0, -1) and the z axis
// column (1, 0, 0), while the position fills the last column unchanged.
std::array<float, 16> poseMatrix(float x, float y, float z, float yawDegrees) {
    const float a = yawDegrees * 3.14159265f / 180;
    // Columns: x axis, y axis, z axis, position.
    return {std::cos(a), 0, -std::sin(a), 0, 0, 1, 0, 0, std::sin(a), 0, std::cos(a), 0, x, y, z, 1};
}

std::vector<std::string> standardBlendShapeNames() {
    return {quorvel::kBlendShapeNames.begin(), quorvel::kBlendShapeNames.end()};
}

ScriptedTracker& script() {
    return *current;
}

// The current folders are saved before anything is replaced, so the destructor can put them back.
// The module replacement is already in place when the body starts, so the script has to be created
// before anyone calls an entry point.
ScopedScriptedTracker::ScopedScriptedTracker()
    : previous_(app_paths::get()), replacement_("libquorvel.so", resolve) {
    current = new ScriptedTracker();
    current->blendShapeNames = standardBlendShapeNames();
    // The unnamed stream closes at the end of this statement, so the model file is complete before
    // the folders point to it.
    std::ofstream(folder_ / "model-quorvel") << "scripted model";
    // Starts from a copy, so that only resources changes and the other folders stay as they were.
    auto folders = previous_;
    folders.resources = folder_.path();
    app_paths::set(folders);
}

// The body runs before the members are destroyed: the old folders are back before folder_ goes,
// but replacement_ outlives the script for a moment. Whatever still calls the tracker, such as a
// driver closing its session, must therefore be gone before this object.
ScopedScriptedTracker::~ScopedScriptedTracker() {
    app_paths::set(previous_);
    delete current;
    current = nullptr;
}

} // namespace pelmora::facetrack::testing
