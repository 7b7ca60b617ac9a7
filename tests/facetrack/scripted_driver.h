// A camera back end played by the test, over the scripted tracker: its cameras, permission and
// frames are whatever the test says, and it records what the controller asked of it.
#pragma once

#include <cstdint>
#include <vector>

#include "facetrack/quorvel_controller.h"
#include "facetrack/quorvel_driver.h"

namespace pelmora::facetrack::testing {

class ScriptedDriver final : public QuorvelDriver {
public:
    struct Record {
        int selections = 0;
        int starts = 0;
        int stops = 0;
        int permissionRequests = 0;
        int lastSelected = -1;
    };

    explicit ScriptedDriver(std::vector<VideoDevice> devices, Record* record = nullptr)
        : devices_(std::move(devices)), record_(record ? record : &own_) {}
    ~ScriptedDriver() override { closeQuietly(); }

    bool permission = true;
    // The timestamp of the next frame; each run() with frames on delivers one.
    bool framesFlow = true;
    std::uint64_t nextTimestamp = 1000000;
    std::uint64_t timestampStep = 33333;

    bool cameraPermissionGranted() override { return permission; }
    Routine requestCameraPermission() override {
        ++record_->permissionRequests;
        co_return;
    }
    std::vector<VideoDevice> enumerateCamera() override { return devices_; }
    void selectCamera(int index) override {
        ++record_->selections;
        record_->lastSelected = index;
        width_ = 1280;
        height_ = 720;
        isFrontFacing_ = devices_.at(index).isFrontFacing;
        horizontalFieldOfView_ = defaultHorizontalFieldOfView;
    }
    void startCamera() override {
        ++record_->starts;
        openQuorvelSession();
    }
    void stopCamera() override {
        ++record_->stops;
        closeQuorvelSession();
    }
    void openSettingsDialog() override {}
    bool run() override {
        if (!framesFlow)
            return false;
        timeStampInMicroseconds_ = nextTimestamp;
        nextTimestamp += timestampStep;
        static const std::uint8_t frame[4] = {};
        feedFrame(frame, 4);
        return true;
    }

    const Record& record() const { return *record_; }

private:
    std::vector<VideoDevice> devices_;
    Record own_;
    Record* record_;
};

inline std::vector<VideoDevice> oneFrontCamera() {
    return {VideoDevice{.name = "back", .isFrontFacing = false},
            VideoDevice{.name = "front", .isFrontFacing = true}};
}

} // namespace pelmora::facetrack::testing
