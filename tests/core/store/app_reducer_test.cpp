/*
 * Checks what dispatched actions do to the store and around it: the reducer changes the state and
 * also drives the navigators, the scene, the stored preferences and the video table. A test
 * dispatches, then compares the state with the calls that the fixture's navigation and scene have
 * recorded. The state is changed in place, which is why references taken at the start of a test
 * stay usable after later dispatches. Tab numbers pick the list concerned: 1 characters, 2 scenes,
 * 3 bodies, 4 accessories, 5 materials, 6 audio.
 */
#include "core/store/app_reducer.h"

#include "core/models/model_json.h"
#include "core/storage/database.h"
#include "core/storage/preference_records.h"
#include "platform/base/log.h"
#include "platform/base/preferences.h"
#include "store_fixture.h"

namespace pelmora::core {
namespace {

using AppReducerTest = StoreTest;

// Makes consecutive ids, so a second page can follow a first: page(21, 5) holds 21 to 25.
std::vector<Ref<Asset>> page(int first, int count) {
    std::vector<Ref<Asset>> list;
    for (int id = first; id < first + count; ++id)
        list.push_back(pictured(id));
    return list;
}

// An id counts as selected by being in the table, with the value 1. Deselecting must therefore
// erase the entry; one left behind with 0 would fail here.
std::vector<int> keysOf(const SelectionTable& table) {
    std::vector<int> keys;
    for (const auto& [key, value] : table) {
        EXPECT_EQ(value, 1);
        keys.push_back(key);
    }
    return keys;
}

TEST_F(AppReducerTest, NavigatesTheAppNavigator) {
    auto& app = navigation->app;
    dispatch()(MainNavigatorPushToAction{.routeName = "/setting"});
    EXPECT_EQ(app.routes, std::vector<std::string>{"/setting"});

    dispatch()(MainNavigatorPushToLoginAction{.routeName = "/login", .bgTransparent = true});
    dispatch()(MainNavigatorPushToPreviewAction{.videoId = 5});
    // An empty address still opens a page, while the absent one below opens none, which makes
    // three pages in all.
    dispatch()(MainNavigatorPushToWebViewAction{.url = ""});
    dispatch()(MainNavigatorPushToWebViewAction{.url = std::nullopt}); // nothing
    ASSERT_EQ(app.pushedPages.size(), 3u);
    EXPECT_TRUE(std::get<LoginPage>(app.pushedPages[0].page).bgTransparent);
    EXPECT_FALSE(app.pushedPages[0].push);
    EXPECT_EQ(std::get<PreviewPage>(app.pushedPages[1].page).videoId, 5);
    const auto& web = std::get<WebViewPage>(app.pushedPages[2].page);
    EXPECT_EQ(web.url, "");
    // The action did not set this, so the page is offered in the browser by default.
    EXPECT_TRUE(web.showOpenInBrowser);
    EXPECT_TRUE(app.pushedPages[2].push);

    app.routes = {"login", "page"};
    // The index is the number of pages to pop: 0 pops nothing, and 3 with two pages pops both and
    // stops at the empty stack.
    dispatch()(MainNavigatorPopAction{.index = 0});
    EXPECT_EQ(app.pops, 0);
    dispatch()(MainNavigatorPopAction{.index = 3});
    EXPECT_EQ(app.pops, 2);
    EXPECT_TRUE(app.routes.empty());
}

TEST_F(AppReducerTest, RegistrationReplacesTheLoginPage) {
    auto& app = navigation->app;
    app.routes = {"login"};
    // Without parameters nothing moves: the login page is not popped either.
    dispatch()(MainNavigatorPushToRegAction{});
    EXPECT_EQ(app.pops, 0);
    EXPECT_TRUE(app.pushedPages.empty());

    auto parameters = std::make_shared<LoginParameter>();
    dispatch()(MainNavigatorPushToRegAction{.loginParameter = parameters});
    // One pop and one push: the registration page takes the place of the login page and gets the
    // same parameter object.
    EXPECT_EQ(app.pops, 1);
    ASSERT_EQ(app.pushedPages.size(), 1u);
    EXPECT_EQ(std::get<RegisterPage>(app.pushedPages[0].page).loginParameter, parameters);
}

TEST_F(AppReducerTest, TheLoginNavigatorPopsOnlyWhileShown) {
    // The login navigator is not shown yet, so this must pass without touching it; the two pops
    // counted below belong to the second dispatch.
    dispatch()(LoginNavigatorPopAction{});
    navigation->loginShown = true;
    navigation->login.routes = {"code", "password"};
    dispatch()(LoginNavigatorPopAction{.index = 3});
    EXPECT_EQ(navigation->login.pops, 2);
}

TEST_F(AppReducerTest, TheAvatarMenuHidesAndShowsThePreview) {
    dispatch()(BottomMenuAction{.showAvatarMenu = true});
    EXPECT_TRUE(state().bottomMenuState.showAvatarMenu);
    dispatch()(BottomMenuAction{.showAvatarMenu = false});
    EXPECT_FALSE(state().bottomMenuState.showAvatarMenu);
    // The calls run opposite to the menu: showing it hides the preview, hiding it brings the
    // preview back.
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"hidePreview", "showPreview"}));
}

