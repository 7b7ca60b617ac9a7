// The remote retargeter: the recipe retargeter's twin for a pose handed in from outside. Whoever
// drives it stores a pose in `pose`, or passes one to run(); it applies that pose at most once per
// frame. It compiles the same recipes with the same code, but finds targets by plain relative paths
// (one object a line), has no cheek-puff multiplier, no head limits and no moving camera, and a
// hidden face only parks the head: the blend shapes keep the last expression.
//
// It still needs the scene's controller, for the model's blend-shape names, the scale unit and the
// hide settings. Until a pose is supplied, the recipe is compiled again every frame. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "facetrack/quorvel_controller.h"
#include "facetrack/quorvel_pose.h"
#include "facetrack/recipe.h"
#include "platform/engine/scene/component.h"

namespace pelmora::facetrack {

class QuorvelRetargeterRemoteBase : public engine::Component {
public:
    engine::Ref<QuorvelController> quorvelController;
    bool initialized = false;
    PoseHandle pose;

    void run(const PoseHandle& pose = nullptr);
    bool hidePoseByThreshold(const QuorvelPose& pose);
    virtual bool initialize() = 0;

protected:
    virtual void retarget(const PoseHandle& pose) = 0;
    void update() override;
    void lateUpdate() override;

    bool minHideDistanceSwitch_ = false;
    bool minHideRotationSwitch_ = false;
    int currentFrameCount_ = -1;
};

class QuorvelRemoteRetargeter : public QuorvelRetargeterRemoteBase {
public:
    std::optional<std::string> recipe;
    bool fixHeadPosition = false;
    bool rotateHead180 = false;
    // "Set 0.0 ~ 1.0 to blend with existing animations. Useful to ease in and ease out."
    float blend = 1;
    int cameraAdditionalRotationPortrait = 0;
    int cameraAdditionalRotationLandscape = 0;

    bool initialize() override;
    const CompiledRecipe& compiled() const { return compiled_; }

protected:
    void retarget(const PoseHandle& pose) override;

private:
    CompiledRecipe compiled_;
};

} // namespace pelmora::facetrack
