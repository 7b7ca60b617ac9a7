// The recipe retargeter: moves an avatar's blend shapes and joints with one tracked face, as its
// recipe (recipe.h) says. The recipe is compiled once, when the controller is open; paths are
// resolved through an index of the hierarchy below this object.
//
// A hidden face (or none) parks the head translation at (0, 0, -100) and drives every blend shape
// to 0. In the moving-camera mode the scene camera moves against the head instead of the avatar.
// Main thread only.
#pragma once

#include <optional>
#include <string>

#include "facetrack/recipe.h"
#include "facetrack/retargeter_base.h"

namespace pelmora::engine {
class Camera;
}

namespace pelmora::facetrack {

class QuorvelRetargeter : public QuorvelRetargeterBase {
public:
    std::optional<std::string> recipe;
    bool fixHeadPosition = true;
    bool rotateHead180 = true;
    float blend = 1;
    float puffMultiplier = 100;
    int cameraAdditionalRotationPortrait = 0;
    int cameraAdditionalRotationLandscape = 0;
    engine::Ref<engine::Camera> movingCameraWhenFixedHead;
    bool toggleRotationLimit = false;
    float rotationLimitX = 0;
    float rotationLimitY = 0;
    float rotationLimitZ = 0;
    engine::Vector3 movingCameraDefaultPosition;

    // Reads the settings of a bundle's node: {"Recipe": "...", "FixHeadPosition": true, ...}.
    void applySettings(std::string_view settingsJson);

    bool initialize() override;
    void compile();
    // This object for "/", else the descendant at that relative path; null when there is none.
    engine::Transform* findByPath(std::string_view path);
    const CompiledRecipe& compiled() const { return compiled_; }
    bool resetEmotion() const { return resetEmotion_; }

protected:
    void retarget(const PoseHandle& pose) override;

private:
    CompiledRecipe compiled_;
    engine::Vector3 headPositionInLastFrame_;
    bool resetEmotion_ = false;
    bool isPoseHidden_ = true;
};

// Fills the sources of a compiled recipe from a pose: one weight per model blend shape (as far as
// the pose has them), the head and the two eyes.
void loadPoseSources(CompiledRecipe& recipe, const QuorvelPose& pose, int numBlendShapes);

// The head's rotation as the avatar takes it: half a turn about y when asked, then the camera's
// extra turns in degrees, about y in landscape and about x in portrait.
engine::Quaternion turnHead(engine::Quaternion rotation, bool halfTurn, int landscapeDegrees,
                            int portraitDegrees);

} // namespace pelmora::facetrack