TEST_F(AppReducerTest, SelectingAnAssetEditsThePresetAndReloads) {
    struct Case {
        int tabType;
        std::vector<std::string> calls;
    };
    // Tabs 1 and 3 load everything again, tabs 4 and 5 only the other slots, and tabs 0 and 6 do
    // nothing. The preset is always edited before the loading starts.
    for (const auto& [tabType, calls] : std::vector<Case>{
             {1, {"updatePresets 1 9", "loadAll"}},
             {3, {"updatePresets 3 9", "loadAll"}},
             {4, {"updatePresets 4 9", "loadOtherSlots"}},
             {5, {"updatePresets 5 9", "loadOtherSlots"}},
             {0, {}},
             {6, {}},
         }) {
        scene->calls.clear();
        dispatch()(CommonSelectAction{.selectTabType = tabType, .selectAsset = pictured(9)});
        EXPECT_EQ(scene->calls, calls) << tabType;
    }
}

TEST_F(AppReducerTest, PickingACharacterRefreshesTheOtherTabs) {
    auto& assets = state().assetState;
    // The flags are lowered by hand because a new store starts with refreshes pending, which would
    // hide what the action raises.
    assets.needRefreshCharacter = assets.needRefreshScene = assets.needRefreshBody = false;
    assets.needRefreshAccessory = assets.needRefreshMaterial = false;
    // Choosing a scene neither sets the selected asset nor asks any list to refresh.
    dispatch()(CommonSelectAction{.selectTabType = 2, .selectAsset = pictured(4)});
    EXPECT_EQ(assets.selectAssetId, 0);
    EXPECT_FALSE(assets.needRefreshScene);

    dispatch()(CommonSelectAction{.selectTabType = 1, .selectAsset = pictured(4)});
    EXPECT_EQ(assets.selectAssetId, 4);
    // The character list itself is still good; only the other four have to be fetched again.
    EXPECT_FALSE(assets.needRefreshCharacter);
    EXPECT_TRUE(assets.needRefreshScene && assets.needRefreshBody && assets.needRefreshAccessory &&
                assets.needRefreshMaterial);
}

// The scene loader dispatches selections while it loads, inside the reducer's call.
TEST_F(AppReducerTest, TheLoaderMayDispatchWhileItLoads) {
    // Runs inside the outer dispatch, so the reducer must allow re-entry and must not write back
    // state it read before the load.
    scene->whileLoading = [this] {
        dispatch()(CommonClearAction{.selectTabType = 4});
        dispatch()(UpdateSelectAction{.selectTabType = 4, .selectId = 30});
    };
    // The old entry 12 has to go through the loader's clear. If the outer call restored earlier
    // state, 12 would return; if it selected 30 once more, the toggle would remove 30.
    state().assetState.accessorySelectIndex[12] = 1;
    dispatch()(CommonSelectAction{.selectTabType = 4, .selectAsset = pictured(30)});
    EXPECT_EQ(keysOf(state().assetState.accessorySelectIndex), std::vector{30});
}

TEST_F(AppReducerTest, SelectionTables) {
    auto& assets = state().assetState;
    const auto update = [&](int tabType, int id) {
        dispatch()(UpdateSelectAction{.selectTabType = tabType, .selectId = id});
    };
    update(4, 1);
    update(4, 2);
    EXPECT_EQ(keysOf(assets.accessorySelectIndex), (std::vector{1, 2}));
    // Tab 4 holds several ids and toggles them: with 1 and 2 chosen, 1 again leaves only 2.
    update(4, 1);
    EXPECT_EQ(keysOf(assets.accessorySelectIndex), std::vector{2});
    update(2, 7);
    // Tab 2 holds a single id: 8 replaces 7, and choosing 8 again keeps it.
    update(2, 8);
    update(2, 8);
    EXPECT_EQ(keysOf(assets.sceneSelectIndex), std::vector{8});
    // This action does not reach the audio table, which AudioEffectSelectAction fills.
    update(6, 1);
    EXPECT_TRUE(assets.audioSelectIndex.empty());

    assets.audioSelectIndex[2] = 1;
    // Tab 7 has no table, so nothing may be cleared.
    dispatch()(CommonClearAction{.selectTabType = 7});
    EXPECT_FALSE(assets.audioSelectIndex.empty());
    dispatch()(CommonClearAction{.selectTabType = 6});
    EXPECT_TRUE(assets.audioSelectIndex.empty());
    dispatch()(CommonClearAction{.selectTabType = 4});
    EXPECT_TRUE(assets.accessorySelectIndex.empty());
    EXPECT_EQ(keysOf(assets.sceneSelectIndex), std::vector{8});
}

