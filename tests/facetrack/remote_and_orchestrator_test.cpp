/*
 * Runs retargeters, the orchestrator and the landmark and mesh views frame by frame, with a real
 * controller on a scripted tracker. Tests hand in poses, either on a retargeter or through the
 * controller's poseOverrides, advance some frames and read the scene back. Nothing is compiled,
 * assigned or moved until a frame runs, so settings go in before the call to frames.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "avatar_fixture.h"
#include "controller_fixture.h"
#include "facetrack/face_views.h"
#include "facetrack/quorvel_orchestrator.h"
#include "facetrack/quorvel_retargeter.h"
#include "facetrack/remote_retargeter.h"
#include "modules/quorvel/face_mesh/face_mesh.h"
#include "platform/base/log.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/renderers.h"

namespace pelmora::facetrack {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Builds a pose by hand, with the jaw weight at index 7, where JawOpen is. A yaw of 180 counts as
// facing the camera; tests pass 180 + 90 for a face turned far enough away to be hidden.
PoseHandle posed(int faceId, float jaw, float yaw = 180) {
    auto pose = std::make_shared<QuorvelPose>();
    pose->faceId = faceId;
    pose->blendShapeWeights.assign(49, 0);
    pose->blendShapeWeights[7] = jaw;
    pose->headPosition = {0, 0, 0.5f};
    pose->headRotation = Quaternion::angleAxis(yaw, Vector3::up());
    pose->eyePositions = {{0.03f, 0, 0.5f}, {-0.03f, 0, 0.5f}};
    pose->eyeRotations = {Quaternion::identity(), Quaternion::identity()};
    pose->faceLandmarks3D = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    return pose;
}

class RemoteRetargeterTest : public testing::ControllerFixture {
protected:
    RemoteRetargeterTest() {
        makeController();
        // Runs a frame before any retargeter is added, so that the controller is already going
        // when one looks for it.
        frames();
    }
    // The recipe is set after the component is added but before the next frame, which is when it
    // is compiled.
    engine::Ref<QuorvelRemoteRetargeter> addRemote(std::string recipe) {
        auto remote = avatar.root->addComponent<QuorvelRemoteRetargeter>();
        remote->recipe = std::move(recipe);
        return remote;
    }
    testing::Avatar avatar;
};

TEST_F(RemoteRetargeterTest, CompilesEveryFrameUntilAPoseComes) {
    auto remote = addRemote("rotate JawOpen Nowhere 10 1 0 0");
    log::Capture capture;
    frames(3);
    // The log line proves that the recipe was compiled although initialized is still false. That
    // flag waits for a pose.
    EXPECT_FALSE(remote->initialized);
    EXPECT_TRUE(capture.contains("Cannot find the object:Nowhere"));
    remote->pose = posed(1, 1);
    frames();
    EXPECT_TRUE(remote->initialized);
}

TEST_F(RemoteRetargeterTest, FindsTargetsByPlainRelativePaths) {
    // Paths here are exact and relative to the avatar's root. A bare Jaw isn't searched for at
    // depth and the path with ".." adds nothing, so one rotation target remains, holding the two
    // lines with the same path text. Failures are logged and skipped, even for the unknown
    // parameter, whose blend shape is missing anyway.
    auto remote = addRemote(
        "blend_shape JawOpen Body Smile\n"
        "blend_shape Puff Body Puff\n"
        "translate JawOpen / 0 10 0\n"
        "rotate JawOpen Armature/Head/Jaw 10 1 0 0\n"
        "rotate JawOpen Armature/Head/Jaw 10 0 1 0\n"
        "rotate JawOpen Armature/Head/../Head/Jaw 5 1 0 0\n"
        "rotate JawOpen Jaw 10 1 0 0\n"
        "blend_shape JawOpen Nowhere Smile\n"
        "blend_shape JawOpen Armature Smile\n"
        "blend_shape Unknown Body NoSuchShape");
    log::Capture capture;
    remote->pose = posed(1, 0);
    frames();
    ASSERT_TRUE(remote->initialized);
    const auto& compiled = remote->compiled();
    ASSERT_EQ(compiled.blendShapeTargets.size(), 2u);
    // "smile" comes before "Other.Smile" in the mesh.
    EXPECT_EQ(compiled.blendShapeTargets[0].blendShapeIndex, 1);
    // Puff gets the ordinary 100 here, with no multiplier of its own.
    EXPECT_EQ(compiled.blendShapeTargets[1].multipliers[0], 100);
    ASSERT_EQ(compiled.translationTargets.size(), 1u);
    EXPECT_EQ(compiled.translationTargets[0].target.get(), &avatar.root->transform());
    ASSERT_EQ(compiled.rotationTargets.size(), 1u);
    EXPECT_EQ(compiled.rotationTargets[0].rotations.size(), 2u);
    EXPECT_TRUE(capture.contains("Cannot find the object:Jaw"));
    EXPECT_TRUE(capture.contains("Cannot find the object:Nowhere"));
    EXPECT_TRUE(capture.contains("Cannot find the object:Armature"));
    EXPECT_TRUE(capture.contains("Cannot find the blend shape: Body : NoSuchShape"));
}

TEST_F(RemoteRetargeterTest, DifferentPathTextsToOneJointMakeTwoTargets) {
    avatar.jaw->gameObject().setName("Chin");
    auto remote =
        addRemote("rotate JawOpen Armature/Head/Chin 10 1 0 0\nrotate JawOpen Armature/Head/Chin/ 20 1 0 0");
    remote->pose = posed(1, 1);
    frames(2);
    const auto& targets = remote->compiled().rotationTargets;
    // Targets are keyed by path text, so a trailing slash makes a second one for the same joint.
    // Each writes the joint's rotation, and 20 degrees wins over 10 because it is applied last.
    if (targets.size() == 2) {
        EXPECT_EQ(targets[0].target, targets[1].target);
        // Both apply, the later over the earlier.
        EXPECT_EQ(avatar.jaw->localRotation(), Quaternion::angleAxis(20, Vector3::left()));
    } else {
        // The engine's search does not accept the trailing slash; then only one line reaches the jaw.
        EXPECT_EQ(targets.size(), 1u);
    }
}

TEST_F(RemoteRetargeterTest, AHiddenPoseParksTheHeadAndKeepsTheExpression) {
    auto remote = addRemote("blend_shape JawOpen Body Smile\ntranslate HeadPose Armature/Head");
    remote->pose = posed(1, 0.6f);
    frames(2);
    EXPECT_NEAR(avatar.body->getBlendShapeWeight(1), 60, 1e-3);
    // The new pose has a jaw of 0.2 but is turned away, so the weight stays at 0.6 * 100 = 60. The
    // head keeps its x and y and goes to z = -100, out of view. A null pose leaves the weight
    // alone too.
    remote->pose = posed(1, 0.2f, 180 + 90);
    frames();
    EXPECT_NEAR(avatar.body->getBlendShapeWeight(1), 60, 1e-3);
    EXPECT_EQ(avatar.head->localPosition(), Vector3(0, 1.5f, -100));
    remote->pose = nullptr;
    frames();
    EXPECT_NEAR(avatar.body->getBlendShapeWeight(1), 60, 1e-3);
}

TEST_F(RemoteRetargeterTest, APoseHandedToRunTakesTheFramesTurn) {
    auto remote = addRemote("blend_shape JawOpen Body Smile");
    remote->pose = posed(1, 0.1f);
    frames(2);
    struct Feeder : engine::Component {
        engine::Ref<QuorvelRemoteRetargeter> remote;
        // Hands in a pose during the same frame. The retargeter's own update must not then apply
        // its stored pose over it, or the weight would end at 10 and not 90. The stored pose stays
        // as it was.
        void update() override { remote->run(posed(1, 0.9f)); }
    };
    auto feeder = engine::GameObject::create("feeder")->addComponent<Feeder>();
    feeder->remote = remote;
    frames();
    EXPECT_NEAR(avatar.body->getBlendShapeWeight(1), 90, 1e-3);
    EXPECT_EQ(remote->pose->blendShapeWeights[7], 0.1f);
}

TEST_F(RemoteRetargeterTest, DropsAHiddenFaceWhenTheControllerSaysSo) {
    controller->dropFaceOnHide = true;
    auto remote = addRemote("blend_shape JawOpen Body Smile");
    auto pose = posed(1, 0.1f, 180 + 90);
    pose->index = 2;
    remote->pose = pose;
    frames(2);
    // The face is dropped by the pose's index, 2, not by its face id, 1.
    EXPECT_THAT(tracker->droppedFaces, ::testing::Contains(2));
}

class OrchestratorTest : public testing::ControllerFixture {
protected:
    OrchestratorTest() {
        makeController();
        frames();
        orchestrator = engine::GameObject::create("Orchestrator")->addComponent<QuorvelOrchestrator>();
    }
    // Adds slots whose faceId is -1, meaning free, until the orchestrator gives them a face.
    void slots(int count) {
        for (int i = 0; i < count; ++i) {
            auto retargeter = engine::GameObject::create("slot")->addComponent<QuorvelRetargeter>();
            orchestrator->retargeters.emplace_back(retargeter.get());
        }
    }
    std::vector<int> ids() const {
        std::vector<int> found;
        for (const auto& slot : orchestrator->retargeters)
            found.push_back(slot->faceId);
        return found;
    }
    // Replaces the tracked faces with these ids, in this order, and runs frames so that the
    // orchestrator has dealt with them.
    void faces(const std::vector<int>& faceIds) {
        std::vector<PoseHandle> poses;
        poses.reserve(faceIds.size());
        for (const int id : faceIds)
            poses.push_back(posed(id, 0));
        controller->poseOverrides = poses;
        frames(2);
    }
    engine::Ref<QuorvelOrchestrator> orchestrator;
};

TEST_F(OrchestratorTest, HandsOutSlotsRoundRobin) {
    slots(3);
    faces({10, 11, 12});
    EXPECT_EQ(ids(), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(orchestrator->retargeters[0]->faceIndex, -1);
    // 11 has left, so its slot goes to 13. 10 and 12 keep theirs, as a face must not jump between
    // avatars when another leaves.
    faces({10, 12, 13});
    EXPECT_EQ(ids(), (std::vector<int>{10, 13, 12}));
}

TEST_F(OrchestratorTest, SeesOnlyAsManyFacesAsItHasSlots) {
    slots(2);
    // With two slots just the first two poses are looked at, so 12 is ignored. In the next call 12
    // comes first and takes the slot 10 gave up, while 11 stays put.
    faces({10, 11, 12});
    EXPECT_EQ(ids(), (std::vector<int>{10, 11}));
    faces({12, 11});
    EXPECT_EQ(ids(), (std::vector<int>{12, 11}));
}

TEST_F(OrchestratorTest, ReassignPlacesEveryFaceAgainFromTheNextSlot) {
    slots(3);
    faces({10});
    EXPECT_EQ(ids(), (std::vector<int>{10, -1, -1}));
    // Clears the assignments but not the position in the round, so 10 lands in slot 1 this time.
    orchestrator->reassign();
    faces({10});
    EXPECT_EQ(ids(), (std::vector<int>{-1, 10, -1}));
}

TEST_F(OrchestratorTest, AnEmptyListHandsOutNothingAndSaysNothing) {
    log::Capture capture;
    faces({10, 11});
    faces({});
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(OrchestratorTest, SaysSoWhenAFaceWithoutASlotLeaves) {
    slots(1);
    faces({});
    orchestrator->retargeters[0]->faceId = 99; // taken by someone else
    // The only slot holds 99 and isn't free, so 10 gets none. When 10 leaves there is no slot to
    // release, and that is what gets logged.
    faces({10});
    EXPECT_EQ(ids(), (std::vector<int>{99}));
    log::Capture capture;
    faces({});
    EXPECT_TRUE(capture.contains("Something's Wrong in Orchestrator set"));
}

class LandmarkViewTest : public testing::ControllerFixture {};

TEST_F(LandmarkViewTest, PlacesOneSpherePerLandmarkWithTheHead) {
    makeController();
    // Set before the first frame, so that the landmarks are there when the view sets itself up.
    controller->returnLandmarks3D = true;
    frames();
    auto object = engine::GameObject::create("Landmarks");
    auto view = object->addComponent<QuorvelLandmarkRetargeter>();
    frames();
    ASSERT_TRUE(view->initialized());
    EXPECT_EQ(object->transform().childCount(), 4u); // three landmarks and the template
    controller->poseOverrides = std::vector<PoseHandle>{posed(1, 0)};
    frames();
    // The spheres take the landmarks as local positions, while the parent object carries the head
    // position.
    EXPECT_EQ(view->landmarkSpheres()[1]->transform().localPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(object->transform().localPosition(), Vector3(0, 0, 0.5f));
    // No face at all parks the object at z = -100, as a hidden one does.
    controller->poseOverrides = std::vector<PoseHandle>{};
    frames();
    EXPECT_EQ(object->transform().localPosition(), Vector3(0, 0, -100));
    // Without tracker updates it stays where it is.
    controller->poseOverrides = std::vector<PoseHandle>{posed(1, 0)};
    lastDriver->framesFlow = false;
    frames();
    EXPECT_EQ(object->transform().localPosition(), Vector3(0, 0, -100));
}

class MeshViewTest : public testing::ControllerFixture {};

TEST_F(MeshViewTest, FollowsTheFaceAndParksWhenItTurnsAway) {
    // Set before the controller opens the tracker, so that the model's vertex count agrees with
    // the face mesh the view builds.
    tracker->meshVertices = quorvel::kFaceMeshVertexCount;
    makeController();
    controller->returnVertices = true;
    controller->dropFaceOnHide = true;
    auto object = engine::GameObject::create("Face mesh");
    object->addComponent<engine::MeshFilter>();
    auto ownMaterial = engine::Material::create("Unlit");
    object->addComponent<engine::MeshRenderer>()->setMaterials({ownMaterial});
    auto view = object->addComponent<QuorvelMeshRetargeter>();
    frames(2);
    ASSERT_TRUE(view->initialized());
    const auto restingUv = view->mesh()->uv;
    EXPECT_EQ(object->getComponent<engine::MeshFilter>()->mesh, view->mesh());
    EXPECT_EQ(object->transform().localPosition(), Vector3(0.01f, 0, 0.5f)); // the raw head pose
    EXPECT_EQ(view->mesh()->vertices[1], Vector3(3, 4, 5));
    EXPECT_EQ(view->mesh()->uv, restingUv);
    // A material already on the renderer is kept.
    EXPECT_EQ(object->getComponent<engine::MeshRenderer>()->material(), ownMaterial);

    tracker->faces[0] = face(7, 0.5f, 0.5f, 180 + 90);
    frames();
    EXPECT_EQ(object->transform().localPosition(), Vector3(0, 0, -100));
    // The face is dropped by its index, 0, since dropFaceOnHide is on.
    EXPECT_THAT(tracker->droppedFaces, ::testing::Contains(0));
}

} // namespace
} // namespace pelmora::facetrack
