// A scene with a tracking controller over the scripted driver and tracker.
#pragma once

#include <gtest/gtest.h>

#include "facetrack/quorvel_controller.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/scene/game_object.h"
#include "scripted_driver.h"
#include "scripted_tracker.h"

namespace pelmora::facetrack::testing {

class ControllerFixture : public ::testing::Test {
protected:
    ControllerFixture() { tracker->faces.push_back(face(7, 0.5f)); }
    // The body runs before the members are destroyed, so the scene is reset while record and
    // backEnds still exist; the drivers hold a pointer to the one and the factory reaches the
    // other through this.
    ~ControllerFixture() override { engine::frame_loop::reset(); }

    // The raw head pose is shifted by 0.01 in x against the plain one, so a test can tell from
    // headPosition.x which of the two was used.
    static ScriptedFace face(int id, float weight, float z = 0.5f, float yaw = 180) {
        ScriptedFace face{.id = id, .weights = std::vector<float>(49, weight)};
        face.headPose = poseMatrix(0, 0, z, yaw);
        face.rawHeadPose = poseMatrix(0.01f, 0, z, yaw);
        face.eyePoses = {poseMatrix(0.03f, 0, z, yaw), poseMatrix(-0.03f, 0, z, yaw)};
        return face;
    }

    // Adds the controller; its drivers are scripted, with `devices` for the first and `fallbackDevices`
    // for a plug-in back end made after it.
    engine::Ref<QuorvelController> makeController(const std::vector<VideoDevice>& devices = oneFrontCamera(),
                                                  const std::vector<VideoDevice>& fallbackDevices = {}) {
        auto object = engine::GameObject::create("Tracking");
        // Shared, so copies of the factory count together. A new controller starts again at zero,
        // and its first driver gets `devices`.
        auto drivers = std::make_shared<int>(0);
        auto factory = [this, devices, fallbackDevices,
                        drivers](CameraBackEnd backEnd) -> std::unique_ptr<QuorvelDriver> {
            backEnds.push_back(backEnd);
            auto made =
                std::make_unique<ScriptedDriver>(++*drivers == 1 ? devices : fallbackDevices, &record);
            // Copied when the driver is made. Later changes to the fixture's permission do not
            // reach this driver; tests set lastDriver->permission instead.
            made->permission = permission;
            // Not an owner: the pointer holds as long as the controller keeps this driver.
            lastDriver = made.get();
            return made;
        };
        controller = engine::Ref<QuorvelController>(static_cast<QuorvelController*>(
            &object->addComponent(std::make_unique<QuorvelController>(factory))));
        return controller;
    }

    void frames(int count = 1) {
        for (int i = 0; i < count; ++i)
            engine::frame_loop::frame();
    }

    ScopedScriptedTracker tracker;
    engine::Ref<QuorvelController> controller;
    ScriptedDriver* lastDriver = nullptr;
    ScriptedDriver::Record record;
    std::vector<CameraBackEnd> backEnds;
    bool permission = true;
};

} // namespace pelmora::facetrack::testing