TEST_F(AppReducerTest, AVoiceEffectGoesIntoTheLastPreset) {
    auto effect = std::make_shared<AudioEffect>();
    effect->id = 3;
    // An earlier choice, which the new effect must replace and not join.
    state().assetState.audioSelectIndex[1] = 1;
    dispatch()(AudioEffectSelectAction{.selectEffect = effect});
    EXPECT_EQ(keysOf(state().assetState.audioSelectIndex), std::vector{3});
    EXPECT_EQ(state().userPresetState.lastPreset->presets->audioEffect, effect);
}

TEST_F(AppReducerTest, PagesExtendTheListAndAreCached) {
    auto& assets = state().assetState;
    // The first page finds the refresh flag raised, fills the list and lowers the flag. With the
    // flag down, the next page is appended: 20 + 5 = 25.
    dispatch()(FetchAssetsSuccessAction{.tabType = 3, .assets = page(1, 20), .totalSize = 40});
    EXPECT_FALSE(assets.needRefreshBody);
    dispatch()(FetchAssetsSuccessAction{.tabType = 3, .assets = page(21, 5), .totalSize = 25});
    ASSERT_EQ(assets.bodys.size(), 25u);
    EXPECT_EQ(assets.bodys[24]->id, 25);
    // The total comes from the latest answer, so 40 becomes 25.
    EXPECT_EQ(assets.totalSizeBody, 25);
    const auto cached = parseJsonString<SelectList>(*TempCacheManager::GetFromCache("cacheBody"));
    ASSERT_EQ(cached.size(), 25u);
    // Index 20 is the first entry of the second page: the cache holds the whole list, not just the
    // page that came last.
    EXPECT_EQ(cached[20]->imgUrl, "https://pictures/21.png");

    // A refresh replaces the list.
    assets.needRefreshBody = true;
    dispatch()(FetchAssetsSuccessAction{.tabType = 3, .assets = page(100, 2), .totalSize = 2});
    EXPECT_EQ(assets.bodys.size(), 2u);
}

TEST_F(AppReducerTest, AnAssetWithoutAPictureChangesNothing) {
    auto broken = page(1, 3);
    // The last of three is broken, so a reducer that stored entries as it went would leave two
    // behind. The list, the flag and the cache must all be as before, which means checking the
    // whole page first.
    broken[2]->preview.reset();
    EXPECT_THROW(dispatch()(FetchAssetsSuccessAction{.tabType = 2, .assets = broken, .totalSize = 3}),
                 std::invalid_argument);
    EXPECT_TRUE(state().assetState.scenes.empty());
    EXPECT_TRUE(state().assetState.needRefreshScene);
    EXPECT_FALSE(TempCacheManager::GetFromCache("cacheScene"));
}

TEST_F(AppReducerTest, AFailedPageRestoresTheCachedList) {
    auto& assets = state().assetState;
    dispatch()(FetchAssetsSuccessAction{.tabType = 2, .assets = page(1, 20), .totalSize = 60});
    assets.scenes.clear();
    dispatch()(FetchAssetsFailureAction{.tabType = 2});
    ASSERT_EQ(assets.scenes.size(), 20u);
    EXPECT_EQ(assets.scenes[0]->asset->id, 1);
    // The total of 60 is not kept with the cached list.
    EXPECT_EQ(assets.totalSizeScene, 0);

    // Without a cache, or with a damaged one, the tab is empty.
    assets.roles = state().assetState.scenes;
    // The list was filled just before, so finding it empty shows that the failure cleared it. The
    // bodies below are prepared the same way, with a cache text that breaks off in the middle.
    dispatch()(FetchAssetsFailureAction{.tabType = 1});
    EXPECT_TRUE(assets.roles.empty());
    Preferences::shared().setString("cacheBody", "[{\"asset\":");
    assets.bodys = assets.scenes;
    dispatch()(FetchAssetsFailureAction{.tabType = 3});
    EXPECT_TRUE(assets.bodys.empty());
    // An unknown tab only has to pass without an exception.
    dispatch()(FetchAssetsFailureAction{.tabType = 9});
}

