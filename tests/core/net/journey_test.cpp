// The store, its action creators and the real transport against the local server: what the app
// does from the first catalogue page to a saved preset, through the same code as the app.
#include "core/net/rest_server_api.h"
#include "core/storage/preference_records.h"
#include "core/storage/storage_fixture.h"
#include "core/store/store_fixture.h"
#include "core/store/store_provider.h"
#include "core/util/config.h"
#include "platform/net/web_request.h"
#include "running_server.h"

namespace pelmora::core {
namespace {

// The store is the app's own, wired to RestServerApi, while the scene, navigation and dialogs are
// fakes whose records the tests read. The tests share no server: each one gets a fresh
// RunningServer with its own accounts and presets.
class JourneyTest : public StorageTest {
protected:
    // Members are initialised before this body runs, so the server's root and keys can already be
    // read. Settings go in first, then any store left from before is reset, and only then is the
    // new one configured.
    JourneyTest() {
        Config::UseSettings({.apiRoot = server.root(),
                             .webRoot = server.root(),
                             .privateKey = server.keys().privateKey,
                             .deviceCode = server.keys().deviceCode});
        StoreProvider::reset();
        StoreProvider::configure({.scene = scene,
                                  .navigation = navigation,
                                  .dialogs = dialogs,
                                  .server = std::make_shared<RestServerApi>()});
    }
    // This body runs before the members are destroyed, so the store is reset while the server is
    // still there.
    ~JourneyTest() override { StoreProvider::reset(); }

    AppState& state() { return StoreProvider::store().state(); }

    // Dispatches a thunk and blocks until its promise settles. A failed ASSERT_TRUE leaves only
    // this helper, so the calling test carries on after a time-out. The failure message is read
    // only when the expectation fails, that is, when there is no resolved promise.
    void run(const AppThunk& thunk) {
        const Promise<void> handled = StoreProvider::store().dispatch(thunk);
        ASSERT_TRUE(net::waitFor(handled));
        EXPECT_TRUE(handled.isResolved()) << errorMessage(handled.failure());
    }

    const Actions& actions() { return StoreProvider::actions(); }

    // The server has 25 characters, so with 20 to a page, page 1 brings 20 and page 2 the last 5.
    static AssetsParameter characterPage(int page) {
        AssetsParameter parameters;
        parameters.category = std::vector<std::string>{"role"};
        parameters.page = page;
        parameters.pageSize = 20;
        return parameters;
    }

    // Fills in only the phone number. The caller adds a code for loginByMobile or a password for
    // loginByPwd.
    LoginParameter number(const std::string& mobile) {
        LoginParameter parameters;
        parameters.phoneCode = 86;
        parameters.mobile = mobile;
        return parameters;
    }

