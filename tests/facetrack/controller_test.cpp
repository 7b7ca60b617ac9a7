/*
 * Drives the tracking controller frame by frame and checks the camera work it asks for and the
 * poses it publishes. A test sets fields on the controller, the scripted tracker or the scripted
 * driver, calls frames(), then reads the poses and the counters in record. The driver is made
 * inside frames(), not in makeController(), so settings made between the two apply from the first
 * frame, while lastDriver is usable only after it. Tests that build several controllers reset the
 * frame loop between them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "controller_fixture.h"
#include "platform/base/device_profile.h"
#include "platform/base/log.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/screen.h"

namespace pelmora::facetrack {
namespace {

using engine::Vector3;

class ControllerTest : public testing::ControllerFixture {};

TEST_F(ControllerTest, WaitsForThePermissionThenOpensAndStartsTheFrontCamera) {
    permission = false;
    makeController();
    frames(3);
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(controller->getPoseByIndex(0), nullptr);
    EXPECT_EQ(controller->getPoseByFaceId(7), nullptr);
    // Three frames of waiting make one request: the controller goes on checking for the answer
    // without asking again.
    EXPECT_EQ(record.permissionRequests, 1);

    lastDriver->permission = true;
    frames();
    EXPECT_TRUE(controller->isOpen());
    EXPECT_EQ(controller->cameraIndex(), 1);
    EXPECT_EQ(record.starts, 1);
    // Once by the initialisation, once by the start that follows.
    EXPECT_EQ(record.selections, 2);
    EXPECT_TRUE(controller->didUpdate());
    ASSERT_NE(controller->getPoseByIndex(0), nullptr);
    EXPECT_EQ(controller->getPoseByFaceId(7), controller->getPoseByIndex(0));
    // Indices outside the list, below or above, give null.
    EXPECT_EQ(controller->getPoseByIndex(-1), nullptr);
    EXPECT_EQ(controller->getPoseByIndex(1), nullptr);
}

// The two levels lie on either side of the switch: 23 takes the plug-in, 24 the native back end.
// backEnds belongs to the fixture and outlives a pass, so it is cleared before front() is read.
TEST_F(ControllerTest, ChoosesTheBackEndByApiLevel) {
    for (const auto& [level, expected] :
         {std::pair{23, CameraBackEnd::Plugin}, std::pair{24, CameraBackEnd::Native}}) {
        DeviceProfile profile;
        profile.apiLevel = level;
        ScopedDeviceProfile scoped(profile);
        backEnds.clear();
        makeController();
        frames();
        ASSERT_FALSE(backEnds.empty());
        EXPECT_EQ(backEnds.front(), expected) << level;
        engine::frame_loop::reset();
    }
}

TEST_F(ControllerTest, FallsBackOnceToThePluginWhenNoCameraIsFound) {
    makeController({}, {});
    frames();
    // Both back ends are tried within the first frame. The three further frames below make no
    // third one, so an empty plug-in list ends the search.
    EXPECT_EQ(backEnds, (std::vector<CameraBackEnd>{CameraBackEnd::Native, CameraBackEnd::Plugin}));
    EXPECT_FALSE(controller->isOpen());
    log::Capture capture;
    frames(3);
    EXPECT_EQ(backEnds.size(), 2u);
    EXPECT_EQ(record.starts, 0);
    EXPECT_FALSE(controller->devices().has_value());
    EXPECT_EQ(capture.count("No camera found: face tracking stays off"), 1u);
}

TEST_F(ControllerTest, TheFallbackFindsItsCameraOnALaterFrame) {
    makeController({}, testing::oneFrontCamera());
    // The first frame uses up the native back end and makes the plug-in; that one's devices are
    // looked at a frame later, so the start comes with the second frame.
    frames();
    EXPECT_EQ(record.starts, 0);
    frames();
    EXPECT_EQ(record.starts, 1);
    EXPECT_TRUE(controller->isOpen());
}

TEST_F(ControllerTest, SwitchingCameraWithoutDevicesDoesNothing) {
    makeController({}, {});
    frames(2);
    // With no device there is no next index to move to: the index stays 0 and no start is tried.
    controller->switchCamera();
    EXPECT_EQ(controller->cameraIndex(), 0);
    EXPECT_EQ(record.starts, 0);
}

TEST_F(ControllerTest, SwitchingCameraRestartsOnTheNextOne) {
    makeController();
    frames();
    // The stop and the new start happen inside this call, without another frame. From index 1 the
    // next camera wraps round to 0.
    controller->switchCamera();
    EXPECT_EQ(controller->cameraIndex(), 0);
    EXPECT_EQ(record.stops, 1);
    EXPECT_EQ(record.starts, 2);
    EXPECT_EQ(record.lastSelected, 0);
}

TEST_F(ControllerTest, ClearingRunningStopsTheCameraAndEmptiesThePoses) {
    makeController();
    frames();
    ASSERT_NE(controller->getPoseByIndex(0), nullptr);
    controller->setRunning(false);
    frames();
    EXPECT_EQ(record.stops, 1);
    EXPECT_FALSE(controller->didUpdate());
    EXPECT_EQ(controller->getPoseByIndex(0), nullptr);
    EXPECT_EQ(controller->getPoseByFaceId(7), nullptr);
    const int selections = record.selections;
    controller->setRunning(true);
    frames();
    EXPECT_EQ(record.starts, 2);
    // A restart selects the camera once, unlike the first opening, which does so twice.
    EXPECT_EQ(record.selections, selections + 1);
}

TEST_F(ControllerTest, HandsTheRelativeRegionOfInterestOnInPixels) {
    makeController();
    controller->regionOfInterestRelativeCoordinates = true;
    controller->regionOfInterest = {0.25f, 0.25f, 0.5f, 0.5f};
    frames();
    // The fractions are multiplied by the 1280 x 720 frame: 0.25 * 1280 = 320, 0.25 * 720 = 180,
    // 0.5 * 1280 = 640 and 0.5 * 720 = 360.
    EXPECT_EQ(tracker->lastRegionOfInterest, (std::vector<int>{320, 180, 640, 360, 0}));
}

TEST_F(ControllerTest, MirrorsFrontFacingFramesFromTheNextFrameOn) {
    makeController();
    frames();
    // The driver learns in this frame that the picture is mirrored, but the frame itself has
    // already gone to the tracker with 0; the next one carries 1.
    EXPECT_EQ(tracker->lastMirror, 0);
    EXPECT_TRUE(lastDriver->mirrorHorizontally);
    frames();
    EXPECT_EQ(tracker->lastMirror, 1);
}

TEST_F(ControllerTest, LogsTheAcceleratorAtEverySelection) {
    tracker->acceleratorCounts[2] = 1;
    log::Capture capture;
    makeController();
    frames();
    EXPECT_TRUE(capture.contains("Using Accelerator ONNX_RUNTIME : Scripted accelerator"));
    // Looked for at both selections, each asking for the first type and then the second.
    EXPECT_EQ(tracker->count("quorvel_get_num_accelerator_devices"), 4);
    EXPECT_EQ(controller->acceleratorType, AcceleratorType::OnnxRuntime);
    EXPECT_EQ(tracker->lastAcceleratorType, 2);
}

TEST_F(ControllerTest, UsesTheRawHeadPoseUnlessTheHeadIsSmoothed) {
    makeController();
    frames();
    EXPECT_NEAR(controller->getPoseByIndex(0)->headPosition.x, 0.01f, 1e-6);
    // A factor for the rotation alone switches the whole head pose to the unshifted source. The
    // position is not blended with the previous 0.01, so it is 0 at once.
    controller->movingAverageHeadRotation = 0.1f;
    frames();
    EXPECT_NEAR(controller->getPoseByIndex(0)->headPosition.x, 0, 1e-6);
}

// Smoothing with factor a keeps a^(30/fps) of the previous value, with fps from the timestamps.
struct RateCase {
    std::uint64_t step;
    float exponent;
};

TEST_F(ControllerTest, SmoothsByTheFrameRateOfTheTimestamps) {
    // 10000 µs is 100 fps, so 30 / 100 = 0.3. The rate is held within 15 to 120: 5000 µs would be
    // 200 fps but gives 30 / 120 = 0.25, and 100000 µs would be 10 but gives 30 / 15 = 2. It is
    // also cut to a whole number, so 33334 µs counts as 29. A step of 0 counts as 30 and avoids a
    // division by zero.
    for (const RateCase rate : {RateCase{10000, 0.3f}, RateCase{5000, 0.25f}, RateCase{100000, 2.0f},
                                RateCase{33334, 30.0f / 29}, RateCase{0, 1.0f}}) {
        tracker->faces = {face(7, 0.0f)};
        makeController();
        controller->movingAverageBlendShapes = 0.5f;
        frames(); // the first rebuild after a start counts as 30 frames a second
        // This has to wait for the first frame, which makes the driver. One more frame at the new
        // step, with the weights still 0, settles the rate before the jump to 1.
        lastDriver->timestampStep = rate.step;
        frames();
        const float previous = controller->getPoseByIndex(0)->blendShapeWeights[2];
        EXPECT_EQ(previous, 0);
        tracker->faces = {face(7, 1.0f)};
        frames();
        // New value plus the kept share of the difference. For 0.3 the share is 0.5^0.3 = 0.812,
        // so the weight reaches 0.188. Index 2 is not an eye shape, so no adjustment enters.
        const float expected = 1 + (0 - 1) * std::pow(0.5f, rate.exponent);
        EXPECT_NEAR(controller->getPoseByIndex(0)->blendShapeWeights[2], expected, 1e-5) << rate.step;
        engine::frame_loop::reset();
    }
}

TEST_F(ControllerTest, TheFirstRebuildAfterAStartCountsAsThirtyFramesASecond) {
    makeController();
    controller->movingAverageBlendShapes = 0.5f;
    frames();
    tracker->faces = {face(7, 1.0f)};
    lastDriver->timestampStep = 10000;
    controller->setRunning(false);
    frames();
    controller->setRunning(true);
    frames();
    // No previous pose after the stop, so nothing to smooth against.
    EXPECT_NEAR(controller->getPoseByIndex(0)->blendShapeWeights[0], 1, 1e-6);
}

TEST_F(ControllerTest, EyeShapesTakeTheirAdjustment) {
    // The adjustment is added to the factor for the eye shapes and the sum is held at 0 or above:
    // 0.5 + 0.3 keeps 0.8, so a jump from 0 to 1 gives 0.2; 0.5 - 0.6 would be negative, keeps
    // nothing, and gives 1. Index 7 stays on the plain factor and gives 0.5.
    for (const auto& [adjustment, eyeKept] : {std::pair{0.3f, 0.8f}, std::pair{-0.6f, 0.0f}}) {
        tracker->faces = {face(7, 0.0f)};
        makeController();
        controller->movingAverageBlendShapes = 0.5f;
        controller->movingAverageEyeBlendShapeAdjustment = adjustment;
        frames(); // frames 33,333 µs apart: the factors apply as they are
        tracker->faces = {face(7, 1.0f)};
        frames();
        const auto& weights = controller->getPoseByIndex(0)->blendShapeWeights;
        for (const int eye : {0, 1, 32, 33, 34, 35})
            EXPECT_NEAR(weights[eye], 1 - eyeKept, 1e-5) << eye;
        EXPECT_NEAR(weights[7], 0.5f, 1e-5);
        engine::frame_loop::reset();
    }
}

TEST_F(ControllerTest, AFactorOfOneKeepsThePreviousValuesAndANewFaceIsNotSmoothed) {
    makeController();
    controller->movingAverageBlendShapes = 1;
    controller->movingAverageHeadPosition = 1;
    frames();
    tracker->faces = {face(7, 0.9f, 0.7f), face(8, 0.9f, 0.7f)};
    frames();
    // Previous values are matched by face id. Face 7 keeps its 0.5 against the new 0.9, since 1 to
    // any power is 1; face 8 has no earlier pose and takes the new values whole.
    EXPECT_NEAR(controller->getPoseByFaceId(7)->blendShapeWeights[3], 0.5f, 1e-6);
    EXPECT_NEAR(controller->getPoseByFaceId(7)->headPosition.z, 0.5f, 1e-6);
    EXPECT_NEAR(controller->getPoseByFaceId(8)->blendShapeWeights[3], 0.9f, 1e-6);
}

TEST_F(ControllerTest, OverridesTheGazeTowardsTheLookAtPoint) {
    tracker->faces[0].lookAt = {0, 0, 0, 1};
    makeController();
    controller->overrideEyeGazeDistance = 1;
    frames();
    const auto& pose = *controller->getPoseByIndex(0);
    // The eyes at z 0.5 look back at the camera.
    for (int eye = 0; eye < 2; ++eye) {
        // From an eye at x 0.03, z 0.5 the direction to the origin has a z of -0.5 / 0.501 =
        // -0.998, within the bound in spite of the sideways offset.
        const Vector3 forward = pose.eyeRotations[eye] * Vector3::forward();
        EXPECT_LT(forward.z, -0.99f) << eye;
    }
}

TEST_F(ControllerTest, FillsTheArraysThatAreAskedFor) {
    makeController();
    controller->returnVertices = true;
    controller->returnLandmarks2D = true;
    frames();
    const auto& pose = *controller->getPoseByIndex(0);
    EXPECT_EQ(pose.faceMeshVertices.size(), 4u);
    EXPECT_EQ(pose.faceMeshVertices[1], Vector3(3, 4, 5));
    EXPECT_EQ(pose.faceLandmarks2D.size(), 3u);
    // Arrays whose flag is not set stay empty, so readers must check the size before indexing.
    EXPECT_TRUE(pose.faceLandmarks3D.empty());
    EXPECT_TRUE(pose.neutralFaceMeshVertices.empty());
}

TEST_F(ControllerTest, RecyclesPosesThroughThePool) {
    makeController();
    frames();
    // Raw pointers on purpose: a held handle would keep the pose out of the pool. The old pose is
    // still needed while the new one is built, so two objects alternate and the third frame
    // returns to the first.
    const QuorvelPose* first = controller->getPoseByIndex(0).get();
    frames();
    const QuorvelPose* second = controller->getPoseByIndex(0).get();
    EXPECT_NE(first, second);
    frames();
    EXPECT_EQ(controller->getPoseByIndex(0).get(), first);
}

TEST_F(ControllerTest, OverridePosesAreNeverTakenIntoThePool) {
    makeController();
    frames(2);
    auto pinned = std::make_shared<QuorvelPose>();
    pinned->faceId = 42;
    pinned->blendShapeWeights.assign(49, 0.25f);
    controller->poseOverrides = std::vector<PoseHandle>{pinned};
    frames();
    EXPECT_EQ(controller->getPoseByFaceId(42), pinned);
    EXPECT_EQ(controller->getPoseByIndex(0), pinned);
    controller->poseOverrides.reset();
    // Enough frames for a pose taken into the pool to come round again. Had the pinned one gone
    // in, it would appear among the poses or have its id and weights overwritten.
    frames(3);
    for (const auto& pose : controller->poses())
        EXPECT_NE(pose, pinned);
    EXPECT_EQ(pinned->faceId, 42);
    EXPECT_EQ(pinned->blendShapeWeights[0], 0.25f);
}

TEST_F(ControllerTest, AFailedRebuildPublishesWhatItReachedAndPoolsNoEmptyEntry) {
    tracker->faces = {face(1, 0.1f), face(2, 0.2f)};
    makeController();
    frames();
    const std::size_t pooled = controller->pooledPoseCount();
    // The failure strikes the entry at index 1. Index 0 was finished before it and is still
    // published, while index 1 stays null, so readers must expect null inside the list's range.
    tracker->statuses["quorvel_get_blend_shape_weights"] = 10;
    tracker->failingWeightsFace = 1;
    log::Capture capture;
    frames();
    EXPECT_TRUE(capture.contains("Error: GetBlendShapeWeights: INVALID_FRAME_DATA"));
    ASSERT_NE(controller->getPoseByIndex(0), nullptr);
    EXPECT_EQ(controller->getPoseByIndex(1), nullptr);
    tracker->statuses.clear();
    frames(2);
    ASSERT_NE(controller->getPoseByIndex(1), nullptr);
    // The failed rebuild's empty entry went back to no pool; every pooled pose is a real one.
    EXPECT_GE(controller->pooledPoseCount(), pooled);
    // Several rounds through the pool, so that a null entry in it would come up as a missing pose.
    frames(4);
    EXPECT_NE(controller->getPoseByIndex(0), nullptr);
    EXPECT_NE(controller->getPoseByIndex(1), nullptr);
}

TEST_F(ControllerTest, APoseHeldByAReaderOutlivesTheStopThatDropsIt) {
    makeController();
    frames();
    PoseHandle held = controller->getPoseByIndex(0);
    controller->setRunning(false);
    frames();
    tracker->faces = {face(7, 0.9f)};
    controller->setRunning(true);
    frames(4);
    // The handle shares ownership, so the controller drops its own reference but does not refill
    // the object: the weight stays 0.5 while new poses carry 0.9.
    EXPECT_EQ(held->faceId, 7);
    EXPECT_NEAR(held->blendShapeWeights[0], 0.5f, 1e-6);
    for (const auto& pose : controller->poses())
        EXPECT_NE(pose, held);
}

TEST_F(ControllerTest, RefinesEveryFaceOrOne) {
    tracker->faces = {face(1, 0), face(2, 0)};
    makeController();
    frames();
    controller->refineCalibration(-1);
    EXPECT_EQ(tracker->count("quorvel_refine_calibration"), 2);
    // The argument is an index, not a face id: 1 is the second face and adds one call, while 2 is
    // past the end and adds none. As ids, both would have matched and made four.
    controller->refineCalibration(1);
    controller->refineCalibration(2);
    EXPECT_EQ(tracker->count("quorvel_refine_calibration"), 3);
}

TEST_F(ControllerTest, PausingTheAppStopsTheCamera) {
    makeController();
    frames();
    // Pausing acts like clearing running: the next frame sees a stopped camera, and the frame
    // after resuming starts it again.
    engine::frame_loop::setApplicationPaused(true);
    frames();
    EXPECT_EQ(record.stops, 1);
    EXPECT_FALSE(controller->didUpdate());
    engine::frame_loop::setApplicationPaused(false);
    frames();
    EXPECT_EQ(record.starts, 2);
}

TEST_F(ControllerTest, AMissingModuleOrModelKeepsTrackingOffWithoutFloodingTheLog) {
    {
        ScopedModuleReplacement none("libquorvel.so", [](std::string_view) { return nullptr; });
        log::Capture capture;
        makeController();
        frames(5);
        EXPECT_FALSE(controller->isOpen());
        EXPECT_EQ(capture.count("has no entry point quorvel_open_context"), 1u);
        // The controller goes while the module is still replaced, so it cannot find the real entry
        // points in the second half.
        engine::frame_loop::reset();
    }
    std::filesystem::remove(tracker.resources() / "model-quorvel");
    log::Capture capture;
    makeController();
    frames(5);
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(capture.count("cannot read the tracker model"), 1u);
    // The model is read before the context is opened, so neither half gets as far as opening one.
    EXPECT_EQ(tracker->count("quorvel_open_context"), 0);
}

TEST_F(ControllerTest, FitsTheArCameraAndTheQuadToEachProcessedFrame) {
    engine::Screen::setSize(2340, 1080);
    auto cameraObject = engine::GameObject::create("AR Camera");
    auto camera = cameraObject->addComponent<engine::Camera>();
    cameraObject->setActive(false);
    auto quadObject = engine::GameObject::create("Screen");
    quadObject->transform().setParent(&cameraObject->transform(), false);
    auto quad = quadObject->addComponent<engine::MeshRenderer>();
    makeController();
    controller->arCamera = camera;
    controller->arScreen = quad;
    // This still counts, as the driver is made in the first frame. Without a processed picture the
    // camera object must stay inactive; the first one switches it on.
    permission = false;
    frames();
    EXPECT_FALSE(cameraObject->activeSelf());
    lastDriver->permission = true;
    controller->defaultHorizontalFieldOfView = 60;
    frames();
    EXPECT_TRUE(cameraObject->activeSelf());
    // The same case as the landscape fit: a 1280 x 720 picture of 60 degrees on a 2340 x 1080
    // screen.
    EXPECT_NEAR(camera->fieldOfView, 29.84f, 0.01f);
    EXPECT_EQ(quadObject->transform().localPosition(), Vector3(0, 0, 950));
    // The front camera's picture is shown mirrored from the first frame on.
    EXPECT_GT(quadObject->transform().localScale().x, 0);
    controller->mirrorFrontFacing = false;
    frames();
    EXPECT_LT(quadObject->transform().localScale().x, 0);
    EXPECT_EQ(quad->material(), lastDriver->material());
    // Without a quad the camera is still fitted.
    controller->arScreen = nullptr;
    // Spoils the angle, so 29.84 can come only from a new fit in the next frame.
    camera->fieldOfView = 10;
    frames();
    EXPECT_NEAR(camera->fieldOfView, 29.84f, 0.01f);
}

} // namespace
} // namespace pelmora::facetrack
