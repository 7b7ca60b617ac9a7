/*
 * Checks the records kept as JSON text in the shared preferences: the user, the last preset, the
 * settings and the cached lists. The tests save through the managers and read back through them,
 * or open the same file with a second Preferences object to prove that a save has reached the
 * disk. Others plant raw text under a key to see what a manager makes of it. An absent or damaged
 * record gives a default or an empty result, not an exception.
 */
#include "core/storage/preference_records.h"

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/preferences.h"
#include "storage_fixture.h"

namespace pelmora::core {
namespace {

using PreferenceRecordsTest = StorageTest;

TEST_F(PreferenceRecordsTest, TheUserRecordIsTheLoggedInTest) {
    EXPECT_FALSE(UserInfoManager::IsLogin());
    // Without a record the caller still gets a user, with id 0.
    EXPECT_EQ(UserInfoManager::GetUserInfo().userId, 0);

    auto user = std::make_shared<UserInfo>();
    user->userId = 7;
    user->username = "小明";
    user->token = "secret-token";
    UserInfoManager::SaveUserInfo(user);
    UserInfoManager::SaveUserInfo(nullptr); // changes nothing
    EXPECT_TRUE(UserInfoManager::IsLogin());
    EXPECT_EQ(UserInfoManager::GetUserInfo().username, "小明");

    // Saved at once, where only its owner may read it.
    Preferences reopened(preferencesFile());
    // Fixes the whole text: the order of the fields, null for strings that were not set, and
    // Chinese characters written unescaped.
    EXPECT_EQ(
        reopened.getString("UserInfo"),
        R"({"userId":7,"username":"小明","token":"secret-token","mobile":null,"phoneCode":0,"avatar":null})");
    // Keeps only the bits of group and others; with the owner's bits masked out, nothing may
    // remain.
    const auto permissions = std::filesystem::status(preferencesFile()).permissions();
    EXPECT_EQ(permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);

    UserInfoManager::ClearUserInfo();
    EXPECT_FALSE(UserInfoManager::IsLogin());
    EXPECT_FALSE(Preferences(preferencesFile()).hasKey("UserInfo"));
}

TEST_F(PreferenceRecordsTest, ADamagedRecordCountsAsAbsentAndKeepsItsTextOutOfTheLog) {
    log::Capture capture;
    // In turn: text cut off before its last brace, a valid null, a field of the wrong type, and an
    // array in place of an object.
    for (const char* damaged :
         {R"({"userId":7,"token":"secret-token")", "null", R"({"userId":"seven"})", "[]"}) {
        Preferences::shared().setString("UserInfo", damaged);
        EXPECT_FALSE(UserInfoManager::IsLogin()) << damaged;
        EXPECT_EQ(UserInfoManager::GetUserInfo().userId, 0) << damaged;
    }
    EXPECT_TRUE(capture.contains("\"UserInfo\""));
    // The log names the key but must not quote the record, which holds the token. Searching for
    // "secret" alone also catches a partly quoted one.
    EXPECT_FALSE(capture.contains("secret"));

    Preferences::shared().setString("UserLastPresets", "{");
    EXPECT_FALSE(UserInfoManager::GetUserLastPresets());
    Preferences::shared().setString("UserSetting", "{");
    EXPECT_TRUE(UserSettingManager::GetSetting().movingCameraWhenFixedHead);
}

TEST_F(PreferenceRecordsTest, SettingsAreOnUntilStored) {
    EXPECT_TRUE(UserSettingManager::GetSetting().movingCameraWhenFixedHead);
    // A UserSetting built in code has the flag off, while the manager answers on when nothing is
    // stored. Saving the plain record therefore turns the flag off.
    UserSettingManager::SaveSetting(UserSetting{});
    EXPECT_FALSE(UserSettingManager::GetSetting().movingCameraWhenFixedHead);
    // A stored record without the field reads as off.
    Preferences::shared().setString("UserSetting", "{}");
    EXPECT_FALSE(UserSettingManager::GetSetting().movingCameraWhenFixedHead);
}

TEST_F(PreferenceRecordsTest, TheLastPresetRoundTrips) {
    EXPECT_FALSE(UserInfoManager::GetUserLastPresets());
    auto wrapper = std::make_shared<UserPresetWrapper>();
    wrapper->id = 12;
    wrapper->presets = std::make_shared<UserPreset>();
    wrapper->presets->name = "周末";
    wrapper->presets->rootAsset = std::make_shared<UserAsset>();
    wrapper->presets->rootAsset->assetSlots["scene"] = std::make_shared<UserAssetSlot>();
    UserInfoManager::SaveUserLastPresets(wrapper);
    const auto back = UserInfoManager::GetUserLastPresets();
    // Each link is a pointer that may be null, so all are checked before the lines below follow
    // them.
    ASSERT_TRUE(back && back->presets && back->presets->rootAsset);
    EXPECT_EQ(back->id, 12);
    EXPECT_EQ(back->presets->name, "周末");
    EXPECT_TRUE(back->presets->rootAsset->assetSlots.contains("scene"));
}

TEST_F(PreferenceRecordsTest, ACacheKeepsItsTextUntilAnotherComes) {
    EXPECT_FALSE(TempCacheManager::GetFromCache(TempCacheManager::cacheBody));
    TempCacheManager::SaveToCache(TempCacheManager::cacheBody, "[1]");
    // Neither an absent nor an empty text may overwrite "[1]".
    TempCacheManager::SaveToCache(TempCacheManager::cacheBody, std::nullopt);
    TempCacheManager::SaveToCache(TempCacheManager::cacheBody, "");
    EXPECT_EQ(TempCacheManager::GetFromCache(TempCacheManager::cacheBody), "[1]");
    EXPECT_EQ(Preferences(preferencesFile()).getString("cacheBody"), "[1]");

    // Planted past SaveToCache, which ignores empty text; reading it counts as having no cache.
    Preferences::shared().setString("cacheScene", "");
    EXPECT_FALSE(TempCacheManager::GetFromCache(TempCacheManager::cacheScene));
}

} // namespace
} // namespace pelmora::core
