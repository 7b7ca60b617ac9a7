#include "facetrack/android_bridge.h"

#include <cstdlib>

#include "platform/base/app_paths.h"
#include "platform/base/device_profile.h"
#include "platform/media/camera_plugin.h"

namespace pelmora::facetrack::android {

int apiLevel() {
    return DeviceProfile::current().apiLevel;
}

bool cameraPermissionGranted() {
    return permissionGranted(Permission::Camera);
}

void requestCameraPermission() {
    requestPermission(Permission::Camera);
}

bool engineCameraAuthorized() {
    return permissionGranted(Permission::Camera);
}

int displayRotation() {
    return ((DeviceProfile::current().displayRotation % 4) + 4) % 4;
}

std::unique_ptr<media::CameraPlugin> makeCameraPlugin() {
    // The same camera as the camera module: the one the app was told to use, else the first webcam,
    // else the sample clip.
    const char* setting = std::getenv("PELMORA_CAMERA");
    media::CameraChoice choice{.setting = setting ? setting : "",
                               .sampleClip = media::sampleClipIn(app_paths::get().resources)};
    return std::make_unique<media::CameraPlugin>(std::move(choice));
}

AppPlugin& AppPlugin::get() {
    static AppPlugin plugin;
    return plugin;
}

std::string AppPlugin::getDeviceID() const {
    return DeviceProfile::current().deviceIdentifier;
}

} // namespace pelmora::facetrack::android
