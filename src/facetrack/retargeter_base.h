// The avatar side of tracking: a component that follows one tracked face. It finds the scene's
// controller, fetches its face's pose after each tracker update (by index, or by face id when
// faceIndex is below 0), retargets at most once per frame in the late update, and counts a face
// as hidden when it is too far away or turned too far aside.
//
// Subclasses initialise lazily: initialize() is tried every frame until it succeeds. Main thread only.
#pragma once

#include "facetrack/quorvel_controller.h"
#include "facetrack/quorvel_pose.h"
#include "platform/engine/scene/component.h"

namespace pelmora::facetrack {

// The hide test of every retargeter: hidden beyond the controller's distance, or turned away by more
// than its angle (with a window of hysteresis). Drops the face from the tracker when the controller
// asks for that.
bool hidePoseByThreshold(QuorvelController& controller, const QuorvelPose& pose, bool& distanceSwitch,
                         bool& rotationSwitch);

// The controller of the loaded scenes; empty when there is none.
engine::Ref<QuorvelController> findController();

// The first step of every lazy initialisation: finds the controller when the handle is empty and
// tells whether it is there and open.
bool controllerIsOpen(engine::Ref<QuorvelController>& controller);

class QuorvelRetargeterBase : public engine::Component {
public:
    // Followed by index unless below 0; the orchestrator sets it to -1 and hands out face ids.
    // Marked for scenes as "Not used any more. Please Try to use QuorvelOrchestrator from now on".
    int faceIndex = 0;
    int faceId = 0;
    engine::Ref<QuorvelController> quorvelController;

    bool initialized() const { return initialized_; }
    const PoseHandle& pose() const { return pose_; }
    void run(const PoseHandle& pose = nullptr);
    bool hidePoseByThreshold(const QuorvelPose& pose);
    static bool applySwitch(float threshold, float windowSize, float value, bool& onOff);

    virtual bool initialize() = 0;

protected:
    virtual void retarget(const PoseHandle& pose) = 0;
    void update() override;
    void lateUpdate() override;
    PoseHandle fetchPose() const;

    bool initialized_ = false;
    bool minHideDistanceSwitch_ = false;
    bool minHideRotationSwitch_ = false;
    PoseHandle pose_;
    int currentFrameCount_ = -1;
};

} // namespace pelmora::facetrack
