/*
 * Runs face tracking frame by frame: it picks a camera back end, waits for the permission, opens
 * the tracker, chooses a camera and then turns each tracker result into smoothed poses. update
 * drives all of this, and updateCameraState is the one place that starts or stops the camera, from
 * the pause, enabled and running states. The poses of the last round serve both as the smoothing
 * history and, once replaced, as storage for later ones. The driver may be replaced during
 * initialize, so it has to be looked at again afterwards.
 */
#include "facetrack/quorvel_controller.h"

#include <algorithm>
#include <cmath>

#include "facetrack/android_bridge.h"
#include "facetrack/ar_fitting.h"
#include "platform/base/log.h"
#include "platform/engine/frame_time.h"
#include "platform/engine/math/mathf.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/screen.h"

namespace pelmora::facetrack {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// The first type that offers a device wins. The CPU is not in the list because detectAccelerator
// falls back to it.
constexpr AcceleratorType kAcceleratorSearchOrder[] = {AcceleratorType::TensorFlow1,
                                                       AcceleratorType::OnnxRuntime};
// Indices into the blend shape weights; these shapes get their own smoothing adjustment.
constexpr int kEyeBlendShapes[] = {EyeBlink_L, EyeBlink_R, EyeWide_L, EyeWide_R, EyeSquint_L, EyeSquint_R};

// Fits a smoothing factor meant for 30 frames a second to the real rate, with exponent = 30 / fps.
// A factor of 0.5 gives 0.707 at 60 fps, and two such frames keep 0.707 x 0.707 = 0.5 of the old
// value, as one frame does at 30 fps. The clamp keeps the blend between the new and the old value.
float blendWeight(float factor, float exponent) {
    return std::clamp(std::pow(factor, exponent), 0.0f, 1.0f);
}

} // namespace

QuorvelController::QuorvelController(DriverFactory factory) : factory_(std::move(factory)) {}

QuorvelController::~QuorvelController() = default;

// Null for an index out of range and while the driver is closed, so callers have to test the
// result.
PoseHandle QuorvelController::getPoseByIndex(int index) const {
    if (!isOpen() || index < 0 || index >= static_cast<int>(poses_.size()))
        return nullptr;
    return poses_[index];
}

PoseHandle QuorvelController::getPoseByFaceId(int faceId) const {
    if (!isOpen())
        return nullptr;
    const auto found = posesByFaceId_.find(faceId);
    return found == posesByFaceId_.end() ? nullptr : found->second;
}

void QuorvelController::start() {
    if (applicationTargetFrameRate > 0)
        engine::Time::setTargetFrameRate(applicationTargetFrameRate);
    initDriver(false);
}

// Android below API level 24 gets the plug-in back end at once; later versions get it only as a
// retry, after the native one listed no camera.
void QuorvelController::initDriver(bool retry) {
    const bool plugin = retry || android::apiLevel() < 24;
    stopAllCoroutines(); // the old driver's permission request goes with it
    // The old driver is gone before the new one is made, so the two never exist side by side.
    driver_.reset();
    driver_ = factory_(plugin ? CameraBackEnd::Plugin : CameraBackEnd::Native);
    driverIsRetry_ = retry;
    if (driver_)
        startCoroutine(driver_->requestCameraPermission());
}

