// The camera as the app's Android camera plug-in offers it: the same cameras and capture as the
// camera module, behind the methods and fields that the host's bridge to Android classes reaches.
// Frames are YV12: Y, then V, then U, at a quarter of the size each, without row padding. Calls
// come from one thread; capture runs on its own.
//
// A desktop does not turn, whatever its window does, so the sensor orientation and every
// snapshot's device orientation are 0: the frames are upright as they come.
#pragma once

#include "platform/media/camera_capture.h"
#include "platform/media/camera_sources.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace pelmora::media {

class CameraPlugin {
public:
    static constexpr int yv12 = 0x32315659; // Android's ImageFormat.YV12, the fourcc "YV12"

    struct Snapshot {
        std::int64_t timeStampInMicroseconds = 0;
        int deviceOrientation = 0;
        // Valid until the next takeSnapshot() or selectCamera().
        std::span<const std::uint8_t> bytes;
    };

    explicit CameraPlugin(CameraChoice choice);
    ~CameraPlugin();
    CameraPlugin(const CameraPlugin&) = delete;
    CameraPlugin& operator=(const CameraPlugin&) = delete;

    // Only YV12 is delivered; any other format throws CaptureError.
    void setImageFormat(int format);

    // Finds the cameras again unless one is selected, and counts them.
    int enumerateCamera();
    bool isCameraFacingFront(int index);

    // Written before selectCamera(): the size to come closest to without going over.
    int preferredWidth = 1920;
    int preferredHeight = 1080;

    // Opens the camera at the size nearest the preferred one and its highest frame rate, and
    // fills the fields below. Throws CaptureError for an index out of range or a camera that
    // cannot be opened.
    void selectCamera(int index);

    bool isFrontFacing = false;
    int width = 0;
    int height = 0;
    int sensorOrientation = 0;
    float horizontalFieldOfView = 0; // unknown for webcams: the reader then uses its default

    // Does nothing while no camera is selected.
    void setActive(bool active);

    // The newest frame since the last snapshot, if any.
    std::optional<Snapshot> takeSnapshot();

private:
    CameraChoice choice_;
    std::vector<CameraSource> sources_;
    bool found_ = false;
    std::unique_ptr<CameraCapture> capture_;
};

} // namespace pelmora::media
