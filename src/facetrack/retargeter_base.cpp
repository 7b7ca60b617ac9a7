/*
 * Holds the hide test, the controller lookup and the per-frame flow of the local retargeters.
 * update() calls initialize() until initialized_ is set; lateUpdate() refreshes the stored pose
 * and passes control to run(), which calls retarget() at most once per frame. The free functions
 * keep no state: callers pass in their own switches and controller reference.
 */
#include "facetrack/retargeter_base.h"

#include <cmath>

#include "platform/engine/frame_time.h"
#include "platform/engine/scene/objects.h"

namespace pelmora::facetrack {

bool hidePoseByThreshold(QuorvelController& controller, const QuorvelPose& pose, bool& distanceSwitch,
                         bool& rotationSwitch) {
    distanceSwitch =
        controller.minHideDistanceByMeter > 0 && pose.headPosition.z > controller.minHideDistanceByMeter;
    if (controller.minHideRotationByAngle > 0) {
        const float yaw = pose.headRotation.eulerAngles().y;
        const float window = controller.minHideRotationWindowFraction;
        // The previous result moves the threshold, so a face near the limit does not flicker. With
        // 40 degrees and a window of 0.1, it hides above 44 and returns at 36 or below. Yaw is
        // measured from 180.
        const float threshold =
            controller.minHideRotationByAngle * (rotationSwitch ? 1 - window : 1 + window);
        rotationSwitch = std::abs(yaw - 180) > threshold;
    } else {
        // Clearing the switch makes the test start from the wider threshold if the limit is turned
        // on again.
        rotationSwitch = false;
    }
    const bool hidden = distanceSwitch || rotationSwitch;
    if (hidden && controller.dropFaceOnHide && controller.driver())
        controller.driver()->dropFace(pose.index);
    return hidden;
}

engine::Ref<QuorvelController> findController() {
    return engine::findObjectOfType<QuorvelController>();
}

bool controllerIsOpen(engine::Ref<QuorvelController>& controller) {
    // Searches the scene only while the reference is empty, and leaves the result with the caller.
    if (!controller)
        controller = findController();
    return controller && controller->isOpen();
}

bool QuorvelRetargeterBase::hidePoseByThreshold(const QuorvelPose& pose) {
    return facetrack::hidePoseByThreshold(*quorvelController, pose, minHideDistanceSwitch_,
                                          minHideRotationSwitch_);
}

bool QuorvelRetargeterBase::applySwitch(float threshold, float windowSize, float value, bool& onOff) {
    onOff = value > threshold * (onOff ? 1 - windowSize : 1 + windowSize);
    return onOff;
}

void QuorvelRetargeterBase::update() {
    if (!initialized_)
        initialize();
}

PoseHandle QuorvelRetargeterBase::fetchPose() const {
    // A negative faceIndex selects the face by faceId instead.
    return faceIndex < 0 ? quorvelController->getPoseByFaceId(faceId)
                         : quorvelController->getPoseByIndex(faceIndex);
}

void QuorvelRetargeterBase::lateUpdate() {
    if (!quorvelController)
        return;
    // Between controller updates the last pose is kept and applied again.
    if (quorvelController->didUpdate())
        pose_ = fetchPose();
    run();
}

void QuorvelRetargeterBase::run(const PoseHandle& pose) {
    if (!initialized_)
        return;
    if (currentFrameCount_ == engine::Time::frameCount())
        return;
    currentFrameCount_ = engine::Time::frameCount();
    retarget(pose ? pose : pose_);
}

} // namespace pelmora::facetrack
