/*
 * Drives an avatar from a pose supplied by other code. update() keeps calling initialize() until
 * it has taken effect, and lateUpdate() goes through run(), which lets one retarget() through per
 * frame. retarget() refreshes the recipe's sources and hands them to evaluateRecipe.
 */
#include "facetrack/remote_retargeter.h"

#include "facetrack/quorvel_retargeter.h"
#include "facetrack/recipe_locators.h"
#include "facetrack/retargeter_base.h"
#include "platform/engine/frame_time.h"

namespace pelmora::facetrack {

bool QuorvelRetargeterRemoteBase::hidePoseByThreshold(const QuorvelPose& pose) {
    return facetrack::hidePoseByThreshold(*quorvelController, pose, minHideDistanceSwitch_,
                                          minHideRotationSwitch_);
}

void QuorvelRetargeterRemoteBase::update() {
    if (!initialized)
        initialize();
}

void QuorvelRetargeterRemoteBase::lateUpdate() {
    run();
}

void QuorvelRetargeterRemoteBase::run(const PoseHandle& given) {
    // A run() made earlier in the frame wins, and the one from lateUpdate() then does nothing.
    // Calls before initialization do not use up the frame.
    if (!initialized || currentFrameCount_ == engine::Time::frameCount())
        return;
    currentFrameCount_ = engine::Time::frameCount();
    retarget(given ? given : pose);
}

bool QuorvelRemoteRetargeter::initialize() {
    if (initialized)
        return true;
    if (!recipe)
        return false;
    // This may also fill in quorvelController, so it has to come before the driver is read.
    if (!controllerIsOpen(quorvelController))
        return false;
    PathFinder finder(transform());
    const QuorvelDriver& driver = *quorvelController->driver();
    const RecipeOptions options{.blendShapeNames = driver.blendShapeNames(),
                                .scaleUnit = driver.scaleUnit,
                                .fixHeadPosition = fixHeadPosition,
                                .puffMultiplier = 100};
    compiled_ = compileRecipe(*recipe, options, finder);
    if (pose && quorvelController)
        initialized = true;
    return true;
}

void QuorvelRemoteRetargeter::retarget(const PoseHandle& given) {
    if (compiled_.sourceParams.empty())
        return;
    auto& head = compiled_.sourceParams[compiled_.headPoseIndex];
    // Only the head's translation changes here; the other sources keep their last values, which
    // holds the expression. The null test must come first, as the pose is dereferenced next.
    if (!given || hidePoseByThreshold(*given)) {
        head.translation = {0, 0, -100};
    } else {
        loadPoseSources(compiled_, *given, quorvelController->driver()->numBlendShapes());
        head.rotation = turnHead(head.rotation, rotateHead180, cameraAdditionalRotationLandscape,
                                 cameraAdditionalRotationPortrait);
    }
    evaluateRecipe(compiled_, blend, false);
}

} // namespace pelmora::facetrack