void QuorvelController::update() {
    if (!driver_)
        return;
    if (!driver_->isOpen()) {
        // The permission is polled once a frame, and nothing is opened until it is there.
        if (!driver_->cameraPermissionGranted())
            return;
        driver_->openQuorvelContext();
        initialize();
        if (!driver_ || !driver_->isOpen())
            return; // replaced by the plug-in back end, which opens in a later frame
    }
    updateCameraState();
    // Cleared before the early return, so that the views do not take an old result for a new one
    // while the camera is off.
    didUpdate_ = false;
    if (!devices_ || applicationPaused_ || !isActiveAndEnabled() || !running_)
        return;

    // Copied for each frame, so changes to these settings work while the camera runs.
    driver_->additionalRotation = additionalRotation;
    driver_->minFaceSize = minFaceSize;
    driver_->regionOfInterestKeepCurrentFaces = regionOfInterestKeepCurrentFaces;
    if (regionOfInterestRelativeCoordinates) {
        const auto width = static_cast<float>(driver_->width());
        const auto height = static_cast<float>(driver_->height());
        // Relative values are fractions of the frame: x = 0.25 on a frame 640 wide becomes 160
        // pixels.
        driver_->regionOfInterest = {regionOfInterest.x * width, regionOfInterest.y * height,
                                     regionOfInterest.width * width, regionOfInterest.height * height};
    } else {
        driver_->regionOfInterest = regionOfInterest;
    }

    didUpdate_ = driver_->run();
    if (didUpdate_) {
        // Set before setupAr, which reads it for the fit of the picture.
        driver_->mirrorHorizontally = mirrorFrontFacing && driver_->isFrontFacing();
        if (previewImage)
            previewImage->material = driver_->material();
        setupAr();
    }
    // Reached without a new frame as well, so poseOverrides take effect even then.
    updatePoses();
}

// An empty camera list leads to one retry with the plug-in back end. If that was the retry
// already, devices_ stays empty, and cameraShouldRun then keeps the camera off.
void QuorvelController::initialize() {
    auto found = driver_->enumerateCamera();
    if (found.empty()) {
        devices_.reset();
        if (!driverIsRetry_) {
            log::warning("No camera on the camera module; trying the camera plug-in");
            initDriver(true);
        } else {
            log::error("No camera found: face tracking stays off");
        }
        return;
    }
    devices_ = std::move(found);
    // The first front-facing camera is taken, or camera 0 if there is none.
    cameraIndex_ = 0;
    for (int i = 0; i < static_cast<int>(devices_->size()); ++i)
        if ((*devices_)[i].isFrontFacing) {
            cameraIndex_ = i;
            break;
        }
    selectCameraWithParameters();
    driver_->maxNumFaces = maxNumFaces;
    driver_->detectionFps = detectionFps;
    // The driver has to be open for the number of blend shapes. Eye shapes beyond that number are
    // skipped below.
    blendShapeEyesFlag_.assign(static_cast<std::size_t>(std::max(driver_->numBlendShapes(), 0)), false);
    for (const int eye : kEyeBlendShapes)
        if (eye < static_cast<int>(blendShapeEyesFlag_.size()))
            blendShapeEyesFlag_[eye] = true;
    updateCameraState();
}

// The driver's fields have to be filled before selectCamera, which may read them, as the plug-in
// driver does with the preferred size. This runs again at each camera start, so changed settings
// apply from the next start.
void QuorvelController::selectCameraWithParameters() {
    driver_->defaultHorizontalFieldOfView = defaultHorizontalFieldOfView;
    driver_->preferredWidth = preferredWidth;
    driver_->preferredHeight = preferredHeight;
    driver_->preferredMinFps = preferredMinFps;
    driver_->preferredMaxFps = preferredMaxFps;
    if (autodetectAccelerator)
        detectAccelerator();
    driver_->acceleratorType = acceleratorType;
    driver_->acceleratorDeviceIndices = acceleratorDeviceIndices;
    driver_->selectCamera(cameraIndex_);
}

bool QuorvelController::cameraShouldRun() const {
    return devices_.has_value() && !applicationPaused_ && isActiveAndEnabled() && running_;
}

void QuorvelController::updateCameraState() {
    if (!driver_ || !driver_->isOpen())
        return;
    const bool wanted = cameraShouldRun();
    // Only a change of the wanted state does anything, so this may be called from any event and as
    // often as needed without starting a camera twice.
    if (wanted == cameraState_)
        return;
    cameraState_ = wanted;
    if (wanted) {
        selectCameraWithParameters();
        // No timestamp is greater than this, so the first frame after a start is not measured
        // against the previous run and counts as 30 fps.
        lastFrameTimestampInMicroseconds_ = std::numeric_limits<std::uint64_t>::max();
        driver_->startCamera();
    } else {
        driver_->stopCamera();
        // Dropped, not recycled: a reader that still holds one keeps it as it is.
        poses_ = {};
        posesAreOverrides_ = false;
        posesByFaceId_ = {};
    }
}

void QuorvelController::onEnable() {
    updateCameraState();
}

