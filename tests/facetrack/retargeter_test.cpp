/*
 * Runs a QuorvelRetargeter on a small avatar and reads back what it did to the body's blend shape,
 * the joints and the camera. Most tests follow one path: addRetargeter attaches the component with
 * a recipe, show hands the controller a list of poses, frames lets time pass, and the result is
 * read from the avatar. The order matters, because blending, the switch modifier and the camera
 * carry state from one frame to the next. The hiding rules are tested more directly, by calling
 * hidePoseByThreshold with flags the test owns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "avatar_fixture.h"
#include "controller_fixture.h"
#include "facetrack/quorvel_retargeter.h"
#include "facetrack/retargeter_base.h"
#include "platform/base/log.h"
#include "platform/engine/render/camera.h"

namespace pelmora::facetrack {
namespace {

using engine::Quaternion;
using engine::Vector3;

// A face straight at the camera has a yaw of 180 degrees.
PoseHandle posed(int faceId, float jaw, float yaw = 180, float z = 0.5f) {
    auto pose = std::make_shared<QuorvelPose>();
    pose->faceId = faceId;
    // 49 matches the size of the usual model's name list, and slot 7 is the one the recipes in
    // these tests read as JawOpen. All other weights stay at 0, so only the jaw can drive a blend
    // shape.
    pose->blendShapeWeights.assign(49, 0);
    pose->blendShapeWeights[7] = jaw;
    pose->headPosition = {0, 0, z};
    pose->headRotation = Quaternion::angleAxis(yaw, Vector3::up());
    pose->eyePositions = {{0.03f, 0, z}, {-0.03f, 0, z}};
    pose->eyeRotations = {Quaternion::identity(), Quaternion::identity()};
    return pose;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own avatar and a
// controller that has already been through frames() in the constructor.
class RetargeterTest : public testing::ControllerFixture {
protected:
    RetargeterTest() {
        makeController();
        frames();
    }

    engine::Ref<QuorvelRetargeter> addRetargeter(std::string recipe) {
        auto retargeter = avatar.root->addComponent<QuorvelRetargeter>();
        retargeter->recipe = std::move(recipe);
        return retargeter;
    }
    // Replaces the whole list, so a face left out of the next call is gone, and an empty list
    // means nobody is in view.
    void show(std::vector<PoseHandle> poses) { controller->poseOverrides = std::move(poses); }
    // Blend shape weights on the body run to 100 while pose weights run to 1: a jaw of 0.5 reads
    // here as 50.
    float jawWeight() const { return avatar.body->getBlendShapeWeight(0); }

    testing::Avatar avatar;
};

TEST_F(RetargeterTest, WaitsForARecipeAndAnOpenController) {
    auto retargeter = avatar.root->addComponent<QuorvelRetargeter>();
    frames();
    EXPECT_FALSE(retargeter->initialized());
    // The recipe is set after a frame has already passed without one, which shows that the
    // component keeps looking for it. Nothing here assigns quorvelController either, yet it is
    // expected to be filled in.
    retargeter->recipe = "blend_shape JawOpen Body JawOpen";
    frames();
    EXPECT_TRUE(retargeter->initialized());
    EXPECT_EQ(retargeter->quorvelController, controller);
}

TEST_F(RetargeterTest, ARecipeThatFailsIsTriedAgainEveryFrame) {
    auto retargeter = addRetargeter("weight Nothing 1");
    log::Capture capture;
    frames(3);
    EXPECT_FALSE(retargeter->initialized());
    EXPECT_THAT(capture.lines(), ::testing::Not(::testing::IsEmpty()));
    // A failed recipe must not be final: replacing the text is enough to initialize on the next
    // frame, with no reset call.
    retargeter->recipe = "weight JawOpen 1";
    frames();
    EXPECT_TRUE(retargeter->initialized());
}

TEST_F(RetargeterTest, DrivesBlendShapesAndJointsFromThePose) {
    addRetargeter(
        "blend_shape JawOpen Body JawOpen\n"
        "rotate JawOpen Armature/Head/Jaw 20 1 0 0\n"
        "rotate HeadPose Head");
    show({posed(1, 0.5f, 180 + 30)});
    frames(2);
    EXPECT_NEAR(jawWeight(), 50, 1e-3);
    // Half of 20 degrees about left.
    EXPECT_EQ(avatar.jaw->localRotation(), Quaternion::angleAxis(10, Vector3::left()));
    // Turned 180 degrees first: a face looking into the camera leaves the head at rest.
    EXPECT_EQ(avatar.head->localRotation(), Quaternion::angleAxis(30, Vector3::up()));
}

TEST_F(RetargeterTest, AHiddenFaceRelaxesTheFaceAndParksTheHead) {
    auto retargeter = addRetargeter(
        "blend_shape JawOpen Body JawOpen\n"
        "rotate JawOpen Armature/Head/Jaw 20 1 0 0\n"
        "translate HeadPose Head");
    // The default is true, so it has to be turned off before the head's position can be checked.
    retargeter->fixHeadPosition = false;
    show({posed(1, 1)});
    frames(2);
    EXPECT_NEAR(jawWeight(), 100, 1e-3);
    const auto jawRotation = avatar.jaw->localRotation();
    show({});
    frames();
    EXPECT_EQ(jawWeight(), 0);
    // Losing the face sets the blend shape to 0 at once, but the jaw joint keeps its last
    // rotation.
    EXPECT_EQ(avatar.jaw->localRotation(), jawRotation);
    EXPECT_EQ(avatar.head->localPosition(), Vector3(0, 1.5f, -100));
    EXPECT_TRUE(retargeter->resetEmotion());
}

TEST_F(RetargeterTest, HidesAFaceTurnedAwayWithHysteresis) {
    // Defaults: 55 degrees with a window of a tenth.
    QuorvelPose pose = *posed(1, 0);
    bool distance = false;
    // These flags carry the hidden state from call to call. The window is 5.5 degrees, a tenth of
    // 55, so a visible face hides above 60.5 and a hidden one returns below 49.5. That is why 50
    // still counts as hidden after 60.6, and why the order of the checks below matters.
    bool turned = false;
    const auto hiddenAt = [&](float away) {
        pose.headRotation = Quaternion::angleAxis(180 + away, Vector3::up());
        return hidePoseByThreshold(*controller, pose, distance, turned);
    };
    EXPECT_FALSE(hiddenAt(60.4f));
    EXPECT_TRUE(hiddenAt(60.6f));
    EXPECT_TRUE(hiddenAt(50));
    EXPECT_FALSE(hiddenAt(49.4f));
    EXPECT_FALSE(hiddenAt(-60.4f));
    EXPECT_TRUE(hiddenAt(-61));
}

TEST_F(RetargeterTest, HidesAFaceTooFarAwayWithoutHysteresis) {
    controller->minHideDistanceByMeter = 0.8f;
    bool distance = false;
    bool turned = false;
    // Exactly at the limit the face is still visible. 0.81 hides it and 0.79 shows it again
    // straight away, with no window in between.
    EXPECT_FALSE(hidePoseByThreshold(*controller, *posed(1, 0, 180, 0.8f), distance, turned));
    EXPECT_TRUE(hidePoseByThreshold(*controller, *posed(1, 0, 180, 0.81f), distance, turned));
    EXPECT_FALSE(hidePoseByThreshold(*controller, *posed(1, 0, 180, 0.79f), distance, turned));
}

TEST_F(RetargeterTest, DropsAHiddenFaceWhenAsked) {
    controller->dropFaceOnHide = true;
    auto pose = posed(1, 0, 180 + 90);
    // Differs from the faceId of 1 on purpose: the tracker must be told the index of the face, not
    // its id.
    pose->index = 3;
    bool distance = false;
    bool turned = false;
    EXPECT_TRUE(hidePoseByThreshold(*controller, *pose, distance, turned));
    EXPECT_EQ(tracker->droppedFaces, (std::vector<int>{3}));
}

TEST_F(RetargeterTest, FollowsAFaceById) {
    auto retargeter = addRetargeter("blend_shape JawOpen Body JawOpen");
    // With the index at -1 the id decides. Face 3 is second in the list and gives 70. Once it has
    // gone, face 1 must not take its place, so the weight drops to 0.
    retargeter->faceIndex = -1;
    retargeter->faceId = 3;
    show({posed(1, 0.2f), posed(3, 0.7f)});
    frames(2);
    EXPECT_NEAR(jawWeight(), 70, 1e-3);
    show({posed(1, 0.2f)});
    frames();
    EXPECT_EQ(jawWeight(), 0);
}

TEST_F(RetargeterTest, RetargetsOncePerFrame) {
    auto retargeter = addRetargeter("blend_shape JawOpen Body JawOpen\nadd JawOpen 0.1");
    // With a blend of one half and an added 0.1, any further pass would move the weight. Both run
    // calls below fall in a frame that is already done, so they must change nothing, even when
    // given another pose.
    retargeter->blend = 0.5f;
    show({posed(1, 0.8f)});
    frames();
    frames();
    const float once = jawWeight();
    retargeter->run();
    retargeter->run(posed(1, 0));
    EXPECT_EQ(jawWeight(), once);
}

TEST_F(RetargeterTest, BlendHalvesTheDistanceEveryFrame) {
    auto retargeter =
        addRetargeter("blend_shape JawOpen Body JawOpen\nrotate JawOpen Armature/Head/Jaw 80 1 0 0");
    retargeter->blend = 0.5f;
    show({posed(1, 1)});
    frames();
    // The blend shape heads for 100 and the joint for 80 degrees. Each frame covers half of what
    // is left: 50 then 75, and 40 then 60.
    EXPECT_NEAR(jawWeight(), 50, 1e-3);
    EXPECT_NEAR(Quaternion::angle(avatar.jaw->localRotation(), Quaternion::identity()), 40, 1e-2);
    frames();
    EXPECT_NEAR(jawWeight(), 75, 1e-3);
    EXPECT_NEAR(Quaternion::angle(avatar.jaw->localRotation(), Quaternion::identity()), 60, 1e-2);
}

TEST_F(RetargeterTest, LimitsTheHeadRotation) {
    auto retargeter = addRetargeter("rotate HeadPose Head");
    retargeter->toggleRotationLimit = true;
    retargeter->rotationLimitY = 45;
    // A turn of 90 degrees is past the default hiding angle. Zero here keeps the face in use, so
    // that the limit has something to act on.
    controller->minHideRotationByAngle = 0;
    show({posed(1, 0, 180 + 90)});
    frames(2);
    // Only the component is held: w stays as it was and nothing is normalised.
    const auto& head = retargeter->compiled().sourceParams[retargeter->compiled().headPoseIndex].rotation;
    // A 90 degree turn has y and w both at about 0.707, and the limit brings y alone down to 0.5.
    // The absolute values are there because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::abs(head.y), 0.5f, 1e-5);
    EXPECT_NEAR(std::abs(head.w), std::sqrt(0.5f), 1e-5);
}

TEST_F(RetargeterTest, ModifiersShapeTheParameters) {
    // The switch turns on above 0.67 and off below 0.33; the clamp holds the head within 30 degrees.
    addRetargeter(
        "switch JawOpen\n"
        "blend_shape JawOpen Body JawOpen\n"
        "clamp HeadPose 30\n"
        "rotate HeadPose Head");
    // Each step starts from the switch state the last one left: 0.5 gives 0 before the switch has
    // turned on and 100 after.
    const auto step = [&](float jaw, float away) {
        show({posed(1, jaw, 180 + away)});
        frames();
        return jawWeight();
    };
    frames();
    EXPECT_EQ(step(0.5f, 0), 0);
    EXPECT_EQ(step(0.7f, 0), 100);
    EXPECT_EQ(step(0.5f, 0), 100);
    EXPECT_EQ(step(0.3f, -10), 0);
    // 350 degrees is -10: within the clamp.
    EXPECT_EQ(avatar.head->localRotation(), Quaternion::angleAxis(-10, Vector3::up()));
    step(0.3f, 45);
    EXPECT_EQ(avatar.head->localRotation(), Quaternion::angleAxis(30, Vector3::up()));
}

TEST_F(RetargeterTest, MovesTheCameraAgainstTheHeadInsteadOfTheAvatar) {
    auto cameraObject = engine::GameObject::create("Main Camera");
    auto camera = cameraObject->addComponent<engine::Camera>();
    auto retargeter = addRetargeter("rotate HeadPose Head");
    retargeter->movingCameraWhenFixedHead = camera;
    retargeter->movingCameraDefaultPosition = {0, 1, -2};
    // The face at z 0.5 puts the camera in its default place, and later moves are measured from
    // there. A shift of 0.05 in x and 0.1 in z then takes the camera from (0, 1, -2) to (-0.05, 1,
    // -1.9): x is reversed, z is added.
    show({posed(1, 0, 180, 0.5f)});
    frames(2);
    EXPECT_EQ(cameraObject->transform().position(), Vector3(0, 1, -2));
    auto moved = posed(1, 0, 180, 0.6f);
    moved->headPosition.x = 0.05f;
    show({moved});
    frames();
    EXPECT_EQ(cameraObject->transform().position(), Vector3(-0.05f, 1, -1.9f));
    controller->allowCameraMove = false;
    show({posed(1, 0, 180, 0.9f)});
    frames();
    EXPECT_EQ(cameraObject->transform().position(), Vector3(-0.05f, 1, -1.9f));
    // Hidden, then back: the camera returns to its place.
    controller->allowCameraMove = true;
    show({});
    frames();
    show({posed(1, 0, 180, 0.5f)});
    frames();
    EXPECT_EQ(cameraObject->transform().position(), Vector3(0, 1, -2));
}

TEST_F(RetargeterTest, ARecipeOfJsonDrivesNothingAndDoesNotFail) {
    // Text that is JSON counts as a valid recipe without any effect, so the component initializes
    // while a fully open jaw leaves the weight at 0.
    auto retargeter = addRetargeter("{}");
    show({posed(1, 1)});
    frames(3);
    EXPECT_TRUE(retargeter->initialized());
    EXPECT_EQ(jawWeight(), 0);
}

TEST_F(RetargeterTest, ReadsItsSettingsFromABundleNode) {
    auto retargeter = avatar.root->addComponent<QuorvelRetargeter>();
    // FixHeadPosition is left out of the node on purpose: a missing key must leave the field at
    // its default.
    retargeter->applySettings(R"({"Recipe": "weight JawOpen 1", "Blend": 0.25, "RotateHead180": false})");
    EXPECT_EQ(retargeter->recipe, "weight JawOpen 1");
    EXPECT_EQ(retargeter->blend, 0.25f);
    EXPECT_FALSE(retargeter->rotateHead180);
    EXPECT_TRUE(retargeter->fixHeadPosition);
}

} // namespace
} // namespace pelmora::facetrack
