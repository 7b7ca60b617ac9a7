/* The face tracker's C interface.
 *
 * A context is a loaded model; a session tracks the frames of one camera stream with a context.
 * Every function returns a QuorvelStatus and writes its results through the pointers it is given,
 * which come last. Handles are opaque; a null, closed or unknown handle gives a status, never a
 * crash. A session is used from one thread at a time; different sessions may run on different ones.
 *
 * Results describe the upright picture (turned by the camera orientation, then mirrored when asked).
 * Poses are column-major 4x4 rigid transforms in the world coordinate system that the session was
 * given (by default: the camera at the origin looking along +z, +x the picture's right, +y up,
 * millimetres). A head pose's +z points out of the nose and +y to the top of the head, so a face
 * that looks into the camera is turned 180 degrees about y. Mesh vertices and 3D landmarks are in
 * head space. "Left" and eye 0 are the left of the face, which is the picture's right. */
#ifndef PELMORA_QUORVEL_H
#define PELMORA_QUORVEL_H

/* A C header: C's own headers and typedefs. */
/* NOLINTBEGIN(modernize-deprecated-headers, modernize-use-using) */
#include <stdint.h>

#if defined(__GNUC__)
#define QUORVEL_API __attribute__((visibility("default")))
#else
#define QUORVEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum QuorvelStatus {
    QUORVEL_SUCCESS = 0,
    QUORVEL_SDK_VERSION_MISMATCH = 1,
    QUORVEL_FILE_NOT_FOUND = 2,
    QUORVEL_DATA_CORRUPTED = 3,
    QUORVEL_INVALID_PARAMETER = 4,
    QUORVEL_INVALID_SESSION = 5,
    QUORVEL_INVALID_MODEL_DATA = 7,
    QUORVEL_INVALID_SAVE_DATA = 8,
    QUORVEL_REFINE_FAILED = 9,
    QUORVEL_INVALID_FRAME_DATA = 10,
    QUORVEL_TRACKER_NOT_STARTED = 11,
    QUORVEL_UNSUPPORTED_ACCELERATOR_TYPE = 110,
    QUORVEL_INSUFFICIENT_NVIDIA_DRIVER_VERSION = 111,
    QUORVEL_INSUFFICIENT_WINDOWS_VERSION = 112,
    QUORVEL_INVALID_CONFIG = 113,
    QUORVEL_UNSUPPORTED_PLATFORM = 998,
    QUORVEL_NOT_IMPLEMENTED = 999,
    QUORVEL_UNKNOWN_ERROR = 1000
} QuorvelStatus;

/* Pixel formats of fed frames. The planar ones hold Y, then V, then U, without row padding. */
typedef enum QuorvelImageFormat {
    QUORVEL_RGB_BITMAP = 1,
    QUORVEL_Y_8 = 2,
    QUORVEL_YUV_420_888 = 35,
    QUORVEL_YUV_422_888 = 36,
    QUORVEL_BGR_BITMAP = 6,
    QUORVEL_RGBA_BITMAP = 7,
    QUORVEL_BGRA_BITMAP = 8
} QuorvelImageFormat;

typedef enum QuorvelAxis {
    QUORVEL_PLUS_X = 0,
    QUORVEL_MINUS_X = 1,
    QUORVEL_PLUS_Y = 2,
    QUORVEL_MINUS_Y = 3,
    QUORVEL_PLUS_Z = 4,
    QUORVEL_MINUS_Z = 5
} QuorvelAxis;

typedef enum QuorvelAcceleratorType {
    QUORVEL_ACCELERATOR_CPU = 1,
    QUORVEL_ACCELERATOR_ONNX_RUNTIME = 2,
    QUORVEL_ACCELERATOR_TENSOR_FLOW_1 = 3
} QuorvelAcceleratorType;

typedef struct QuorvelContext* QuorvelContextHandle;
typedef struct QuorvelSession* QuorvelSessionHandle;

typedef void (*QuorvelRefineCallback)(int faceIndex, void* argument, int status);

/* Context: the model. */
QUORVEL_API int quorvel_open_context(const uint8_t* model, int modelSize, QuorvelContextHandle* context);
QUORVEL_API int quorvel_close_context(QuorvelContextHandle context);
QUORVEL_API int quorvel_get_num_blend_shapes(QuorvelContextHandle context, int* count);
/* The name stays valid while the library is loaded. */
QUORVEL_API int quorvel_get_blend_shape_name(QuorvelContextHandle context, int index, const char** name);
QUORVEL_API int quorvel_get_face_mesh_num_vertices(QuorvelContextHandle context, int* count);
QUORVEL_API int quorvel_get_face_mesh_num_triangles(QuorvelContextHandle context, int* count);
/* Fills 3 vertex indices per triangle. */
QUORVEL_API int quorvel_get_face_mesh_triangles(QuorvelContextHandle context, int* triangles);
QUORVEL_API int quorvel_get_num_landmarks(QuorvelContextHandle context, int* count);

/* Session: one camera stream. The field of view spans the fed frame's width, in degrees. */
QUORVEL_API int quorvel_open_session_2d(QuorvelContextHandle context, int width, int height, int imageFormat,
                                        float horizontalFieldOfView, QuorvelSessionHandle* session);
