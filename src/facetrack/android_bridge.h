// What the camera back ends and the controller ask of Android, answered from the device profile:
// the API level, the camera permission, the display's turn and the camera plug-in object; and the
// app's own plug-in class, for the splash screen and the analytics hooks.
// Main thread only.
#pragma once

#include <memory>
#include <string>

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

// The app's plug-in class, made on first use and kept for the run. Its static methods do what the
// phone's side does; here there is no system splash screen and no notification setting.
class AppPlugin {
public:
    static AppPlugin& get();

    // Hides the system's splash screen; there is none to hide.
    void hiddenSplash() {}
    // The device's identifier, as the device profile gives it.
    std::string getDeviceID() const;
    // Whether the user lets the app post notifications; there are none here.
    bool isEnableNotification() const { return false; }

private:
    AppPlugin() = default;
};

} // namespace pelmora::facetrack::android