void QuorvelController::onDisable() {
    updateCameraState();
}

void QuorvelController::onApplicationPause(bool paused) {
    // Stored first, because cameraShouldRun reads it.
    applicationPaused_ = paused;
    updateCameraState();
}

void QuorvelController::setCameraIndex(int index) {
    if (index == cameraIndex_)
        return;
    if (!isOpen()) {
        cameraIndex_ = index;
        return;
    }
    // With running_ false the first update stops the old camera and drops its poses. The second
    // starts the new one, but only if the controller was running before.
    const bool wasRunning = running_;
    running_ = false;
    updateCameraState();
    cameraIndex_ = index;
    running_ = wasRunning;
    updateCameraState();
}

void QuorvelController::switchCamera() {
    if (!devices_ || devices_->empty())
        return;
    // Wraps round: with two cameras, index 1 leads to (1 + 1) % 2 = 0.
    setCameraIndex((cameraIndex_ + 1) % static_cast<int>(devices_->size()));
}

void QuorvelController::openSettingsDialog() {
    if (isOpen())
        driver_->openSettingsDialog();
}

// A negative index means all faces; an index beyond the tracked faces does nothing.
void QuorvelController::refineCalibration(int faceIndex) {
    if (!isOpen())
        return;
    const int count = driver_->getNumFaces();
    if (faceIndex < 0) {
        for (int i = 0; i < count; ++i)
            driver_->refineCalibration(i);
    } else if (faceIndex < count) {
        driver_->refineCalibration(faceIndex);
    }
}

void QuorvelController::toggleUi() {
    const auto canvasObject = engine::GameObject::find("Canvas");
    if (!canvasObject)
        return;
    if (const auto canvas = canvasObject->getComponent<engine::OverlayCanvas>())
        canvas->setEnabled(!canvas->enabled());
}

// Writes its choice into the public settings, so with autodetectAccelerator on, values set by hand
// are replaced. The first device of the chosen type is used.
void QuorvelController::detectAccelerator() {
    std::vector<AcceleratorDevice> found;
    for (const auto type : kAcceleratorSearchOrder) {
        if (driver_->enumerateAcceleratorDevices(type, found) != Status::Success || found.empty())
            continue;
        acceleratorType = type;
        acceleratorDeviceIndices = {0};
        log::info("Using Accelerator " + std::string(acceleratorTypeName(type)) + " : " + found.front().name);
        return;
    }
    acceleratorType = AcceleratorType::Cpu;
    acceleratorDeviceIndices = {0};
}

void QuorvelController::setupAr() {
    // The frame size is needed for the fit, so nothing is placed while it is unknown.
    if (!isOpen() || !arCamera || driver_->width() <= 0 || driver_->height() <= 0)
        return;
    auto& camera = *arCamera;
    ArFitInput input;
    input.frameWidth = driver_->width();
    input.frameHeight = driver_->height();
    input.horizontalFieldOfView = driver_->horizontalFieldOfView();
    input.rotation = driver_->rotation();
    input.textureFlippedHorizontally = driver_->textureFlippedHorizontally();
    input.mirrorHorizontally = driver_->mirrorHorizontally;
    input.cameraRoll = camera.transform().eulerAngles().z;
    // The camera's rect is a fraction of the screen: a width of 0.5 on 1080 pixels gives 540.
    input.viewportWidth = camera.rect.width * static_cast<float>(engine::Screen::width());
    input.viewportHeight = camera.rect.height * static_cast<float>(engine::Screen::height());
    input.farClipPlane = camera.farClipPlane;
    const ArFit fit = fitArCamera(input);
    camera.fieldOfView = fit.cameraFieldOfView;
    // Switched on only now, with the field of view already fitted to the frame.
    camera.gameObject().setActive(true);
    if (!arScreen)
        return;
    auto& quad = arScreen->transform();
    quad.setLocalPosition(fit.quadPosition);
    quad.setLocalScale(fit.quadScale);
    quad.setLocalRotation(fit.quadRotation);
    arScreen->setMaterials({driver_->material()});
}

