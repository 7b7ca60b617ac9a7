/*
 * Keeps the app's records as JSON text under keys in the preferences store. Saves pass through
 * store, which sets the text and saves at once; reads pass through storedText and, for typed
 * records, storedRecord, which turns an empty or damaged text into nullopt. Each getter then picks
 * its own answer for that case: an empty user, a null preset or a default setting. The cache
 * functions hand the text through without parsing it.
 */
#include "core/storage/preference_records.h"

#include <fmt/core.h>

#include "core/models/model_json.h"
#include "platform/base/log.h"
#include "platform/base/preferences.h"

namespace pelmora::core {
namespace {

std::optional<std::string> storedText(const char* key) {
    auto text = Preferences::shared().getString(key);
    if (text.empty())
        return std::nullopt;
    return text;
}

void store(const char* key, std::string text) {
    auto& preferences = Preferences::shared();
    preferences.setString(key, std::move(text));
    preferences.save();
}

// The stored record, or nothing when none is stored or the text is damaged. The text may hold a
// token, so the log names the key and the kind of damage only.
template <class T>
std::optional<T> storedRecord(const char* key) {
    const auto text = storedText(key);
    if (!text)
        return std::nullopt;
    try {
        const auto document = parseJsonText(*text);
        if (!document.is_object())
            throw JsonError("not an object");
        // The nesting is checked before fromJson builds a record from the document.
        checkJsonDepth(document);
        return fromJson<T>(document);
    } catch (const JsonError&) {
        // Damage is not passed on to the caller, but an exception other than JsonError is.
        log::warning(fmt::format("The stored record \"{}\" is damaged and counts as absent", key));
        return std::nullopt;
    }
}

} // namespace

void UserInfoManager::SaveUserInfo(const Ref<UserInfo>& userInfo) {
    if (userInfo)
        store(UserInfoKey, toJsonString(*userInfo));
}

UserInfo UserInfoManager::GetUserInfo() {
    return storedRecord<UserInfo>(UserInfoKey).value_or(UserInfo{});
}

// This parses the whole record, so a damaged user record reads as logged out.
bool UserInfoManager::IsLogin() {
    return storedRecord<UserInfo>(UserInfoKey).has_value();
}

void UserInfoManager::ClearUserInfo() {
    auto& preferences = Preferences::shared();
    // The save below runs whether or not the key was there.
    if (preferences.hasKey(UserInfoKey))
        preferences.deleteKey(UserInfoKey);
    preferences.save();
}

void UserInfoManager::SaveUserLastPresets(const Ref<UserPresetWrapper>& presets) {
    if (presets)
        store(UserLastPresetsKey, toJsonString(*presets));
}

Ref<UserPresetWrapper> UserInfoManager::GetUserLastPresets() {
    auto presets = storedRecord<UserPresetWrapper>(UserLastPresetsKey);
    if (!presets)
        return nullptr;
    return std::make_shared<UserPresetWrapper>(std::move(*presets));
}

void UserSettingManager::SaveSetting(const UserSetting& userSetting) {
    store(UserSettingKey, toJsonString(userSetting));
}

UserSetting UserSettingManager::GetSetting() {
    // The fallback serves only an absent or damaged record; a stored setting keeps its own camera
    // flag, even when that is false.
    if (auto setting = storedRecord<UserSetting>(UserSettingKey))
        return *setting;
    UserSetting fallback;
    fallback.movingCameraWhenFixedHead = true;
    return fallback;
}

// An empty text is skipped like a missing one, so the entry saved earlier under the key stays as
// it was.
void TempCacheManager::SaveToCache(const std::string& key, const std::optional<std::string>& jsonString) {
    if (jsonString && !jsonString->empty())
        store(key.c_str(), *jsonString);
}

std::optional<std::string> TempCacheManager::GetFromCache(const std::string& key) {
    return storedText(key.c_str());
}

} // namespace pelmora::core
