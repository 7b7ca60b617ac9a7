/* The camera module: the app's cameras (webcams, a video file, or the sample clip) behind a plain C
 * interface that the app loads by name. Every call comes from one thread; the cameras capture on
 * threads of their own and a snapshot is always the newest frame. Texts and pixels that the records
 * point to belong to the module.
 *
 * The camera is the one named by the environment variable PELMORA_CAMERA (a device node or a video
 * file), else the first webcam, else the sample clip. A program that turns its window exports
 * `int pelmora_display_rotation(void)`, the display's turn in quarter turns, so that the frame
 * rotation can cancel it: a webcam stays upright whatever the window does. */
#pragma once

/* A C header: C's own headers and typedefs. */
/* NOLINTBEGIN(modernize-deprecated-headers, modernize-use-using) */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef CAMERA_HANDLER_V2_BUILDING
#define CAMERA_HANDLER_V2_EXPORT __attribute__((visibility("default")))
#else
#define CAMERA_HANDLER_V2_EXPORT
#endif

/* Stream formats. Planar frames hold Y, then V, then U, one byte a sample, without row padding. */
enum {
    CAMERA_HANDLER_V2_FORMAT_UNKNOWN = 0,
    CAMERA_HANDLER_V2_FORMAT_BGRA = 1,
    CAMERA_HANDLER_V2_FORMAT_YUV_420_BT601_LIMITED = 11,
    CAMERA_HANDLER_V2_FORMAT_YUV_420_BT601_FULL = 12,
    CAMERA_HANDLER_V2_FORMAT_YUV_420_BT709 = 13,
    CAMERA_HANDLER_V2_FORMAT_YUV_422_BT601_LIMITED = 21,
    CAMERA_HANDLER_V2_FORMAT_YUV_422_BT601_FULL = 22,
    CAMERA_HANDLER_V2_FORMAT_YUV_422_BT709 = 23
};

typedef struct CameraProps {
    const char* name; /* UTF-8, valid until the camera list is next refreshed */
    int32_t frontFacing;
    int32_t numStreamProps;
} CameraProps;

typedef struct StreamProps {
    int32_t width;
    int32_t height;
    int32_t videoFormat;
    int32_t numFrameRateRange;
} StreamProps;

typedef struct FrameRateRange {
    float minFPS;
    float maxFPS;
} FrameRateRange;

/* The pointer for the stream's format addresses the whole frame: bgra for BGRA, yuv for the planar
 * formats, with y, v and u pointing into it. The others are null. They stay valid until the next
 * snapshot of that camera, or until it is closed. */
typedef struct FrameProps {
    uint64_t timeStampInMicroseconds;
    int32_t rotation;            /* degrees */
    float horizontalFieldOfView; /* degrees; 0 when the camera does not say */
    const uint8_t* bgra;
    const uint8_t* yuv;
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
} FrameProps;

/* Finds the cameras. The other calls do so too when it has not been called. */
CAMERA_HANDLER_V2_EXPORT void camera_handler_v2_init(void);

/* The number of cameras, found again when none is open. */
CAMERA_HANDLER_V2_EXPORT int camera_handler_v2_enumerate_camera(void);

/* Each fills the record and returns it, or clears it and returns null for a bad index. */
CAMERA_HANDLER_V2_EXPORT CameraProps* camera_handler_v2_get_camera_props(int camera, CameraProps* props);
CAMERA_HANDLER_V2_EXPORT StreamProps* camera_handler_v2_get_stream_props(int camera, int stream,
                                                                         StreamProps* props);
CAMERA_HANDLER_V2_EXPORT FrameRateRange* camera_handler_v2_get_frame_rate_range(int camera, int stream,
                                                                                int range,
                                                                                FrameRateRange* props);

/* Opens a camera in one stream, at a rate within the range and, where it can, within the preferred
 * bounds (0: no bound). A camera already open is closed first. Frames flow once it is set active.
 * Returns 1 when it opened, 0 when it did not (and says why in one line of the log). */
CAMERA_HANDLER_V2_EXPORT int camera_handler_v2_open_camera(int camera, int stream, int range,
                                                           float preferredMinFPS, float preferredMaxFPS);

/* Returns 1 when the camera was open. */
CAMERA_HANDLER_V2_EXPORT int camera_handler_v2_close_camera(int camera);

CAMERA_HANDLER_V2_EXPORT void camera_handler_v2_set_active(int camera, int active);

/* 0 when no frame has come since the last snapshot; otherwise 1, with the newest frame in the record. */
CAMERA_HANDLER_V2_EXPORT int camera_handler_v2_take_snapshot(int camera, FrameProps* frame);

/* Webcams here have no settings dialog of their own; this does nothing. */
CAMERA_HANDLER_V2_EXPORT void camera_handler_v2_open_settings_dialog(int camera, void* ownerWindow);

/* Closes every camera and forgets the list. */
CAMERA_HANDLER_V2_EXPORT void camera_handler_v2_close(void);

#ifdef __cplusplus
}
#endif
/* NOLINTEND(modernize-deprecated-headers, modernize-use-using) */
