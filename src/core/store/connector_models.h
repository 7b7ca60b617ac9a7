// What each store connector builds: its view model from the state, at every rebuild, and its
// action model of callbacks that dispatch through the store's dispatcher (and the action creators,
// for those that call the server). The connectors themselves belong to the screens.
#pragma once

#include "core/store/action_creators.h"
#include "core/store/app_store.h"
#include "core/store/view_models.h"

namespace pelmora::core::connectors {

MainScreenViewModel mainScreenViewModel(const AppState& state);
MainScreenActionModel mainScreenActionModel(const AppDispatcher& dispatch);

BottomMenuViewModel bottomMenuViewModel(const AppState& state);
BottomMenuActionModel bottomMenuActionModel(const AppDispatcher& dispatch);

BottomMenuViewModel bottomPanelViewModel(const AppState& state);
BottomPanelActionModel bottomPanelActionModel(const AppDispatcher& dispatch, const Actions& actions);

LumoketTabBarViewModel lumoketTabBarViewModel(const AppState& state);

// Tab types 1 to 4 show their own tab; any other shows the material tab.
CommonSelectViewModel commonSelectViewModel(const AppState& state, int tabType);
CommonSelectActionModel commonSelectActionModel(const AppDispatcher& dispatch, const Actions& actions);

AudioEffectSelectViewModel audioEffectSelectViewModel(const AppState& state);
AudioEffectSelectActionModel audioEffectSelectActionModel(const AppDispatcher& dispatch);

LoginViewModel loginViewModel(const AppState& state, bool bgTransparent);
LoginActionModel loginActionModel(const AppDispatcher& dispatch, const Actions& actions);

RegisterViewModel registerViewModel(const Ref<LoginParameter>& loginParameter);
RegisterActionModel registerActionModel(const AppDispatcher& dispatch, const Actions& actions);

PhoneCodeViewModel phoneCodeViewModel(const AppState& state);
PhoneCodeActionModel phoneCodeActionModel(const AppDispatcher& dispatch, const Actions& actions);

AlbumViewModel albumViewModel(const AppState& state);
AlbumActionModel albumActionModel(const AppDispatcher& dispatch);
AssetsViewModel assetsViewModel(const AppState& state);
AssetsActionModel assetsActionModel(const AppDispatcher& dispatch);

// Reads the video's row from the database at every rebuild.
PreviewScreenViewModel previewScreenViewModel(const AppState& state, int videoId);
PreviewScreenActionModel previewScreenActionModel(const AppDispatcher& dispatch);

SettingScreenViewModel settingScreenViewModel(const AppState& state);
SettingScreenActionModel settingScreenActionModel(const AppDispatcher& dispatch);
SettingScreenActionModel aboutScreenActionModel(const AppDispatcher& dispatch);

} // namespace pelmora::core::connectors
