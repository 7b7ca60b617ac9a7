/*
 * Runs a ScriptedDriver against a scripted tracker and checks both directions: what the driver
 * hands to the tracker, and what it makes of the answers and failure statuses. A test sets faces,
 * statuses or counts on the tracker, calls the driver, then reads the recorded calls and last
 * arguments. The context has to open before a camera starts, and starting the camera is what opens
 * the tracker session. The last tests cover plain matrix work: rigid poses and colour conversion.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "facetrack/quorvel_driver.h"
#include "platform/base/log.h"
#include "scripted_driver.h"
#include "scripted_tracker.h"

namespace pelmora::facetrack {
namespace {

using engine::Quaternion;
using engine::Vector3;
using testing::ScopedScriptedTracker;
using testing::ScriptedDriver;

class DriverTest : public ::testing::Test {
protected:
    // Declared before the driver so that it is destroyed after it: the driver's destructor still
    // makes closing calls to the tracker.
    ScopedScriptedTracker tracker;
    ScriptedDriver driver{testing::oneFrontCamera()};

    // Leaves the driver with an open context and a session that is tracking. Tests that script a
    // failure for a later call set it after this, so that opening succeeds.
    void openSession() {
        driver.openQuorvelContext();
        driver.selectCamera(1);
        driver.startCamera();
    }
};

TEST_F(DriverTest, ReadsTheModelWhenTheContextOpens) {
    driver.openQuorvelContext();
    EXPECT_TRUE(driver.isOpen());
    EXPECT_EQ(driver.numBlendShapes(), 49);
    EXPECT_EQ(driver.blendShapeNames()[7], "JawOpen");
    EXPECT_EQ(driver.blendShapeIndex().at("JawOpen"), 7);
    EXPECT_EQ(driver.numFaceMeshVertices(), 4);
    EXPECT_EQ(driver.numFaceLandmarks(), 3);
    // A second open is a no-op, so the tracker still counts one.
    driver.openQuorvelContext();
    EXPECT_EQ(tracker->count("quorvel_open_context"), 1);
}

TEST_F(DriverTest, ARepeatedBlendShapeNameKeepsItsLastIndex) {
    tracker->blendShapeNames = {"A", "B", "A"};
    driver.openQuorvelContext();
    // The names fill the map in order and a later entry overwrites an earlier one: "A" is at 0 and
    // 2, so 2 stays. The list keeps all three, so positions still match the tracker's weights.
    EXPECT_EQ(driver.blendShapeIndex().at("A"), 2);
    EXPECT_EQ(driver.blendShapeNames(), (std::vector<std::string>{"A", "B", "A"}));
}

TEST_F(DriverTest, AMissingModelFailsBeforeAnyTrackerCall) {
    std::filesystem::remove(tracker.resources() / "model-quorvel");
    EXPECT_THROW(driver.openQuorvelContext(), std::runtime_error);
    EXPECT_FALSE(driver.isOpen());
    // The model file is checked first, so a failure here leaves no tracker state to undo.
    EXPECT_TRUE(tracker->calls.empty());
}

TEST_F(DriverTest, AMissingModuleIsAClearError) {
    // Symbol lookups in the module now give null. The error has to name the function that was
    // wanted, here the first one that opening needs.
    ScopedModuleReplacement none("libquorvel.so", [](std::string_view) { return nullptr; });
    try {
        driver.openQuorvelContext();
        FAIL() << "opened without a module";
    } catch (const ModuleError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("quorvel_open_context"));
    }
    EXPECT_FALSE(driver.isOpen());
}

TEST_F(DriverTest, AFailedStatusIsLoggedAndRaisedByName) {
    openSession();
    tracker->faces.push_back({.id = 4});
    // Status 5 has the name INVALID_SESSION. The exception carries just that name, while the log
    // line also says which call failed.
    tracker->statuses["quorvel_get_face_id"] = 5;
    log::Capture capture;
    try {
        driver.getFaceId(0);
        FAIL() << "no failure";
    } catch (const TrackerError& error) {
        EXPECT_STREQ(error.what(), "Quorvel Error:INVALID_SESSION");
    }
    EXPECT_TRUE(capture.contains("Error: GetFaceId: INVALID_SESSION"));
}

TEST_F(DriverTest, AStatusWithoutANameIsWrittenAsItsNumber) {
    log::Capture capture;
    // 42 has no name, so its digits stand in for one. 1000 is different: it is a known status that
    // is itself called UNKNOWN_ERROR.
    EXPECT_THROW(QuorvelDriver::checkStatus("Close", 42), TrackerError);
    EXPECT_TRUE(capture.contains("Error: Close: 42"));
    EXPECT_EQ(statusName(42), "42");
    EXPECT_EQ(statusName(1000), "UNKNOWN_ERROR");
}

TEST_F(DriverTest, CountsNoFacesWithoutASessionAndAsksNothing) {
    driver.openQuorvelContext();
    // The tracker does have a face, so the 0 below can come only from the driver noticing that no
    // camera was started.
    tracker->faces.push_back({.id = 1});
    EXPECT_EQ(driver.getNumFaces(), 0);
    EXPECT_EQ(tracker->count("quorvel_get_num_faces"), 0);
}

TEST_F(DriverTest, OpensTheSessionInOrderAndClosesItOnce) {
    driver.maxNumFaces = 2;
    openSession();
    const std::vector<std::string> expected = {
        "quorvel_open_session_2d", "quorvel_set_world_coordinate_system", "quorvel_set_max_num_faces",
        "quorvel_set_detection_fps", "quorvel_start_tracking"};
    const auto& order = tracker->callOrder;
    // Opening the context makes calls of its own, so just the last five are compared. The settings
    // must reach the session before tracking starts.
    EXPECT_EQ(std::vector<std::string>(order.end() - 5, order.end()), expected);
    EXPECT_EQ(tracker->lastOpenSession, (std::vector<int>{1280, 720, 35}));
    driver.closeQuorvelSession();
    driver.closeQuorvelSession();
    EXPECT_EQ(tracker->count("quorvel_close_session"), 1);
}

TEST_F(DriverTest, AnAcceleratorOtherThanTheProcessorIsHandedOver) {
    driver.openQuorvelContext();
    driver.startCamera();
    EXPECT_EQ(tracker->count("quorvel_set_accelerator_type"), 0);
    EXPECT_EQ(tracker->count("quorvel_select_accelerator_devices"), 0);
    driver.stopCamera();
    // The accelerator settings are read when a session opens, so the camera is stopped and started
    // again for them to count.
    driver.acceleratorType = AcceleratorType::OnnxRuntime;
    driver.acceleratorDeviceIndices = {0};
    driver.startCamera();
    EXPECT_EQ(tracker->lastAcceleratorType, 2);
    EXPECT_EQ(tracker->count("quorvel_select_accelerator_devices"), 1);
}

TEST_F(DriverTest, RoundsTheRegionOfInterestOutwards) {
    openSession();
    driver.regionOfInterest = {10.6f, 20.2f, 99.1f, 50.0f};
    driver.regionOfInterestKeepCurrentFaces = true;
    driver.configureSessionPerFrame();
    // The first two values round down and the next two up, so the whole-number region covers the
    // given one: 10.6, 20.2, 99.1 becomes 10, 20, 100, and 50.0 stays 50. The final 1 is the
    // keep-faces flag.
    EXPECT_EQ(tracker->lastRegionOfInterest, (std::vector<int>{10, 20, 100, 50, 1}));
}

TEST_F(DriverTest, TellsMirroringWhenExactlyOneFlipIsOn) {
    openSession();
    driver.mirrorHorizontally = true;
    // The flag is sent again on a run, so a flip changed between runs takes effect without a new
    // session.
    driver.run();
    EXPECT_EQ(tracker->lastMirror, 1);
    driver.mirrorHorizontally = false;
    driver.run();
    EXPECT_EQ(tracker->lastMirror, 0);
}

TEST_F(DriverTest, AFailingAcceleratorCountIsHandedBackQuietly) {
    tracker->statuses["quorvel_get_num_accelerator_devices"] = 110;
    log::Capture capture;
    std::vector<AcceleratorDevice> devices{{"old"}};
    // Here the status is returned, neither thrown nor logged, so a caller can probe for
    // accelerators that may be unsupported. The old entry is cleared even on failure.
    EXPECT_EQ(driver.enumerateAcceleratorDevices(AcceleratorType::TensorFlow1, devices),
              Status::UnsupportedAcceleratorType);
    EXPECT_TRUE(devices.empty());
    EXPECT_TRUE(capture.lines().empty());
    tracker->statuses.clear();
    tracker->acceleratorCounts[3] = 2;
    EXPECT_EQ(driver.enumerateAcceleratorDevices(AcceleratorType::TensorFlow1, devices), Status::Success);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1].name, "Scripted accelerator");
}

TEST_F(DriverTest, ClosingTheDriverClosesSessionThenContext) {
    {
        ScriptedDriver other{testing::oneFrontCamera()};
        other.openQuorvelContext();
        other.selectCamera(0);
        other.startCamera();
        // Cleared just before the scope ends, so that what remains comes from the destructor.
        tracker->callOrder.clear();
    }
    EXPECT_EQ(tracker->callOrder,
              (std::vector<std::string>{"quorvel_close_session", "quorvel_close_context"}));
}

// A session that fails to close still lets the context close, so the model is not left loaded.
TEST_F(DriverTest, AFailingCloseStillEndsTheDriver) {
    auto other = std::make_unique<ScriptedDriver>(testing::oneFrontCamera());
    other->openQuorvelContext();
    other->selectCamera(0);
    other->startCamera();
    tracker->statuses["quorvel_close_session"] = 5;
    tracker->statuses["quorvel_close_context"] = 1000;
    log::Capture capture;
    // Both closes fail inside the destructor, which must log and carry on: an exception leaving it
    // would end the program.
    other.reset();
    EXPECT_TRUE(capture.contains("Error: CloseSession: INVALID_SESSION"));
    EXPECT_TRUE(capture.contains("Error: CloseContext: UNKNOWN_ERROR"));
    EXPECT_EQ(tracker->count("quorvel_close_context"), 1);
}

TEST(RigidPose, TakesPositionFromTheLastColumnAndTurnsByTheOthers) {
    const float translated[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1f, -0.2f, 0.5f, 1};
    const RigidPose pose = QuorvelDriver::getRigidPose(std::span<const float, 16>(translated));
    EXPECT_EQ(pose.position, Vector3(0.1f, -0.2f, 0.5f));
    EXPECT_EQ(pose.rotation, Quaternion::identity());

    // Column 0 is not read: it may hold anything.
    const float quarter[16] = {9, 9, 9, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    // Column 2 is (1, 0, 0), so forward turns to the right. Column 1 is (0, 1, 0), so up stays up.
    const RigidPose turned = QuorvelDriver::getRigidPose(std::span<const float, 16>(quarter));
    EXPECT_EQ(turned.rotation * Vector3::forward(), Vector3::right());
    EXPECT_EQ(turned.rotation * Vector3::up(), Vector3::up());
}

TEST(RigidPose, ReadsMatricesColumnByColumn) {
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = static_cast<float>(i);
    const auto matrix = QuorvelDriver::matrixFromColMajorFloatArray(std::span<const float, 16>(values));
    // Row 1, column 2 is element 2 * 4 + 1 = 9. Reading row by row would give 6.
    EXPECT_EQ(matrix(1, 2), 9);
    EXPECT_EQ(matrix(3, 0), 3);
}

TEST(ColourMatrices, ConvertGreyAsGiven) {
    testing::ScopedScriptedTracker tracker;
    testing::ScriptedDriver driver{testing::oneFrontCamera()};
    // Chroma of 0.5 is neutral, so the result should be grey. The trailing 1 lets the matrix's
    // last column add its constants.
    const auto convert = [](const engine::Matrix4x4& m, float y) {
        return m * engine::Vector4(y, 0.5f, 0.5f, 1);
    };
    const auto white = convert(driver.colorConversionBt601Full, 1);
    EXPECT_NEAR(white.x, 1, 1e-3);
    EXPECT_NEAR(white.y, 1, 1e-3);
    EXPECT_NEAR(white.z, 1, 1e-3);
    EXPECT_NEAR(convert(driver.colorConversionBt601Limited, 1).x, 1.164, 1e-3);
    // The limited-range matrix does not lower its constant by the luma offset: black is not 0.
    EXPECT_NEAR(convert(driver.colorConversionBt601Limited, 16.0f / 255).y, 0.073, 1e-3);
    EXPECT_NEAR(convert(driver.colorConversionBt709, 0).z, 0, 1e-3);
    EXPECT_NEAR(convert(driver.colorConversionBt601Full, 0).x, 0, 1e-3);
    // The zero matrix still keeps w at 1, so it gives opaque black for any luma.
    EXPECT_EQ(convert(driver.colorConversionZero, 0.7f), engine::Vector4(0, 0, 0, 1));
}

} // namespace
} // namespace pelmora::facetrack