QUORVEL_API int quorvel_close_session(QuorvelSessionHandle session);
/* The clockwise turn in degrees that makes the fed frames upright, taken to the nearest quarter turn. */
QUORVEL_API int quorvel_set_camera_orientation(QuorvelSessionHandle session, int orientation);
QUORVEL_API int quorvel_set_mirror_horizontally(QuorvelSessionHandle session, int mirror);
/* In the upright picture's pixels; 0 for no minimum. */
QUORVEL_API int quorvel_set_min_face_size(QuorvelSessionHandle session, int minFaceSize);
/* How often a second to look for new faces; 0 or less: whenever one is missing. */
QUORVEL_API int quorvel_set_detection_fps(QuorvelSessionHandle session, float detectionFps);
/* In the fed frame's pixels; a width or height of 0 or less means the whole frame. */
QUORVEL_API int quorvel_set_region_of_interest(QuorvelSessionHandle session, int left, int top, int width,
                                               int height, int retainCurrentFaces);
QUORVEL_API int quorvel_set_max_num_faces(QuorvelSessionHandle session, int maxNumFaces);
QUORVEL_API int quorvel_set_num_background_threads(QuorvelSessionHandle session, int threadCount);

/* Accelerators: this library runs on the CPU and reports no devices. */
QUORVEL_API int quorvel_get_num_accelerator_devices(int acceleratorType, int* count);
QUORVEL_API int quorvel_get_accelerator_device_description(int acceleratorType, int deviceIndex,
                                                           const char** description);
QUORVEL_API int quorvel_set_accelerator_type(QuorvelSessionHandle session, int acceleratorType);
QUORVEL_API int quorvel_select_accelerator_devices(QuorvelSessionHandle session, int deviceCount,
                                                   const int* deviceIndices);

QUORVEL_API int quorvel_start_tracking(QuorvelSessionHandle session);
/* Which of the caller's axes are forward, top and left, and its length unit in millimetres. */
QUORVEL_API int quorvel_set_world_coordinate_system(QuorvelSessionHandle session, int forward, int top,
                                                    int left, float scaleUnit);

/* The data is copied; it must hold a whole frame of the session's size and format. */
QUORVEL_API int quorvel_feed_2d_frame(QuorvelSessionHandle session, const void* data, int dataLength,
                                      uint64_t timestampMicroseconds);
QUORVEL_API int quorvel_process_frame(QuorvelSessionHandle session);

/* Results of the last processed frame, per face. */
QUORVEL_API int quorvel_get_num_faces(QuorvelSessionHandle session, int* count);
QUORVEL_API int quorvel_get_face_id(QuorvelSessionHandle session, int faceIndex, int* faceId);
QUORVEL_API int quorvel_get_blend_shape_weights(QuorvelSessionHandle session, int faceIndex, float* weights);
QUORVEL_API int quorvel_get_head_pose(QuorvelSessionHandle session, int faceIndex, float* pose16);
QUORVEL_API int quorvel_get_raw_head_pose(QuorvelSessionHandle session, int faceIndex, float* pose16);
QUORVEL_API int quorvel_get_eye_pose(QuorvelSessionHandle session, int faceIndex, int whichEye,
                                     float* pose16);
/* x, y, z and 1. */
QUORVEL_API int quorvel_get_look_at_point(QuorvelSessionHandle session, int faceIndex, float* point4);
/* 3 floats per vertex. */
QUORVEL_API int quorvel_get_face_mesh_vertices(QuorvelSessionHandle session, int faceIndex, float* vertices);
QUORVEL_API int quorvel_get_neutral_face_mesh_vertices(QuorvelSessionHandle session, int faceIndex,
                                                       float* vertices);
/* 2 floats per landmark, in the upright picture's pixels, x right and y down. */
QUORVEL_API int quorvel_get_landmarks_2d(QuorvelSessionHandle session, int faceIndex, float* landmarks);
/* 3 floats per landmark in head space. With the shift, the filtered head pose puts them on the 2D
 * landmarks; without it they are the face's shape as solved. */
QUORVEL_API int quorvel_get_landmarks_3d(QuorvelSessionHandle session, int faceIndex,
                                         int shiftToMatchLandmarks2D, float* landmarks);

/* Takes the face as it is now as that person's resting face. The callback, when given, is called
 * before this returns. */
QUORVEL_API int quorvel_refine_calibration(QuorvelSessionHandle session, int faceIndex,
                                           QuorvelRefineCallback callback, void* argument);
/* With data null, or a length below the size needed, writes the size needed into *length (and gives
 * INVALID_PARAMETER when data was given). Otherwise writes the identity and its size. */
QUORVEL_API int quorvel_save_identity(QuorvelSessionHandle session, int faceIndex, uint8_t* data,
                                      uint32_t* length);
/* Reads an identity that quorvel_save_identity wrote; its header gives its length. It applies to the
 * faces followed now and to those found later in this session. */
QUORVEL_API int quorvel_load_identity(QuorvelSessionHandle session, const uint8_t* data);
QUORVEL_API int quorvel_drop_face(QuorvelSessionHandle session, int faceIndex);

#ifdef __cplusplus
}
#endif
/* NOLINTEND(modernize-deprecated-headers, modernize-use-using) */

#endif
