// The tracking controller: the scene component that runs face tracking for the whole app.
//
// At start it makes a camera-backed tracker driver and starts its permission request. Every frame
// it opens the tracker once the permission is granted, starts or stops the camera as its state
// asks, lets the driver process the newest camera frame, fits the AR camera and the camera-image
// quad to it, and rebuilds one pose per tracked face, smoothed against that face's previous pose.
// Retargeters and views read the poses in the late update of the same frame.
//
// When the first back end finds no camera it is replaced, once, by the plug-in back end. A tracker
// failure ends that frame's work; the next frame starts afresh. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "facetrack/quorvel_driver.h"
#include "facetrack/quorvel_pose.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::engine {
class Camera;
class MeshRenderer;
class OverlayImage;
} // namespace pelmora::engine

namespace pelmora::facetrack {

enum class CameraBackEnd { Native, Plugin };
using DriverFactory = std::function<std::unique_ptr<QuorvelDriver>(CameraBackEnd)>;

// Makes the back end that runs on this device: the camera module or the camera plug-in.
std::unique_ptr<QuorvelDriver> makeCameraDriver(CameraBackEnd backEnd);

class QuorvelController : public engine::Component {
public:
    // With the device's own camera back ends.
    QuorvelController();
    explicit QuorvelController(DriverFactory factory);
    ~QuorvelController() override;

    // Scene settings.
    engine::Ref<engine::Camera> arCamera;
    engine::Ref<engine::MeshRenderer> arScreen;
    engine::Ref<engine::OverlayImage> previewImage;
    int maxNumFaces = 1;
    float detectionFps = 0;
    int minFaceSize = 0;
    float minHideDistanceByMeter = 0;
    float minHideRotationByAngle = 55;
    float minHideRotationWindowFraction = 0.1f;
    bool dropFaceOnHide = false;
    int keepingFaceMaxFrameCount = 2;
    bool mirrorFrontFacing = true;
    bool returnVertices = false;
    bool returnNeutralVertices = false;
    bool returnLandmarks3D = false;
    bool returnLandmarks2D = false;
    int preferredWidth = 1920;
    int preferredHeight = 1080;
    float preferredMinFps = 0;
    float preferredMaxFps = 0;
    engine::Rect regionOfInterest;
    bool regionOfInterestRelativeCoordinates = false;
    bool regionOfInterestKeepCurrentFaces = false;
    int additionalRotation = 0;
    float overrideEyeGazeDistance = 0;
    float movingAverageBlendShapes = 0;
    float movingAverageHeadPosition = 0;
    float movingAverageHeadRotation = 0;
    float movingAverageEyeRotations = 0;
    float movingAverageEyeBlendShapeAdjustment = 0;
    float defaultHorizontalFieldOfView = 70.428f;
    int applicationTargetFrameRate = 0;
    AcceleratorType acceleratorType = AcceleratorType::Cpu;
    std::vector<int> acceleratorDeviceIndices{0};
    bool autodetectAccelerator = true;
    // When set, published instead of the tracker's results; their face ids must differ.
    std::optional<std::vector<PoseHandle>> poseOverrides;
    bool allowCameraMove = true;

    // Cleared by the scene loader while an avatar loads: the camera stops and no poses are published.
    bool running() const { return running_; }
    void setRunning(bool running) { running_ = running; }

    // Read by retargeters and views.
    bool isOpen() const { return driver_ && driver_->isOpen(); }
    bool didUpdate() const { return didUpdate_; }
    PoseHandle getPoseByIndex(int index) const;
    PoseHandle getPoseByFaceId(int faceId) const;
    QuorvelDriver* driver() const { return driver_.get(); }
    bool cameraPermissionGranted() const { return driver_ && driver_->cameraPermissionGranted(); }
    const std::vector<PoseHandle>& poses() const { return poses_; }
    // When the camera frame that the poses come from arrived, in microseconds of the steady clock;
    // none before the first.
    std::optional<std::uint64_t> poseFrameArrival() const {
        if (lastFrameTimestampInMicroseconds_ == std::numeric_limits<std::uint64_t>::max())
            return std::nullopt;
        return lastFrameTimestampInMicroseconds_;
    }
    // Where the camera-image quad `screen` shows a tracked point (camera at the world origin).
    static engine::Vector2 convertWorld3DToUV(const engine::Transform& screen, engine::Vector3 point3D);

    // Operations for scene controls.
    const std::optional<std::vector<VideoDevice>>& devices() const { return devices_; }
    int cameraIndex() const { return cameraIndex_; }
    void setCameraIndex(int index);
    void switchCamera();
    bool cameraShouldRun() const;
    void openSettingsDialog();
    void refineCalibration(int faceIndex);
    void toggleUi();
    virtual void detectAccelerator();

    // The number of spare poses; for tests.
    std::size_t pooledPoseCount() const { return poseCollector_.size(); }

protected:
    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;
    void onApplicationPause(bool paused) override;

private:
    void initDriver(bool retry);
    void initialize();
    void selectCameraWithParameters();
    void updateCameraState();
    void setupAr();
    void updatePoses();
    PoseHandle allocatePose();
    void releasePoses(std::vector<PoseHandle>& poses);

    DriverFactory factory_;
    std::unique_ptr<QuorvelDriver> driver_;
    bool driverIsRetry_ = false;
    std::uint64_t lastFrameTimestampInMicroseconds_ = std::numeric_limits<std::uint64_t>::max();
    std::optional<std::vector<VideoDevice>> devices_;
    int cameraIndex_ = 0;
    bool didUpdate_ = false;
    bool cameraState_ = false;
    bool running_ = true;
    bool applicationPaused_ = false;
    std::vector<PoseHandle> poses_;
    bool posesAreOverrides_ = false;
    std::map<int, PoseHandle> posesByFaceId_;
    std::vector<bool> blendShapeEyesFlag_;
    std::deque<PoseHandle> poseCollector_;
};

} // namespace pelmora::facetrack
