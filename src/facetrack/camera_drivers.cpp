// Kept apart from the controller, so that a program that gives the controller drivers of its own
// does not link the camera back ends.
#include "facetrack/camera_handler_driver.h"
#include "facetrack/legacy_android_driver.h"
#include "facetrack/quorvel_controller.h"

namespace pelmora::facetrack {

std::unique_ptr<QuorvelDriver> makeCameraDriver(CameraBackEnd backEnd) {
    if (backEnd == CameraBackEnd::Plugin)
        return std::make_unique<QuorvelDriverLegacyAndroid>();
    return std::make_unique<QuorvelDriverCameraHandlerV2>();
}

QuorvelController::QuorvelController() : QuorvelController(makeCameraDriver) {}

} // namespace pelmora::facetrack
