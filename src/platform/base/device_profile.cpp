#include "platform/base/device_profile.h"

namespace pelmora {

DeviceProfile& DeviceProfile::current() {
    static DeviceProfile profile;
    return profile;
}

namespace {

PermissionAnswer& answer(Permission permission) {
    auto& profile = DeviceProfile::current();
    return permission == Permission::Camera ? profile.camera : profile.microphone;
}

} // namespace

bool permissionGranted(Permission permission) {
    return answer(permission) == PermissionAnswer::Granted;
}

void requestPermission(Permission permission) {
    auto& state = answer(permission);
    if (state == PermissionAnswer::GrantedWhenAsked)
        state = PermissionAnswer::Granted;
}

ScopedDeviceProfile::ScopedDeviceProfile(DeviceProfile profile) : previous_(DeviceProfile::current()) {
    DeviceProfile::current() = std::move(profile);
}

ScopedDeviceProfile::~ScopedDeviceProfile() {
    DeviceProfile::current() = std::move(previous_);
}

} // namespace pelmora
