// A camera back end that plays a video file frame by frame, as fast as the caller steps it: each
// frame handed over is fed to the real tracker once and shown on the camera picture, so a run over
// a clip is the same every time. It stands for a front camera. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "facetrack/quorvel_driver.h"

namespace pelmora::mirror {

class ClipDriver final : public facetrack::QuorvelDriver {
public:
    ClipDriver(int width, int height);
    ~ClipDriver() override;

    // The next frame, B, G, R, A from the top row down, taken at the given time.
    void give(std::vector<std::uint8_t> bgra, std::uint64_t timeInMicroseconds);

    bool cameraPermissionGranted() override { return true; }
    Routine requestCameraPermission() override;
    std::vector<facetrack::VideoDevice> enumerateCamera() override;
    void selectCamera(int index) override;
    void startCamera() override;
    void stopCamera() override;
    void openSettingsDialog() override {}
    bool run() override;

private:
    int clipWidth_;
    int clipHeight_;
    std::vector<std::uint8_t> frame_;
    bool fresh_ = false;
};

} // namespace pelmora::mirror
