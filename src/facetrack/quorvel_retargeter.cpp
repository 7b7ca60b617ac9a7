/*
 * Turns a face pose into avatar motion through the source parameters of a compiled recipe.
 * initialize() waits for a recipe and an open controller, and compile() then binds the recipe to
 * the hierarchy. From then on retarget() writes the pose into the sources, adjusts the head
 * rotation and evaluates the recipe. Whether the face was hidden and where its head was carry over
 * from frame to frame and steer the scene camera.
 */
#include "facetrack/quorvel_retargeter.h"

#include <algorithm>

#include "facetrack/recipe_locators.h"
#include "platform/base/json.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::facetrack {

using engine::Quaternion;
using engine::Vector3;

namespace {
const Vector3 kParked{0, 0, -100};
} // namespace

// Each turn is multiplied on the left, so it acts about the fixed axes and not about those of the
// turned head. The portrait turn has to stay after the two about y, or the result changes.
Quaternion turnHead(Quaternion rotation, bool halfTurn, int landscapeDegrees, int portraitDegrees) {
    if (halfTurn)
        rotation = Quaternion::angleAxis(180, Vector3::up()) * rotation;
    rotation = Quaternion::angleAxis(static_cast<float>(landscapeDegrees), Vector3::up()) * rotation;
    return Quaternion::angleAxis(static_cast<float>(portraitDegrees), Vector3::right()) * rotation;
}

void loadPoseSources(CompiledRecipe& recipe, const QuorvelPose& pose, int numBlendShapes) {
    auto& sources = recipe.sourceParams;
    // The cap at headPoseIndex keeps weights out of the head and eye sources, which follow the
    // shapes. With 52 shapes and a pose of 40 weights, 40 are written and the other 12 keep their
    // earlier values.
    const int shapes =
        std::min({numBlendShapes, static_cast<int>(pose.blendShapeWeights.size()), recipe.headPoseIndex});
    for (int i = 0; i < shapes; ++i)
        sources[i].scalar = pose.blendShapeWeights[i];
    auto& head = sources[recipe.headPoseIndex];
    head.translation = pose.headPosition;
    head.rotation = pose.headRotation;
    // Both eyes or none: with fewer than two entries in either array, the eye sources stay as they
    // were.
    if (pose.eyePositions.size() >= 2 && pose.eyeRotations.size() >= 2) {
        sources[recipe.leftEyePoseIndex].translation = pose.eyePositions[0];
        sources[recipe.leftEyePoseIndex].rotation = pose.eyeRotations[0];
        sources[recipe.rightEyePoseIndex].translation = pose.eyePositions[1];
        sources[recipe.rightEyePoseIndex].rotation = pose.eyeRotations[1];
    }
}

void QuorvelRetargeter::applySettings(std::string_view settingsJson) {
    if (settingsJson.empty())
        return;
    const Json settings = Json::parse(settingsJson);
    // A key that is absent or null leaves its field at the present value, so settings may be
    // partial.
    const auto read = [&](const char* key, auto& field) {
        if (const auto found = settings.find(key); found != settings.end() && !found->is_null())
            found->get_to(field);
    };
    if (const auto found = settings.find("Recipe"); found != settings.end() && found->is_string())
        recipe = found->get<std::string>();
    read("FaceIndex", faceIndex);
    read("FaceID", faceId);
    read("FixHeadPosition", fixHeadPosition);
    read("RotateHead180", rotateHead180);
    read("Blend", blend);
    read("PuffMultiplier", puffMultiplier);
    read("CameraAdditionalRotationPortrait", cameraAdditionalRotationPortrait);
    read("CameraAdditionalRotationLandscape", cameraAdditionalRotationLandscape);
    read("toggleRotationLimit", toggleRotationLimit);
    read("rotationLimitX", rotationLimitX);
    read("rotationLimitY", rotationLimitY);
    read("rotationLimitZ", rotationLimitZ);
}

bool QuorvelRetargeter::initialize() {
    if (initialized_)
        return true;
    if (!recipe)
        return false;
    if (!controllerIsOpen(quorvelController))
        return false;
    // If compiling throws, initialized_ stays false and the next call compiles again.
    compile();
    initialized_ = true;
    return true;
}

engine::Transform* QuorvelRetargeter::findByPath(std::string_view path) {
    return PathFinder(transform()).findByPath(path);
}

void QuorvelRetargeter::compile() {
    HierarchyResolver resolver;
    resolver.init(transform());
    const QuorvelDriver& driver = *quorvelController->driver();
    const RecipeOptions options{.blendShapeNames = driver.blendShapeNames(),
                                .scaleUnit = driver.scaleUnit,
                                .fixHeadPosition = fixHeadPosition,
                                .puffMultiplier = puffMultiplier};
    compiled_ = compileRecipe(recipe ? *recipe : std::string(), options, resolver);
}

void QuorvelRetargeter::retarget(const PoseHandle& posePointer) {
    if (compiled_.sourceParams.empty())
        return; // a recipe that compiled to nothing drives nothing
    auto& sources = compiled_.sourceParams;
    auto& head = sources[compiled_.headPoseIndex];
    const bool hidden = !posePointer || hidePoseByThreshold(*posePointer);
    if (hidden) {
        isPoseHidden_ = true;
        head.translation = kParked;
        // Zero stands for "no earlier position": the first frame of a returning face only records
        // where the head is, and the camera does not jump.
        headPositionInLastFrame_ = Vector3::zero();
        resetEmotion_ = true;
    } else {
        const QuorvelPose& pose = *posePointer;
        // The flag starts out true, so the very first face also puts the camera at its default
        // position.
        if (isPoseHidden_) {
            if (movingCameraWhenFixedHead)
                movingCameraWhenFixedHead->transform().setPosition(movingCameraDefaultPosition);
            isPoseHidden_ = false;
        }
        resetEmotion_ = false;
        // Refills the head from the pose, so the turns below start from the tracked rotation and
        // do not pile up over frames.
        loadPoseSources(compiled_, pose, quorvelController->driver()->numBlendShapes());

        Quaternion rotation = turnHead(head.rotation, rotateHead180, cameraAdditionalRotationLandscape,
                                       cameraAdditionalRotationPortrait);
        if (toggleRotationLimit) {
            const auto limit = [](float& component, float degrees) {
                // A limit of 45 holds the quaternion component within -0.5 … 0.5; zero or less
                // leaves it free.
                if (degrees > 0)
                    component = std::clamp(component, -degrees / 90, degrees / 90);
            };
            limit(rotation.x, rotationLimitX);
            limit(rotation.y, rotationLimitY);
            limit(rotation.z, rotationLimitZ);
        }
        head.rotation = rotation;

        if (movingCameraWhenFixedHead && quorvelController->allowCameraMove) {
            if (headPositionInLastFrame_ == Vector3::zero()) {
                headPositionInLastFrame_ = pose.headPosition;
            } else {
                const Vector3 moved = pose.headPosition - headPositionInLastFrame_;
                auto& camera = movingCameraWhenFixedHead->transform();
                // A head move of (1, 2, 3) shifts the camera by (-1, -2, 3): against the head in x
                // and y, with it in z.
                camera.setPosition(camera.position() - Vector3(moved.x, moved.y, -moved.z));
                headPositionInLastFrame_ = pose.headPosition;
            }
        }
    }
    // Runs for a hidden face too, which is how the parked head and the emotion reset get to the
    // targets.
    evaluateRecipe(compiled_, blend, resetEmotion_);
}

} // namespace pelmora::facetrack
