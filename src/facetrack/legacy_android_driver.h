// The plug-in back end: the tracker driver over the Android camera plug-in, which delivers YV12
// frames. It reports the camera permission only once Android has granted it, and opens the tracker
// session when the camera starts. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "facetrack/quorvel_driver.h"

namespace pelmora::media {
class CameraPlugin;
}

namespace pelmora::facetrack {

class QuorvelDriverLegacyAndroid final : public QuorvelDriver {
public:
    static constexpr int kYv12 = 0x32315659;

    // Fails when the plug-in cannot be made or refuses the frame format.
    QuorvelDriverLegacyAndroid();
    explicit QuorvelDriverLegacyAndroid(std::unique_ptr<media::CameraPlugin> plugin);
    ~QuorvelDriverLegacyAndroid() override;

    bool cameraPermissionGranted() override;
    Routine requestCameraPermission() override;
    std::vector<VideoDevice> enumerateCamera() override;
    void selectCamera(int index) override;
    void startCamera() override;
    void stopCamera() override;
    void openSettingsDialog() override {}
    bool run() override;

    int sensorOrientation() const { return sensorOrientation_; }

private:
    std::vector<std::uint8_t> yuvBytes_;
    std::unique_ptr<media::CameraPlugin> cameraPlugin_;
    int sensorOrientation_ = 0;
};

} // namespace pelmora::facetrack
