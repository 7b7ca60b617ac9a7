/*
 * Builds the models that widgets work with. View models are copies of chosen parts of the state,
 * and action models are sets of callbacks that capture the dispatcher by value, and the action
 * creators where needed, so they stay usable after the connector returns. A callback only
 * dispatches: plain actions go to the reducer, while action creators yield a thunk whose promise
 * is handed back to the widget. Fields a connector does not fill keep their defaults.
 */
#include "core/store/connector_models.h"

#include "core/storage/database.h"

namespace pelmora::core {

// Builds the fixed effect list anew for each model, with effect 1 marked as selected. The ids must
// stay distinct, because selection tables are keyed by them.
AudioEffectSelectViewModel::AudioEffectSelectViewModel() {
    const auto effect = [](int id, const char* name, const char* icon, float pitchShift) {
        auto each = std::make_shared<AudioEffect>();
        each->id = id;
        each->name = name;
        each->icon = icon;
        each->pitchShift = pitchShift;
        return each;
    };
    effectListItems = {effect(1, "原声", "Images/sound_n", 1.0f), effect(2, "高音", "Images/soundH", 2.0f),
                       effect(3, "低音", "Images/soundL", 0.8f)};
    selectedIndex[1] = 1;
}

namespace connectors {
namespace {

// The number of pages popped is the action's default index, as none is given here.
std::function<void()> pop(const AppDispatcher& dispatch) {
    return [dispatch] { dispatch(MainNavigatorPopAction{}); };
}

// The flag travels through the action to the login page. The reducer's handler builds that page
// directly and does not read the route name.
std::function<void()> login(const AppDispatcher& dispatch, bool bgTransparent) {
    return [dispatch, bgTransparent] {
        dispatch(MainNavigatorPushToLoginAction{.routeName = "/login", .bgTransparent = bgTransparent});
    };
}

// The callback keeps the bare pointer, so the route name must outlive it. String literals do; the
// buffer of a temporary string would not.
std::function<void()> pushTo(const AppDispatcher& dispatch, const char* routeName) {
    return [dispatch, routeName] { dispatch(MainNavigatorPushToAction{.routeName = routeName}); };
}

// Works for any default-constructible model with these two login fields; the caller fills in the
// rest.
template <class Model>
Model withLogin(const AppState& state) {
    Model model;
    model.isLoggedIn = state.loginState.isLoggedIn;
    model.currentUserId = state.loginState.currentUserId;
    return model;
}

// A template because the album and assets screens have separate model types with the same four
// callbacks. loadVideos makes the reducer replace the videos in the state with the requested page,
// so a widget that shows several pages must keep the earlier ones itself.
template <class Model>
Model albumActions(const AppDispatcher& dispatch) {
    Model model;
    model.mainRouterPop = pop(dispatch);
    model.pushToLogin = login(dispatch, false);
    model.loadVideos = [dispatch](int page, int pageSize) {
        dispatch(LoadVideoListAction{.page = page, .pageSize = pageSize});
    };
    model.pushToPreview = [dispatch](int videoId) {
        dispatch(MainNavigatorPushToPreviewAction{.videoId = videoId});
    };
    return model;
}

} // namespace

MainScreenViewModel mainScreenViewModel(const AppState& state) {
    MainScreenViewModel model;
    model.isLoggedIn = state.loginState.isLoggedIn;
    return model;
}

MainScreenActionModel mainScreenActionModel(const AppDispatcher& dispatch) {
    MainScreenActionModel model;
    // Sending false closes the avatar menu and makes the reducer show the scene's preview again;
    // the bottom menu's switchToAvatarTab sends true and hides it.
    model.switchBottomMenuToRecord = [dispatch] { dispatch(BottomMenuAction{.showAvatarMenu = false}); };
    model.pushToSetting = pushTo(dispatch, "/setting");
    model.pushToLogin = login(dispatch, true);
    return model;
}

BottomMenuViewModel bottomMenuViewModel(const AppState& state) {
    auto model = withLogin<BottomMenuViewModel>(state);
    model.seconds = state.recordState.seconds;
    return model;
}

BottomMenuActionModel bottomMenuActionModel(const AppDispatcher& dispatch) {
    BottomMenuActionModel model;
    model.switchToAvatarTab = [dispatch] { dispatch(BottomMenuAction{.showAvatarMenu = true}); };
    model.pushToPreview = [dispatch](int videoId) {
        dispatch(MainNavigatorPushToPreviewAction{.videoId = videoId});
    };
    model.pushToAlbum = pushTo(dispatch, "/album");
    return model;
}

// Returns the same type as bottomMenuViewModel but fills other fields: seconds and currentUserId
// keep their defaults here, so the two results are not interchangeable.
BottomMenuViewModel bottomPanelViewModel(const AppState& state) {
    BottomMenuViewModel model;
    model.isLoggedIn = state.loginState.isLoggedIn;
    model.showAvatarMenu = state.bottomMenuState.showAvatarMenu;
    model.lastPreset = state.userPresetState.lastPreset;
    // The list is copied but its entries are shared, so a preset that the reducer edits in place
    // also changes in models built earlier.
    model.presets = state.userPresetState.presetList;
    return model;
}

BottomPanelActionModel bottomPanelActionModel(const AppDispatcher& dispatch, const Actions& actions) {
    BottomPanelActionModel model;
    // Parameters are moved into the action creator, and the returned promise lets the widget wait
    // for the request. Callbacks below that dispatch plain actions finish within the call and
    // return nothing.
    model.fetchAssets = [dispatch, actions](AssetsParameter parameters, int tabType) {
        return dispatch(actions.fetchAssets(std::move(parameters), tabType));
    };
    model.presetUpdate = [dispatch, actions](PresetParameter parameter) {
        return dispatch(actions.PresetUpdate(std::move(parameter)));
    };
    model.fetchPresets = [dispatch, actions](PresetsParameter parameters) {
        return dispatch(actions.FetchPresets(std::move(parameters)));
    };
    model.deletePreset = [dispatch, actions](PresetParameter parameter) {
        return dispatch(actions.DeletePreset(std::move(parameter)));
    };
    // The reducer stores this preset as the last one and reloads the scene within the call.
    model.switchPresets = [dispatch](const Ref<UserPresetWrapper>& preset) {
        dispatch(SwitchPresetsAction{.userPreset = preset});
    };
    // Only empties the list; filling it again takes a call to fetchPresets.
    model.reloadPresets = [dispatch] { dispatch(ReloadPresetsAction{}); };
    model.pushToLogin = login(dispatch, true);
    return model;
}

LumoketTabBarViewModel lumoketTabBarViewModel(const AppState& state) {
    LumoketTabBarViewModel model;
    model.totalSizeBody = state.assetState.totalSizeBody;
    model.totalSizeAccessory = state.assetState.totalSizeAccessory;
    model.totalSizeMaterial = state.assetState.totalSizeMaterial;
    return model;
}

CommonSelectViewModel commonSelectViewModel(const AppState& state, int tabType) {
    CommonSelectViewModel model;
    model.tabType = tabType;
    // Types 1 to 4 are used as they are and anything else falls back to materials, so the optional
    // always holds a tab and can be dereferenced below. With tabType 6 the model reports type 6
    // but carries the material list.
    const auto tab = assetTab(state.assetState,
                              tabType >= TabCharacter && tabType <= TabAccessory ? tabType : TabMaterial);
    model.selectListItems = tab->list;
    model.selectedIndex = tab->selection;
    model.totalSize = tab->totalSize;
    model.needRefresh = tab->needRefresh;
    model.selectAssetId = state.assetState.selectAssetId;
    return model;
}

CommonSelectActionModel commonSelectActionModel(const AppDispatcher& dispatch, const Actions& actions) {
    CommonSelectActionModel model;
    // The reducer throws when the asset is null for types 1 to 5, and ignores other types before
    // looking at the asset.
    model.selectItem = [dispatch](int tabType, const Ref<Asset>& asset) {
        dispatch(CommonSelectAction{.selectTabType = tabType, .selectAsset = asset});
    };
    model.fetchAssets = [dispatch, actions](AssetsParameter parameters, int tabType) {
        return dispatch(actions.fetchAssets(std::move(parameters), tabType));
    };
    model.fetchMaterials = [dispatch, actions](MaterialsParameter parameters, int tabType) {
        return dispatch(actions.fetchMaterials(std::move(parameters), tabType));
    };
    return model;
}

AudioEffectSelectViewModel audioEffectSelectViewModel(const AppState& state) {
    AudioEffectSelectViewModel model;
    // The state's table replaces the constructor's default selection entirely, so an empty table
    // leaves no effect marked.
    model.selectedIndex = state.assetState.audioSelectIndex;
    return model;
}

AudioEffectSelectActionModel audioEffectSelectActionModel(const AppDispatcher& dispatch) {
    AudioEffectSelectActionModel model;
    // The effect must not be null, as the reducer throws otherwise. The object itself, not a copy,
    // ends up in the last preset.
    model.selectEffect = [dispatch](const Ref<AudioEffect>& effect) {
        dispatch(AudioEffectSelectAction{.selectEffect = effect});
    };
    return model;
}

// The transparency belongs to the page being shown, not to the state, so the caller passes it in.
LoginViewModel loginViewModel(const AppState& state, bool bgTransparent) {
    return {.timeCheck = state.loginState.timeCheck,
            .bgTransparent = bgTransparent,
            .selectPhoneCode = state.loginState.selectPhoneCode};
}

LoginActionModel loginActionModel(const AppDispatcher& dispatch, const Actions& actions) {
    LoginActionModel model;
    model.mainRouterPop = pop(dispatch);
    model.pushToPhoneCode = pushTo(dispatch, "/phoneCode");
    // This and the password variant raise the loading flag, which the matching success or failure
    // action lowers again.
    model.startLoginByMobile = [dispatch] { dispatch(StartLoginByMobileAction{}); };
    model.startLoginByPassword = [dispatch] { dispatch(StartLoginByPwdAction{}); };
    // The reducer has no handler of its own for this action, so it leaves the state unchanged.
    model.startSendVerifyCode = [dispatch] { dispatch(StartSendVerifyCodeAction{}); };
    model.loginByMobile = [dispatch, actions](LoginParameter parameters) {
        return dispatch(actions.loginByMobile(std::move(parameters)));
    };
    model.loginByPassword = [dispatch, actions](LoginParameter parameters) {
        return dispatch(actions.loginByPwd(std::move(parameters)));
    };
    model.sendVerifyCode = [dispatch, actions](LoginParameter parameters) {
        return dispatch(actions.SendVerifyCode(std::move(parameters)));
    };
    return model;
}

RegisterViewModel registerViewModel(const Ref<LoginParameter>& loginParameter) {
    // The page's parameter object is shared, not copied, so a change made through the model
    // reaches other holders.
    return {.loginParameter = loginParameter};
}

RegisterActionModel registerActionModel(const AppDispatcher& dispatch, const Actions& actions) {
    RegisterActionModel model;
    model.mainRouterPop = pop(dispatch);
    model.pushToLogin = login(dispatch, false);
    model.startRegister = [dispatch] { dispatch(StartLoginByMobileAction{}); };
    model.Register = [dispatch, actions](UserParameter parameters) {
        return dispatch(actions.Register(std::move(parameters)));
    };
    return model;
}

PhoneCodeViewModel phoneCodeViewModel(const AppState& state) {
    PhoneCodeViewModel model;
    model.phoneCodes = state.loginState.phoneCodes;
    return model;
}

PhoneCodeActionModel phoneCodeActionModel(const AppDispatcher& dispatch, const Actions& actions) {
    PhoneCodeActionModel model;
    model.mainRouterPop = pop(dispatch);
    model.pushToLogin = login(dispatch, false);
    // Only the numeric code is kept in the state, where loginViewModel picks it up. A null code
    // makes the reducer throw.
    model.selectPhoneCode = [dispatch](const Ref<PhoneCode>& code) {
        dispatch(SelectPhoneCodesAction{.phoneCode = code});
    };
    // The list in the view model comes from the state and is empty until a load has succeeded.
    model.loadPhoneCodes = [dispatch, actions] { return dispatch(actions.LoadPhoneCodes()); };
    return model;
}

AlbumViewModel albumViewModel(const AppState& state) {
    AlbumViewModel model;
    model.currentUserId = state.loginState.currentUserId;
    // Holds just the page loaded last, and nothing before the first loadVideos.
    model.videos = state.videoState.videos;
    return model;
}

AlbumActionModel albumActionModel(const AppDispatcher& dispatch) {
    return albumActions<AlbumActionModel>(dispatch);
}

AssetsViewModel assetsViewModel(const AppState& state) {
    AssetsViewModel model;
    model.currentUserId = state.loginState.currentUserId;
    model.videos = state.videoState.videos;
    return model;
}

AssetsActionModel assetsActionModel(const AppDispatcher& dispatch) {
    return albumActions<AssetsActionModel>(dispatch);
}

PreviewScreenViewModel previewScreenViewModel(const AppState& state, int videoId) {
    PreviewScreenViewModel model;
    model.isLoggedIn = state.loginState.isLoggedIn;
    // Queries the database each time the model is built, so the result does not depend on which
    // page of videos the state holds. Building this model often costs a query each time.
    model.videoLite = VideoDBApi::GetVideo(videoId);
    return model;
}

PreviewScreenActionModel previewScreenActionModel(const AppDispatcher& dispatch) {
    PreviewScreenActionModel model;
    model.mainRouterPop = pop(dispatch);
    model.pushToLogin = login(dispatch, true);
    return model;
}

SettingScreenViewModel settingScreenViewModel(const AppState& state) {
    auto model = withLogin<SettingScreenViewModel>(state);
    model.userSetting = state.settingState.userSetting;
    return model;
}

SettingScreenActionModel settingScreenActionModel(const AppDispatcher& dispatch) {
    // Starts from the about screen's callbacks, so a change there also reaches the settings
    // screen.
    auto model = aboutScreenActionModel(dispatch);
    model.pushToAbout = pushTo(dispatch, "/About");
    return model;
}

// Leaves pushToAbout unset, so a widget using this model must not call it.
SettingScreenActionModel aboutScreenActionModel(const AppDispatcher& dispatch) {
    SettingScreenActionModel model;
    model.mainRouterPop = pop(dispatch);
    model.pushToLogin = login(dispatch, false);
    // The setting is saved and stored as a whole, so the widget must pass a complete record, not
    // just the changed fields.
    model.updateSetting = [dispatch](const UserSetting& setting) {
        dispatch(UpdateSettingAction{.userSetting = setting});
    };
    // Logging out resets state and stored user but pops no page; leaving the screen takes a
    // separate mainRouterPop.
    model.logout = [dispatch] { dispatch(LogoutAction{}); };
    return model;
}

} // namespace connectors
} // namespace pelmora::core
