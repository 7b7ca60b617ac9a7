// The tracker module's entry points, each bound by name at its first call (see native_module.h).
// The module is "libquorvel.so" in the modules folder. Internal to the driver.
#pragma once

#include "facetrack/native_module.h"
#include "modules/quorvel/quorvel.h"

namespace pelmora::facetrack {

// Also the name under which a ScopedModuleReplacement has to be registered to stand in for the
// tracker.
inline constexpr const char* kQuorvelModuleFile = "libquorvel.so";

// Calls through this struct read like calls to the C functions, since each member bears the
// function's name. The types come from the declarations in quorvel.h through decltype, which does
// not use the functions themselves, so the app needs no link to the module.
struct QuorvelApi {
    // Declared ahead of the entries, which are built with a reference to it. That reference is
    // also why the struct must stay in one place.
    NativeModule module{kQuorvelModuleFile};

// `::name` cannot take parentheses.
#define PELMORA_QUORVEL_ENTRY(name) \
    ModuleEntry<decltype(::name)> name{module, #name}; // NOLINT(bugprone-macro-parentheses)
    // A further function needs a declaration in quorvel.h and a line here. A name that the module
    // lacks shows only when that entry is first called, as a ModuleError.
    PELMORA_QUORVEL_ENTRY(quorvel_open_context)
    PELMORA_QUORVEL_ENTRY(quorvel_close_context)
    PELMORA_QUORVEL_ENTRY(quorvel_get_num_blend_shapes)
    PELMORA_QUORVEL_ENTRY(quorvel_get_blend_shape_name)
    PELMORA_QUORVEL_ENTRY(quorvel_get_face_mesh_num_vertices)
    PELMORA_QUORVEL_ENTRY(quorvel_get_face_mesh_num_triangles)
    PELMORA_QUORVEL_ENTRY(quorvel_get_face_mesh_triangles)
    PELMORA_QUORVEL_ENTRY(quorvel_get_num_landmarks)
    PELMORA_QUORVEL_ENTRY(quorvel_open_session_2d)
    PELMORA_QUORVEL_ENTRY(quorvel_close_session)
    PELMORA_QUORVEL_ENTRY(quorvel_set_camera_orientation)
    PELMORA_QUORVEL_ENTRY(quorvel_set_mirror_horizontally)
    PELMORA_QUORVEL_ENTRY(quorvel_set_min_face_size)
    PELMORA_QUORVEL_ENTRY(quorvel_set_detection_fps)
    PELMORA_QUORVEL_ENTRY(quorvel_set_region_of_interest)
    PELMORA_QUORVEL_ENTRY(quorvel_set_max_num_faces)
    PELMORA_QUORVEL_ENTRY(quorvel_get_num_accelerator_devices)
    PELMORA_QUORVEL_ENTRY(quorvel_get_accelerator_device_description)
    PELMORA_QUORVEL_ENTRY(quorvel_set_accelerator_type)
    PELMORA_QUORVEL_ENTRY(quorvel_select_accelerator_devices)
    PELMORA_QUORVEL_ENTRY(quorvel_start_tracking)
    PELMORA_QUORVEL_ENTRY(quorvel_set_world_coordinate_system)
    PELMORA_QUORVEL_ENTRY(quorvel_feed_2d_frame)
    PELMORA_QUORVEL_ENTRY(quorvel_process_frame)
    PELMORA_QUORVEL_ENTRY(quorvel_get_num_faces)
    PELMORA_QUORVEL_ENTRY(quorvel_get_face_id)
    PELMORA_QUORVEL_ENTRY(quorvel_get_blend_shape_weights)
    PELMORA_QUORVEL_ENTRY(quorvel_get_head_pose)
    PELMORA_QUORVEL_ENTRY(quorvel_get_raw_head_pose)
    PELMORA_QUORVEL_ENTRY(quorvel_get_eye_pose)
    PELMORA_QUORVEL_ENTRY(quorvel_get_look_at_point)
    PELMORA_QUORVEL_ENTRY(quorvel_get_face_mesh_vertices)
    PELMORA_QUORVEL_ENTRY(quorvel_get_neutral_face_mesh_vertices)
    PELMORA_QUORVEL_ENTRY(quorvel_get_landmarks_2d)
    PELMORA_QUORVEL_ENTRY(quorvel_get_landmarks_3d)
    PELMORA_QUORVEL_ENTRY(quorvel_refine_calibration)
    PELMORA_QUORVEL_ENTRY(quorvel_drop_face)
#undef PELMORA_QUORVEL_ENTRY

    static QuorvelApi& get() {
        // Built at the first call and shared from then on. Building it opens no library.
        static QuorvelApi api;
        return api;
    }
};

} // namespace pelmora::facetrack
