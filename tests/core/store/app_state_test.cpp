/*
 * Exercises the start state, the provider's single store, the view models read from the state, and
 * the action models that turn widget callbacks into dispatches. The fixture builds a store over
 * fakes before a test body runs, so a start state with no stored user already exists at that
 * point. Results are read back either from the live state or from what the fakes recorded, such as
 * navigator routes and scene calls. Tests that need another start state save records first and
 * then build a second one.
 */
#include "core/store/app_state.h"

#include "core/storage/preference_records.h"
#include "core/store/connector_models.h"
#include "core/store/store_provider.h"
#include "core/util/open_url_util.h"
#include "store_fixture.h"

namespace pelmora::core {
namespace {

using AppStateTest = StoreTest;

TEST_F(AppStateTest, StartsLoggedOutWithNothingStored) {
    // The fixture's constructor built the start state, which replaced the fake's "unset" with the
    // empty name of a logged-out user.
    EXPECT_EQ(scene->label, "");
    const auto& login = state().loginState;
    EXPECT_FALSE(login.isLoggedIn);
    EXPECT_EQ(login.currentUserId, -1);
    EXPECT_EQ(login.selectPhoneCode, 86);
    EXPECT_EQ(login.timeCheck, 90);
    ASSERT_TRUE(login.loginParameter);
    EXPECT_TRUE(state().assetState.needRefreshCharacter && state().assetState.needRefreshMaterial);
    EXPECT_EQ(state().recordState.seconds, -1);
    EXPECT_TRUE(state().screenState.isPortrait);
    ASSERT_TRUE(state().userPresetState.lastPreset && state().userPresetState.lastPreset->presets);
    // Compares the two references, not their contents: the last preset must not be the same object
    // as the current one.
    EXPECT_NE(state().userPresetState.lastPreset, state().userPresetState.currentPreset);
    // True is the value used when nothing is stored; a saved default UserSetting gives false, as
    // the next test shows.
    EXPECT_TRUE(state().settingState.userSetting.movingCameraWhenFixedHead);
}

TEST_F(AppStateTest, StartsAsTheStoredUser) {
    auto user = std::make_shared<UserInfo>();
    user->userId = 7;
    user->username = "N";
    UserInfoManager::SaveUserInfo(user);
    UserSettingManager::SaveSetting(UserSetting{});
    // The fixture's own store was built before the user was saved and stays logged out, so a
    // second start state is built to read the stored records.
    const auto started = AppState::InitialState(scene.get());
    EXPECT_TRUE(started.loginState.isLoggedIn);
    EXPECT_EQ(started.loginState.currentUserId, 7);
    EXPECT_EQ(scene->label, "N");
    EXPECT_FALSE(started.settingState.userSetting.movingCameraWhenFixedHead);
}

TEST_F(AppStateTest, TheProviderMakesOneStore) {
    StoreProvider::configure(services);
    // Marks the label so that building a start state, which overwrites it, can be noticed.
    scene->label = "unset";
    auto& store = StoreProvider::store();
    EXPECT_EQ(scene->label, "");
    scene->label = "unset";
    EXPECT_EQ(&StoreProvider::store(), &store);
    EXPECT_EQ(&StoreProvider::store().state(), &store.state());
    EXPECT_EQ(scene->label, "unset"); // the start state was built once
    StoreProvider::store().dispatch(UpdateRecordTimeAction{.seconds = 3});
    EXPECT_EQ(store.state().recordState.seconds, 3);
    // The provider is reached through static calls and was configured with this test's fakes, so
    // it is reset before they go away.
    StoreProvider::reset();
}

// The lists differ in length, one body against two materials, so the size alone tells which list a
// tab was given. Tab 3 gets the bodies, while 5, 6 and 0 fall back to the materials.
TEST_F(AppStateTest, ASelectionListShowsItsTabOrElseTheMaterials) {
    auto& assets = state().assetState;
    assets.bodys = {std::make_shared<AvatarSelectListItem>(pictured(1))};
    assets.materials = {std::make_shared<AvatarSelectListItem>(pictured(2)),
                        std::make_shared<AvatarSelectListItem>(pictured(3))};
    assets.materialSelectIndex[3] = 1;
    // Differs from the list's length of 2, so the model must take the total from the state and not
    // count the items.
    assets.totalSizeMaterial = 9;
    assets.needRefreshMaterial = false;
    assets.selectAssetId = 5;

    EXPECT_EQ(connectors::commonSelectViewModel(state(), 3).selectListItems.size(), 1u);
    for (const int tabType : {5, 6, 0}) {
        const auto model = connectors::commonSelectViewModel(state(), tabType);
        EXPECT_EQ(model.tabType, tabType);
        EXPECT_EQ(model.selectListItems.size(), 2u);
        EXPECT_TRUE(model.selectedIndex.contains(3));
        EXPECT_EQ(model.totalSize, 9);
        EXPECT_FALSE(model.needRefresh);
        EXPECT_EQ(model.selectAssetId, 5);
    }
}

TEST_F(AppStateTest, TheVoiceEffects) {
    const AudioEffectSelectViewModel fresh;
    ASSERT_EQ(fresh.effectListItems.size(), 3u);
    EXPECT_EQ(fresh.effectListItems[0]->name, "原声");
    EXPECT_EQ(fresh.effectListItems[1]->pitchShift, 2.0f);
    EXPECT_EQ(fresh.effectListItems[2]->icon, "Images/soundL");
    EXPECT_EQ(fresh.selectedIndex.size(), 1u);
    EXPECT_TRUE(fresh.selectedIndex.contains(1));

    auto model = connectors::audioEffectSelectViewModel(state());
    // A default model preselects key 1, but one made by the connector takes its selection from the
    // state, which starts empty.
    EXPECT_TRUE(model.selectedIndex.empty()); // the state's table
    connectors::audioEffectSelectActionModel(dispatch()).selectEffect(fresh.effectListItems[2]);
    EXPECT_TRUE(connectors::audioEffectSelectViewModel(state()).selectedIndex.contains(3));
}

TEST_F(AppStateTest, ActionModelsDispatchWhatTheirWidgetsAskFor) {
    navigation->app.routes = {"setting"};
    const auto settings = connectors::settingScreenActionModel(dispatch());
    settings.pushToAbout();
    settings.mainRouterPop();
    settings.pushToLogin();
    // The push to the about page is undone by the pop, which leaves "setting", and the login page
    // is then recorded as "page".
    EXPECT_EQ(navigation->app.routes, (std::vector<std::string>{"setting", "page"}));
    // Popping does not shorten pushedPages, so the login page being first shows that the about
    // page went through pushNamed.
    EXPECT_FALSE(std::get<LoginPage>(navigation->app.pushedPages[0].page).bgTransparent);
    EXPECT_FALSE(connectors::aboutScreenActionModel(dispatch()).pushToAbout);

    const auto panel = connectors::bottomPanelActionModel(dispatch(), actions);
    bool done = false;
    panel.fetchAssets(AssetsParameter{}, 1).then([&] { done = true; });
    EXPECT_EQ(server->calls, std::vector<std::string>{"FetchAssets"});
    server->fail();
    // The continuation runs even though the request failed, so a waiting widget is not left
    // hanging.
    EXPECT_TRUE(done);

    connectors::mainScreenActionModel(dispatch()).switchBottomMenuToRecord();
    EXPECT_EQ(scene->calls, std::vector<std::string>{"showPreview"});
}

TEST_F(AppStateTest, AnAddressOpensInTheWebPage) {
    OpenUrlUtil::OpenUrl("https://pages/privacy/", dispatch());
    ASSERT_EQ(navigation->app.pushedPages.size(), 1u);
    const auto& page = std::get<WebViewPage>(navigation->app.pushedPages[0].page);
    EXPECT_EQ(page.url, "https://pages/privacy/");
    EXPECT_FALSE(page.landscape || page.fullScreen);
    EXPECT_TRUE(page.showOpenInBrowser);
}

} // namespace
} // namespace pelmora::core
