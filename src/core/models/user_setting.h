#pragma once

#include "core/models/base_model.h"

namespace pelmora::core {

// The user's settings. A new record holds false; with nothing stored the settings read as true
// (UserSettingManager).
struct UserSetting : BaseModel {
    // The camera moves with a head that is held still, instead of the avatar.
    bool movingCameraWhenFixedHead = false;

    static constexpr auto fields() {
        return std::tuple{field("movingCameraWhenFixedHead", &UserSetting::movingCameraWhenFixedHead)};
    }
};

} // namespace pelmora::core