TEST_F(AppReducerTest, MaterialsGetAnEmptyPictureAndKeepTheirTotal) {
    auto& assets = state().assetState;
    // The materials action carries no total, so this 7 has to survive it.
    assets.totalSizeMaterial = 7;
    auto materials = page(1, 2);
    for (auto& material : materials)
        material->category = std::make_shared<AssetCategory>();
    dispatch()(FetchMaterialsSuccessAction{.materials = materials});
    ASSERT_EQ(assets.materials.size(), 2u);
    EXPECT_EQ(assets.materials[0]->imgUrl, "");
    // The reducer marks the records it was given, not copies, so the change shows through the
    // caller's own pointers.
    EXPECT_TRUE(materials[1]->usable);
    EXPECT_EQ(materials[1]->category->name, "materials");
    EXPECT_FALSE(assets.needRefreshMaterial);
    EXPECT_EQ(assets.totalSizeMaterial, 7);

    materials.push_back(pictured(3)); // no category
    // Two good materials come before the bad one, and still the list stays at its earlier two
    // entries.
    EXPECT_THROW(dispatch()(FetchMaterialsSuccessAction{.materials = materials}), std::invalid_argument);
    EXPECT_EQ(assets.materials.size(), 2u);
}

TEST_F(AppReducerTest, PresetsAreKeptInStepWithTheStoredOne) {
    auto& presets = state().userPresetState;
    // Holds on to the current wrapper to show that an upload fills this same object, so others who
    // share it see the new id and contents.
    const auto wrapper = presets.lastPreset;
    auto saved = std::make_shared<UserPreset>();
    saved->name = "周末";
    dispatch()(UploadPresetSuccessAction{.presetId = 12, .presets = saved});
    EXPECT_EQ(presets.lastPreset, wrapper);
    EXPECT_EQ(wrapper->id, 12);
    EXPECT_EQ(wrapper->presets, saved);
    EXPECT_EQ(UserInfoManager::GetUserLastPresets()->presets->name, "周末");

    auto other = std::make_shared<UserPresetWrapper>();
    other->id = 13;
    dispatch()(FetchPresetsSuccessAction{.presets = std::vector{wrapper, other}});
    // Fetched presets are appended without a check for duplicates: two and then one make three,
    // with other listed twice.
    dispatch()(FetchPresetsSuccessAction{.presets = std::vector{other}});
    EXPECT_EQ(presets.presetList.size(), 3u);
    dispatch()(SwitchPresetsAction{.userPreset = other});
    EXPECT_EQ(presets.lastPreset, other);
    EXPECT_EQ(UserInfoManager::GetUserLastPresets()->id, 13);
    // A single reload in the whole test so far: it comes from the switch, while the upload and the
    // fetches leave the avatar alone.
    EXPECT_EQ(scene->calls, std::vector<std::string>{"reload"});
    dispatch()(ReloadPresetsAction{});
    EXPECT_TRUE(presets.presetList.empty());
}

TEST_F(AppReducerTest, TurningTheScreenRebuildsTheAvatar) {
    log::setDebugEnabled(true);
    log::Capture capture;
    dispatch()(ScreenOrientationStateAction{.isPortrait = false});
    EXPECT_FALSE(state().screenState.isPortrait);
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"reload", "reloadCameraPreview"}));
    EXPECT_TRUE(capture.contains("Screen.orientation: Portrait"));
}

TEST_F(AppReducerTest, LoadingFlags) {
    struct Case {
        Action action;
        bool loading;
    };
    // The state runs on from row to row, so the order matters. RegisterFailureAction expects true
    // because it leaves the flag as the password login before it has set it.
    for (const auto& [action, loading] :
         std::vector<Case>{{StartLoginByMobileAction{}, true},
                           {LoginByMobileFailureAction{}, false},
                           {StartLoginByPwdAction{}, true},
                           {LoginByPwdFailureAction{}, false},
                           {StartLoginByPwdAction{}, true},
                           {RegisterFailureAction{}, true},
                           {StartRegisterAction{}, true},
                           {SendVerifyCodeSuccessAction{.timeCheck = 60}, true}}) {
        dispatch()(action);
        EXPECT_EQ(state().loginState.loading, loading) << action.index();
    }
    EXPECT_EQ(state().loginState.timeCheck, 90);
}

