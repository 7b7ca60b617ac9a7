// The records that the app keeps in the preferences store (Preferences::shared()), each as the JSON
// text of its record: the signed-in user, the user settings, the last preset on the avatar and the
// per-tab catalogue caches.
//
// Every write saves the store at once; the store's file is readable by its owner alone, since the
// user record holds the session token. A key that holds an empty text holds nothing, and so does a
// stored text that does not parse: that is logged by key alone, never with the text. Main thread.
#pragma once

#include <optional>
#include <string>

#include "core/models/preset.h"
#include "core/models/user_info.h"
#include "core/models/user_setting.h"

namespace pelmora::core {

struct UserInfoManager {
    static constexpr const char* UserInfoKey = "UserInfo";
    static constexpr const char* UserLastPresetsKey = "UserLastPresets";

    // Nothing happens for no record.
    static void SaveUserInfo(const Ref<UserInfo>& userInfo);
    // The stored user, or an empty record (user id 0) when none is stored.
    static UserInfo GetUserInfo();
    // Whether a user record is stored: the app's logged-in test.
    static bool IsLogin();
    static void ClearUserInfo();

    static void SaveUserLastPresets(const Ref<UserPresetWrapper>& presets);
    static Ref<UserPresetWrapper> GetUserLastPresets();
};

struct UserSettingManager {
    static constexpr const char* UserSettingKey = "UserSetting";

    static void SaveSetting(const UserSetting& userSetting);
    // With nothing stored, the camera follows a held head (movingCameraWhenFixedHead true).
    static UserSetting GetSetting();
};

// The cached catalogue list of each tab, as the JSON text of its list items.
struct TempCacheManager {
    static constexpr const char* cacheRole = "cacheRole";
    static constexpr const char* cacheScene = "cacheScene";
    static constexpr const char* cacheBody = "cacheBody";
    static constexpr const char* cacheAccessory = "cacheAccessory";
    static constexpr const char* cacheMaterial = "cacheMaterial";

    // Nothing happens for no text.
    static void SaveToCache(const std::string& key, const std::optional<std::string>& jsonString);
    static std::optional<std::string> GetFromCache(const std::string& key);
};

} // namespace pelmora::core
