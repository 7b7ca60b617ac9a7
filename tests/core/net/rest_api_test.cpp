/*
 * Calls the REST classes directly, with no store in between, against a local server, and checks
 * the replies as decoded. valueOf and failureOf wait for a promise and give back its value or its
 * error message. The tests show two kinds of failure: a refusal such as a wrong password resolves
 * with a code in the reply, while a bad token, a body that does not open or an absent server
 * rejects the promise. Requests take their credentials from the user held by UserInfoManager, so a
 * test that needs an account registers and stores one first.
 */
#include "core/net/rest_api.h"

#include "core/models/model_json.h"
#include "core/net/crypto_utils.h"
#include "core/net/http_manager.h"
#include "core/storage/preference_records.h"
#include "net_fixture.h"
#include "platform/base/log.h"
#include "running_server.h"

namespace pelmora::core {
namespace {

class RestApiTest : public NetTest {
protected:
    // NetTest has by now set its own root and keys. These replace them with the running server's,
    // without which neither side could open what the other sealed.
    RestApiTest() {
        Config::UseSettings({.apiRoot = server.root(),
                             .webRoot = server.root(),
                             .privateKey = server.keys().privateKey,
                             .deviceCode = server.keys().deviceCode});
    }
    // The handler belongs to HttpManager, not to one test, and the last test's captures a local
    // variable by reference. Clearing it keeps a later test from calling into a variable that is
    // gone.
    ~RestApiTest() override { HttpManager::setUnauthorizedHandler(nullptr); }

    // Uses EXPECT_TRUE because the ASSERT_ macros return without a value, which a function
    // returning T does not allow.
    template <class T>
    static T valueOf(Promise<T> promise) {
        EXPECT_TRUE(net::waitFor(promise));
        return promise.value();
    }

    // A promise that resolves counts as a test failure here, so a call that succeeds by mistake
    // cannot go unnoticed.
    template <class T>
    static std::string failureOf(Promise<T> promise) {
        EXPECT_TRUE(net::waitFor(promise));
        EXPECT_TRUE(promise.isRejected());
        return errorMessage(promise.failure());
    }

    // Registers through an SMS code and stores the user as the login creators do.
    Ref<UserInfo> registerAndStore(const std::string& mobile, const std::string& password) {
        LoginParameter ask;
        ask.phoneCode = 86;
        ask.mobile = mobile;
        EXPECT_EQ(valueOf(UserRestApi::SendVerifyCode(ask)).code, ApiCodeDefination::Success);
        LoginParameter byCode = ask;
        // The lookup key is the phone code and number with a space between them, such as "+86
        // 13700000001".
        byCode.code = server.smsCode("+86 " + mobile);
        // Logging in before registering shows that an unknown number gets NeedReg and no user. The
        // same code then still works for the registration.
        const UserResponse unknown = valueOf(UserRestApi::LoginByMobile(byCode));
        EXPECT_EQ(unknown.code, ApiCodeDefination::NeedReg);
        EXPECT_FALSE(unknown.user);
        UserParameter registration;
        registration.phoneCode = 86;
        registration.mobile = mobile;
        registration.code = byCode.code;
        registration.username = "用户";
        registration.password = password;
        const UserResponse registered = valueOf(UserRestApi::Register(registration));
        EXPECT_EQ(registered.code, ApiCodeDefination::Success);
        // A failed expectation does not stop the helper, so the user may be null. It is then not
        // stored, and the null goes back for the caller's ASSERT_TRUE to catch.
        if (registered.user)
            UserInfoManager::SaveUserInfo(registered.user);
        return registered.user;
    }

    testing::RunningServer server;
};

TEST_F(RestApiTest, RegistersAndLogsInBothWays) {
    const auto registered = registerAndStore("13700000001", "pass-word");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->username, "用户");
    EXPECT_EQ(registered->phoneCode, 86);

    log::setDebugEnabled(true);
    // The capture starts after registration and lasts to the end of the test, so it covers both
    // logins. Debug output is turned on first so that those lines are searched too.
    log::Capture capture;
    LoginParameter byPassword;
    byPassword.phoneCode = 86;
    byPassword.mobile = "13700000001";
    byPassword.password = "pass-word";
    const UserResponse loggedIn = valueOf(UserRestApi::LoginByPwd(byPassword));
    EXPECT_EQ(loggedIn.code, ApiCodeDefination::Success);
    ASSERT_TRUE(loggedIn.user);
    EXPECT_EQ(loggedIn.user->userId, registered->userId);
    // The call filled the caller's record with the stored user.
    EXPECT_EQ(byPassword._userId, registered->userId);
    EXPECT_EQ(byPassword._locale, "zh_CN");
    EXPECT_FALSE(capture.contains("pass-word"));

