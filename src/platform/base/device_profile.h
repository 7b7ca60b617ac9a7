// The device that the app believes it runs on. The platform layer reports an Android phone; tests
// pick another (an iPhone, the desktop editor, an old API level, refused permissions, a notch) so
// that every platform branch of the app can run here.
//
// Main thread. Tests replace it with ScopedDeviceProfile.
#pragma once

#include <string>

namespace pelmora {

enum class Platform { Android, IPhone, Editor };

enum class Permission { Camera, Microphone };

enum class PermissionAnswer {
    Granted,
    GrantedWhenAsked, // not yet granted; a request grants it
    Refused,          // not granted; a request is refused
};

struct SafeArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct DeviceProfile {
    Platform platform = Platform::Android;
    int apiLevel = 30;
    PermissionAnswer camera = PermissionAnswer::GrantedWhenAsked;
    PermissionAnswer microphone = PermissionAnswer::GrantedWhenAsked;
    SafeArea safeArea; // in pixels
    std::string deviceModel = "Pelmora Desktop";
    std::string operatingSystem = "Android OS 11 / API-30";
    std::string deviceIdentifier; // made once and kept in the data folder by the app
    // The display's turn in quarter turns (0 … 3), as the host's window orientation gives it.
    int displayRotation = 0;
    // Whether the device reports a way to the internet.
    bool internetReachable = true;

    bool isEditor() const { return platform == Platform::Editor; }

    static DeviceProfile& current();
};

// Asks for a permission: a request grants a GrantedWhenAsked one.
bool permissionGranted(Permission permission);
void requestPermission(Permission permission);

// While it lives, the current profile is the given one.
class ScopedDeviceProfile {
public:
    explicit ScopedDeviceProfile(DeviceProfile profile);
    ~ScopedDeviceProfile();
    ScopedDeviceProfile(const ScopedDeviceProfile&) = delete;
    ScopedDeviceProfile& operator=(const ScopedDeviceProfile&) = delete;

private:
    DeviceProfile previous_;
};

} // namespace pelmora