Vector2 QuorvelController::convertWorld3DToUV(const engine::Transform& screen, Vector3 point3D) {
    // A point at depth 0 has no ray through the quad; it is given the quad's centre.
    if (point3D.z == 0 || !std::isfinite(point3D.z))
        return {0.5f, 0.5f};
    // Follows the ray from the origin through the point to the quad's depth. With an unrotated
    // quad at (0, 0, 10) that is 8 wide, the point (1, 0, 5) moves to (2, 0, 10); in the quad's
    // space that is x = 0.25, and u becomes 0.75.
    const float z = screen.localPosition().z;
    const Vector3 onQuad = point3D * (z / point3D.z);
    const Vector3 local = screen.inverseTransformPoint(onQuad);
    return {local.x + 0.5f, local.y + 0.5f};
}

// Leaves null handles behind, so the caller has to refill or discard the vector. A pose given back
// here is rewritten later even if a reader still holds its handle; whoever needs the values longer
// has to copy them.
void QuorvelController::releasePoses(std::vector<PoseHandle>& poses) {
    for (auto& pose : poses)
        if (pose)
            poseCollector_.push_back(std::move(pose));
}

PoseHandle QuorvelController::allocatePose() {
    if (!isOpen())
        return nullptr;
    PoseHandle pose;
    if (poseCollector_.empty()) {
        pose = std::make_shared<QuorvelPose>();
    } else {
        // A recycled pose still has its old values, which updatePoses then overwrites.
        pose = std::move(poseCollector_.front());
        poseCollector_.pop_front();
    }
    // An array that has the right length keeps its storage; a negative count is taken as 0.
    const auto resize = [](auto& array, int length) {
        if (array.size() != static_cast<std::size_t>(std::max(length, 0)))
            array.assign(static_cast<std::size_t>(std::max(length, 0)), {});
    };
    resize(pose->blendShapeWeights, driver_->numBlendShapes());
    if (pose->eyePositions.size() != 2)
        pose->eyePositions.assign(2, Vector3::zero());
    if (pose->eyeRotations.size() != 2)
        pose->eyeRotations.assign(2, Quaternion::identity());
    if (returnVertices)
        resize(pose->faceMeshVertices, driver_->numFaceMeshVertices());
    if (returnNeutralVertices)
        resize(pose->neutralFaceMeshVertices, driver_->numFaceMeshVertices());
    if (returnLandmarks3D)
        resize(pose->faceLandmarks3D, driver_->numFaceLandmarks());
    if (returnLandmarks2D)
        resize(pose->faceLandmarks2D, driver_->numFaceLandmarks());
    return pose;
}