    byPassword.password = "wrong";
    // A wrong password is an ordinary reply with its own code, so valueOf is the right helper
    // here.
    EXPECT_EQ(valueOf(UserRestApi::LoginByPwd(byPassword)).code, 40101);

    // Registration already had a code sent to this number. The server's clock is moved on before a
    // second one is asked for.
    server.advanceClock(std::chrono::minutes(2));
    LoginParameter byCode;
    byCode.phoneCode = 86;
    byCode.mobile = "13700000001";
    ASSERT_EQ(valueOf(UserRestApi::SendVerifyCode(byCode)).code, ApiCodeDefination::Success);
    byCode.code = server.smsCode("+86 13700000001");
    const UserResponse viaCode = valueOf(UserRestApi::LoginByMobile(byCode));
    EXPECT_EQ(viaCode.code, ApiCodeDefination::Success);
    // The number is known now, so the same call that answered NeedReg before gives back the
    // registered user.
    EXPECT_EQ(viaCode.user->userId, registered->userId);

    // The token is optional. Without one the search is for a dash, rather than for the content of
    // an empty optional.
    EXPECT_FALSE(capture.contains(registered->token.value_or("-")));

    const PhoneCodesResponse codes = valueOf(UserRestApi::LoadPhoneCodes());
    ASSERT_TRUE(codes.codes);
    EXPECT_EQ(codes.codes->front()->code, 86);
}

// Two categories are asked for in one request and counted together: 27 in all, so 20 on page 1 and
// 7 on page 2.
TEST_F(RestApiTest, PagesThroughTheCatalogue) {
    AssetsParameter characters;
    characters.category = std::vector<std::string>{"role", "bs-head"};
    characters.page = 1;
    characters.pageSize = 20;
    const AssetsResponse first = valueOf(AssetRestApi::FetchAssets(characters));
    EXPECT_EQ(first.code, ApiCodeDefination::Success);
    EXPECT_EQ(first.total, 27);
    ASSERT_TRUE(first.assets);
    ASSERT_EQ(first.assets->size(), 20u);
    const Asset& character = *first.assets->front();
    // The address is absolute, starting with the server's root, so it can be requested as it
    // stands.
    EXPECT_EQ(character.addressable, server.root() + "/api/addressable/bundles/role_1.glb");
    // The first two entries differ in this flag, so a reader that left it at a fixed default would
    // fail one of the checks.
    EXPECT_FALSE(character.usable);
    EXPECT_TRUE(first.assets->at(1)->usable);
    characters.page = 2;
    EXPECT_EQ(valueOf(AssetRestApi::FetchAssets(characters)).assets->size(), 7u);

    AssetsParameter scenes;
    scenes.category = std::vector<std::string>{"scene"};
    scenes.page = 1;
    scenes.pageSize = 20;
    const AssetsResponse sceneList = valueOf(AssetRestApi::FetchAssets(scenes));
    // An assertion rather than an expectation, because front() on an empty list is undefined.
    ASSERT_EQ(sceneList.assets->size(), 3u);
    // The slot is read when the server sends it.
    ASSERT_TRUE(sceneList.assets->front()->slot);

    MaterialsParameter materials;
    materials.page = 1;
    materials.pageSize = 20;
    materials.assetId = 1;
    EXPECT_EQ(valueOf(AssetRestApi::FetchMaterials(materials)).total, 2);
}

TEST_F(RestApiTest, SavesListsAndDeletesPresets) {
    ASSERT_TRUE(registerAndStore("13700000002", "pass-word"));
    auto preset = std::make_shared<UserPreset>();
    preset->name = "通勤";
    preset->rootAsset = std::make_shared<UserAsset>();
    preset->rootAsset->id = 1;
    // The slot gets no child assets, which is what makes the server write an empty map in its
    // answer.
    auto slot = std::make_shared<UserAssetSlot>();
    slot->name = "scene";
    preset->rootAsset->assetSlots.set("scene", slot);

    PresetParameter save;
    save.presets = preset;
    // The answer carries the preset with its empty child map written as [], and still parses.
    const PresetResponse saved = valueOf(UserPresetRestApi::PresetUpdate(save));
    ASSERT_EQ(saved.code, ApiCodeDefination::Success);
    ASSERT_TRUE(saved.presets);
    EXPECT_TRUE(saved.presets->rootAsset->assetSlots.get("scene")->get()->childAssets.empty());

    PresetParameter again;
    // Carrying the id makes this an update of the saved preset. The list below must therefore
    // still have one entry, under the new name.
    again.presetId = saved.presetId;
    preset->name = "周末";
    again.presets = preset;
    EXPECT_EQ(valueOf(UserPresetRestApi::PresetUpdate(again)).presetId, saved.presetId);

    PresetsParameter list;
    list.page = 1;
    list.pageSize = 10;
    const PresetsResponse listed = valueOf(UserPresetRestApi::FetchPresets(list));
    ASSERT_TRUE(listed.presets);
    ASSERT_EQ(listed.presets->size(), 1u);
    EXPECT_EQ(listed.presets->front()->id, saved.presetId);
    EXPECT_EQ(listed.presets->front()->presets->name, "周末");

    PresetParameter remove;
    remove.presetId = saved.presetId;
    EXPECT_EQ(valueOf(UserPresetRestApi::DeletePreset(remove)).code, ApiCodeDefination::Success);
    // The earlier list request is sent again unchanged, so only the deletion can account for the
    // empty result.
    EXPECT_TRUE(valueOf(UserPresetRestApi::FetchPresets(list)).presets->empty());
    // Deleting the same preset twice is answered with a code and does not reject.
    EXPECT_EQ(valueOf(UserPresetRestApi::DeletePreset(remove)).code, 40401);
}

TEST_F(RestApiTest, BundleAddressesCarryTheCredentialsAsTheirToken) {
    const std::string address = server.root() + "/api/addressable/bundles/role_1.glb?token=";
    // The address stops at "token=" and AddressableToken() is called anew for each request,
    // because its result depends on the user stored at that moment: first none, then a registered
    // one, then one with a bad token.
    EXPECT_EQ(valueOf(net::send({.url = address + AddressableToken()})).body, "glTF bundle bytes");
    ASSERT_TRUE(registerAndStore("13700000003", "pass-word"));
    EXPECT_EQ(valueOf(net::send({.url = address + AddressableToken()})).body, "glTF bundle bytes");
    // A copy of the stored user with only the token changed, so the refusal can be put down to the
    // token alone.
    auto stale = std::make_shared<UserInfo>(UserInfoManager::GetUserInfo());
    stale->token = "0123456789abcdefghijklmnopqrstuv";
    UserInfoManager::SaveUserInfo(stale);
    log::setDebugEnabled(true);
    log::Capture capture;
    // net::send resolves with the 401 as a status. Turning it into a rejection and a logout is
    // left to the REST calls, as the next test shows.
    EXPECT_EQ(valueOf(net::send({.url = address + AddressableToken()})).status, 401);
    // The token was part of the requested address, so logging that address in full would fail
    // this.
    EXPECT_FALSE(capture.contains("0123456789abcdefghijklmnopqrstuv"));
}

TEST_F(RestApiTest, AWrongTokenLogsOutAndNoServerIsANetworkError) {
    auto stale = std::make_shared<UserInfo>();
    stale->userId = 1;
    stale->token = "0123456789abcdefghijklmnopqrstuv";
    UserInfoManager::SaveUserInfo(stale);
    int logouts = 0;
    // Counts calls instead of logging anyone out, so the test can tell one call from several.
    HttpManager::setUnauthorizedHandler([&] { ++logouts; });
    PresetsParameter list;
    list.page = 1;
    EXPECT_EQ(failureOf(UserPresetRestApi::FetchPresets(list)), "unauthorized");
    EXPECT_EQ(logouts, 1);

    // A body that does not open rejects too.
    Config::UseSettings({.apiRoot = server.root(),
                         .privateKey = "X0123456789abcdefghijklmnopqrstu",
                         .deviceCode = server.keys().deviceCode});
    AssetsParameter assets;
    // The settings now hold another private key of the same length. The message is searched, not
    // compared, as it may have more text around these words.
    EXPECT_NE(failureOf(AssetRestApi::FetchAssets(assets)).find("bad envelope"), std::string::npos);

    // The settings themselves may be missing: the call rejects instead of throwing.
    Config::UseSettings({.apiRoot = server.root()});
    EXPECT_FALSE(failureOf(AssetRestApi::FetchAssets(assets)).empty());
    Config::UseSettings({.apiRoot = "ftp://127.0.0.1",
                         .privateKey = server.keys().privateKey,
                         .deviceCode = server.keys().deviceCode});
    // An address scheme that is not HTTP also ends in a rejection. Only the presence of a message
    // is checked, not its wording.
    EXPECT_FALSE(failureOf(AssetRestApi::FetchAssets(assets)).empty());

    Config::UseSettings({.apiRoot = "http://127.0.0.1:9",
                         .privateKey = server.keys().privateKey,
                         .deviceCode = server.keys().deviceCode});
    // The keys are right again and nothing is expected to listen on this port, so the connection
    // itself is what fails. The exact text matters here, unlike in the two checks before.
    EXPECT_EQ(failureOf(AssetRestApi::FetchAssets(assets)), "NetworkError");
}

} // namespace
} // namespace pelmora::core
