// What the camera back ends and the controller ask of Android, answered from the device profile:
// the API level, the camera permission, the display's turn and the camera plug-in object.
// Main thread only.
#pragma once

#include <memory>

namespace pelmora::media {
class CameraPlugin;
}

namespace pelmora::facetrack::android {

// The static field SDK_INT of android.os.Build$VERSION.
int apiLevel();
// "android.permission.CAMERA": whether it is granted, and asking for it.
bool cameraPermissionGranted();
void requestCameraPermission();
// The engine's own check whether the user has authorised the camera.
bool engineCameraAuthorized();
// getRotation() of the current activity's window manager's default display: 0 … 3.
int displayRotation();
// The camera plug-in object, made with the current activity.
std::unique_ptr<media::CameraPlugin> makeCameraPlugin();

} // namespace pelmora::facetrack::android