void QuorvelController::updatePoses() {
    if (!isOpen())
        return;
    if (poseOverrides) {
        // The controller's own poses are recycled once, when overrides take over. Override poses
        // belong to whoever set them and must not enter the collector, where they would be
        // rewritten.
        if (!posesAreOverrides_)
            releasePoses(poses_);
        poses_ = *poseOverrides;
        posesAreOverrides_ = true;
        posesByFaceId_ = {};
        for (const auto& pose : poses_)
            if (pose)
                posesByFaceId_[pose->faceId] = pose;
        return;
    }

    const std::uint64_t timestamp = driver_->timeStampInMicroseconds();
    float fps = 30;
    if (lastFrameTimestampInMicroseconds_ < timestamp) {
        // Whole frames a second, as the tracker has always counted them.
        const std::uint64_t wholeFps = 1000000ull / (timestamp - lastFrameTimestampInMicroseconds_);
        fps = static_cast<float>(wholeFps);
        fps = std::clamp(fps, 15.0f, 120.0f);
    }
    lastFrameTimestampInMicroseconds_ = timestamp;

    const int count = driver_->getNumFaces();
    std::vector<PoseHandle> previous = std::move(poses_);
    const bool previousAreOverrides = posesAreOverrides_;
    std::map<int, PoseHandle> previousById = std::move(posesByFaceId_);
    poses_ = std::vector<PoseHandle>(static_cast<std::size_t>(std::max(count, 0)));
    posesAreOverrides_ = false;
    posesByFaceId_ = {};
    const float exponent = 30.0f / fps;
    // The tracker's own filtered head pose is used only if smoothing is wanted at all; otherwise
    // the raw one avoids its influence.
    const bool filteredHead = movingAverageHeadPosition > 0 || movingAverageHeadRotation > 0;

    for (int i = 0; i < count; ++i) {
        PoseHandle pose = allocatePose();
        auto& p = *pose;
        p.index = i;
        p.faceId = driver_->getFaceId(i);
        driver_->getBlendShapeWeights(i, p.blendShapeWeights);
        const RigidPose head = filteredHead ? driver_->getHeadPose(i) : driver_->getRawHeadPose(i);
        p.headPosition = head.position;
        p.headRotation = head.rotation;
        for (int eye = 0; eye < 2; ++eye) {
            const RigidPose eyePose = driver_->getEyePose(i, eye);
            p.eyePositions[eye] = eyePose.position;
            p.eyeRotations[eye] = eyePose.rotation;
        }
        if (overrideEyeGazeDistance > 0) {
            const Vector3 lookAt = driver_->getLookAtPoint(i);
            const Vector3 middle = (p.eyePositions[0] + p.eyePositions[1]) * 0.5f;
            // Both eyes are turned to one point at the given distance from the middle between
            // them, in the direction of the tracked look-at point. With a distance of 2, a point
            // straight ahead at 0.5 is moved out to 2, and the eyes converge less.
            const Vector3 gaze = middle + (lookAt - middle).normalized() * overrideEyeGazeDistance;
            for (int eye = 0; eye < 2; ++eye)
                p.eyeRotations[eye] =
                    Quaternion::fromToRotation(Vector3::forward(), gaze - p.eyePositions[eye]);
        }
        if (returnVertices)
            driver_->getFaceMeshVertices(i, p.faceMeshVertices);
        if (returnNeutralVertices)
            driver_->getNeutralFaceMeshVertices(i, p.neutralFaceMeshVertices);
        if (returnLandmarks3D)
            driver_->getFaceLandmarks3D(i, true, p.faceLandmarks3D);
        if (returnLandmarks2D)
            driver_->getFaceLandmarks2D(i, p.faceLandmarks2D);

        // The history is matched by face id, since a face may change its index between frames. A
        // face without history starts with its unsmoothed values.
        if (const auto found = previousById.find(p.faceId); found != previousById.end() && found->second) {
            const QuorvelPose& q = *found->second;
            const std::size_t shapes = std::min(p.blendShapeWeights.size(), q.blendShapeWeights.size());
            for (std::size_t k = 0; k < shapes; ++k) {
                // A negative adjustment makes the eye shapes react faster than the others. At 0 or
                // below the new weight is kept as it is, which also keeps negative bases out of
                // the power.
                float factor = movingAverageBlendShapes;
                if (k < blendShapeEyesFlag_.size() && blendShapeEyesFlag_[k])
                    factor += movingAverageEyeBlendShapeAdjustment;
                if (factor > 0)
                    p.blendShapeWeights[k] = engine::mathf::lerp(
                        p.blendShapeWeights[k], q.blendShapeWeights[k], blendWeight(factor, exponent));
            }
            // The blend runs from the new value towards the old one, so a larger factor means a
            // calmer but slower head.
            if (movingAverageHeadPosition > 0)
                p.headPosition = Vector3::lerp(p.headPosition, q.headPosition,
                                               blendWeight(movingAverageHeadPosition, exponent));
            if (movingAverageHeadRotation > 0)
                p.headRotation = Quaternion::slerp(p.headRotation, q.headRotation,
                                                   blendWeight(movingAverageHeadRotation, exponent));
            if (movingAverageEyeRotations > 0 && q.eyeRotations.size() == 2)
                for (int eye = 0; eye < 2; ++eye)
                    p.eyeRotations[eye] = Quaternion::slerp(p.eyeRotations[eye], q.eyeRotations[eye],
                                                            blendWeight(movingAverageEyeRotations, exponent));
        }
        poses_[i] = pose;
        posesByFaceId_[p.faceId] = pose;
    }
    // Done only after the loop, because the old poses are read there for smoothing; released
    // earlier, allocatePose could hand one out and overwrite it.
    if (!previousAreOverrides)
        releasePoses(previous);
}

} // namespace pelmora::facetrack