    // Declared ahead of the fakes, so it is built before them and destroyed after them.
    testing::RunningServer server;
    std::shared_ptr<FakeScene> scene = std::make_shared<FakeScene>();
    std::shared_ptr<FakeNavigation> navigation = std::make_shared<FakeNavigation>();
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
};

// Each stage feeds the next: the SMS code goes to login and then registration, the user id is
// compared after the second login, and the id of the saved preset is the one deleted.
TEST_F(JourneyTest, RegistersLogsInBothWaysAndSavesListsAndDeletesAPreset) {
    run(actions().SendVerifyCode(number("13600000001")));
    LoginParameter byCode = number("13600000001");
    // The server files the code under the phone code and number joined by a space, hence "+86 "
    // before the mobile.
    byCode.code = server.smsCode("+86 13600000001");
    ASSERT_FALSE(byCode.code->empty());

    // A new number is sent on to registration with its phone number and code.
    run(actions().loginByMobile(byCode));
    ASSERT_EQ(navigation->app.pushedPages.size(), 1u);
    // get_if gives null when the pushed page is of another kind, so the assertion tests the
    // pointer before it looks at loginParameter.
    const auto* registration = std::get_if<RegisterPage>(&navigation->app.pushedPages[0].page);
    ASSERT_TRUE(registration && registration->loginParameter);
    EXPECT_EQ(registration->loginParameter->code, byCode.code);
    EXPECT_FALSE(state().loginState.isLoggedIn);

    UserParameter user;
    user.phoneCode = 86;
    user.mobile = "13600000001";
    // The code already sent with the login attempt is used again: being sent on to registration
    // does not use it up.
    user.code = byCode.code;
    user.username = "阿明";
    user.password = "pass-word";
    run(actions().Register(user));
    ASSERT_TRUE(state().loginState.isLoggedIn);
    const int userId = state().loginState.currentUserId;
    EXPECT_GT(userId, 0);
    // The id is held twice, in the store's state and in the stored user, and the two must agree.
    EXPECT_EQ(UserInfoManager::GetUserInfo().userId, userId);
    EXPECT_EQ(scene->label, "阿明");

    // A plain action leaves no promise to wait for, so the stored user can be checked straight
    // away.
    StoreProvider::store().dispatch(LogoutAction{});
    EXPECT_FALSE(UserInfoManager::IsLogin());
    LoginParameter byPassword = number("13600000001");
    byPassword.password = "pass-word";
    run(actions().loginByPwd(byPassword));
    EXPECT_TRUE(state().loginState.isLoggedIn);
    EXPECT_EQ(state().loginState.currentUserId, userId);

    // Each dialog that a creator opened was closed once.
    for (const auto& box : dialogs->boxes)
        EXPECT_EQ(box.closes, 1) << box.message;

    auto preset = std::make_shared<UserPreset>();
    preset->name = "上班";
    // No presetId is set, so this save creates a preset. Its id is then read from lastPreset.
    preset->rootAsset = std::make_shared<UserAsset>();
    preset->rootAsset->id = 1;
    PresetParameter save;
    save.presets = preset;
    run(actions().PresetUpdate(save));
    ASSERT_TRUE(state().userPresetState.lastPreset);
    const int presetId = state().userPresetState.lastPreset->id;
    EXPECT_GT(presetId, 0);

    PresetsParameter list;
    list.page = 1;
    list.pageSize = 20;
    run(actions().FetchPresets(list));
    ASSERT_EQ(state().userPresetState.presetList.size(), 1u);
    // A list entry is a record with its own id; the preset that was saved sits inside it, in
    // presets.
    EXPECT_EQ(state().userPresetState.presetList[0]->presets->name, "上班");

    PresetParameter remove;
    remove.presetId = presetId;
    run(actions().DeletePreset(remove));
    StoreProvider::store().dispatch(ReloadPresetsAction{});
    run(actions().FetchPresets(list));
    EXPECT_TRUE(state().userPresetState.presetList.empty());
}

TEST_F(JourneyTest, PagesTheCatalogueAndFallsBackToTheCachedPageWhenOffline) {
    run(actions().fetchAssets(characterPage(1), 1));
    ASSERT_EQ(state().assetState.roles.size(), 20u);
    EXPECT_EQ(state().assetState.totalSizeRole, 25);
    run(actions().fetchAssets(characterPage(2), 1));
    // The second page is added behind the first, 20 + 5 = 25, and the last id shows that the order
    // is kept.
    ASSERT_EQ(state().assetState.roles.size(), 25u);
    EXPECT_EQ(state().assetState.roles.back()->id, 25);

    server.stop();
    // With the list emptied, what turns up next cannot be left over from the two earlier fetches.
    state().assetState.roles.clear();
    run(actions().fetchAssets(characterPage(1), 1));
    // Page 1 alone would give 20 entries. The 25 show that the fallback brings back everything
    // loaded so far, and run() shows that the lost connection does not reject the thunk.
    ASSERT_EQ(state().assetState.roles.size(), 25u);
    EXPECT_EQ(state().assetState.roles.front()->title, "角色1");
}

TEST_F(JourneyTest, AStaleTokenLogsTheUserOut) {
    auto stale = std::make_shared<UserInfo>();
    stale->userId = 3;
    stale->username = "旧用户";
    stale->token = "0123456789abcdefghijklmnopqrstuv";
    // The user must be stored before the store is built again, because the new state takes its
    // login from there. The store from the constructor knows nothing of this user.
    UserInfoManager::SaveUserInfo(stale);
    StoreProvider::reset();
    StoreProvider::configure({.scene = scene,
                              .navigation = navigation,
                              .dialogs = dialogs,
                              .server = std::make_shared<RestServerApi>()});
    // Without this check, the logged-out state below could simply be the one the store started in.
    ASSERT_TRUE(state().loginState.isLoggedIn);

    PresetsParameter list;
    list.page = 1;
    // The refused token still leaves a resolved promise, as run() expects. The refusal shows in
    // the state instead.
    run(actions().FetchPresets(list));
    EXPECT_FALSE(state().loginState.isLoggedIn);
    // -1 is the user id of a state with nobody logged in.
    EXPECT_EQ(state().loginState.currentUserId, -1);
    EXPECT_FALSE(UserInfoManager::IsLogin());
    EXPECT_EQ(scene->label, "");
}

} // namespace
} // namespace pelmora::core
