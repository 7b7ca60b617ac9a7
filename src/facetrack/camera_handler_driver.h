// The native-camera back end: the tracker driver over the camera module ("libcamerahandlerv2.so"),
// whose functions are bound by name at their first call, so that a device on which only the
// plug-in back end runs never loads it.
//
// It reports the camera permission as soon as it has asked for it. Frames come in the stream's own
// format; the planes are uploaded raw and converted by the camera shader. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "facetrack/quorvel_driver.h"

namespace pelmora::facetrack {

class QuorvelDriverCameraHandlerV2 final : public QuorvelDriver {
public:
    static constexpr const char* kModuleFile = "libcamerahandlerv2.so";

    QuorvelDriverCameraHandlerV2();
    ~QuorvelDriverCameraHandlerV2() override;

    bool cameraPermissionGranted() override;
    Routine requestCameraPermission() override;
    std::vector<VideoDevice> enumerateCamera() override;
    void selectCamera(int index) override;
    void startCamera() override;
    void stopCamera() override;
    void openSettingsDialog() override;
    bool run() override;

    int currentCamera() const { return currentCamera_; }
    const std::shared_ptr<engine::Material>& materialRgb() const { return materialRgb_; }
    const std::shared_ptr<engine::Material>& materialYuv() const { return materialYuv_; }

private:
    struct Module;
    std::unique_ptr<Module> module_;
    std::shared_ptr<engine::Material> materialRgb_;
    std::shared_ptr<engine::Material> materialYuv_;
    std::vector<VideoDevice> videoDevices_;
    int currentCamera_ = -1;
};

} // namespace pelmora::facetrack