// Every way in completes the same: the label, the character refresh, and the videos recorded before
// logging in given to the user.
TEST_F(AppReducerTest, EveryLoginCompletesTheSame) {
    const auto user = std::make_shared<UserInfo>();
    user->userId = 7;
    user->username = "N";
    for (const auto& action : std::vector<Action>{LoginByMobileSuccessAction{.userInfo = user},
                                                  LoginByPwdSuccessAction{.userInfo = user},
                                                  RegisterSuccessAction{.userInfo = user}}) {
        // Logging out lets each round start without a user. It also wipes the stored record, which
        // is why the user is saved again below.
        dispatch()(LogoutAction{});
        VideoLite video;
        video.userId = -1;
        VideoDBApi::AddVideo(video);
        UserInfoManager::SaveUserInfo(user);
        // Set to the opposite of what the login must leave, so an action that changes nothing
        // fails.
        state().loginState.loading = true;
        state().assetState.needRefreshCharacter = false;

        dispatch()(action);
        EXPECT_FALSE(state().loginState.loading);
        EXPECT_TRUE(state().loginState.isLoggedIn);
        EXPECT_EQ(state().loginState.currentUserId, 7);
        EXPECT_TRUE(state().assetState.needRefreshCharacter);
        EXPECT_EQ(scene->label, "N");
        EXPECT_TRUE(VideoDBApi::GetVideos(-1, 1, 1).empty());
        // Videos of earlier rounds already belong to user 7; the newest must be the one added in
        // this round.
        EXPECT_EQ(VideoDBApi::FindNewestVideoLite(7).videoId, video.videoId);
    }
}

TEST_F(AppReducerTest, LogoutForgetsTheUserAndTheirPresets) {
    auto user = std::make_shared<UserInfo>();
    user->userId = 7;
    UserInfoManager::SaveUserInfo(user);
    dispatch()(LoginByPwdSuccessAction{.userInfo = user});
    VideoLite mine, nobodys;
    mine.userId = 7;
    nobodys.userId = -1;
    VideoDBApi::AddVideo(mine);
    // Added after the login on purpose: a login hands the videos of nobody to the user, and this
    // one has to stay at -1.
    VideoDBApi::AddVideo(nobodys);
    state().userPresetState.presetList.push_back(std::make_shared<UserPresetWrapper>());
    state().loginState.newNotifications = "3";
    state().assetState.needRefreshCharacter = false;
    state().assetState.needRefreshScene = false;

    dispatch()(LogoutAction{});
    EXPECT_EQ(scene->label, "");
    EXPECT_EQ(state().loginState.currentUserId, -1);
    EXPECT_FALSE(state().loginState.isLoggedIn);
    EXPECT_FALSE(state().loginState.newNotifications);
    EXPECT_TRUE(state().assetState.needRefreshCharacter);
    // Only the character list depends on the logout; the scene flag stays down.
    EXPECT_FALSE(state().assetState.needRefreshScene);
    EXPECT_TRUE(state().userPresetState.presetList.empty());
    EXPECT_FALSE(UserInfoManager::IsLogin());

    // After logging out the current user id is -1, so the list shows the video of nobody and not
    // that of user 7.
    dispatch()(LoadVideoListAction{.page = 1, .pageSize = 9999});
    ASSERT_EQ(state().videoState.videos.size(), 1u);
    EXPECT_EQ(state().videoState.videos[0].videoId, nobodys.videoId);
}

TEST_F(AppReducerTest, SmallerCases) {
    dispatch()(UpdateRecordTimeAction{.seconds = 12});
    EXPECT_EQ(state().recordState.seconds, 12);

    auto code = std::make_shared<PhoneCode>();
    code->code = 852;
    dispatch()(LoadPhoneCodesSuccessAction{.phoneCodes = std::vector{code}});
    EXPECT_EQ(state().loginState.phoneCodes.size(), 1u);
    dispatch()(SelectPhoneCodesAction{.phoneCode = code});
    // The state keeps the number 852, not the record.
    EXPECT_EQ(state().loginState.selectPhoneCode, 852);

    // The flag is off in a plain UserSetting, so the change has to show both in the state and in
    // the stored setting.
    dispatch()(UpdateSettingAction{.userSetting = UserSetting{}});
    EXPECT_FALSE(state().settingState.userSetting.movingCameraWhenFixedHead);
    EXPECT_FALSE(UserSettingManager::GetSetting().movingCameraWhenFixedHead);
}

} // namespace
} // namespace pelmora::core
