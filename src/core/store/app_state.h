// The store's state tree: one object for the whole run, one slice per concern. The reducer changes
// it in place; besides, the scene side writes `screenState.orientationFixed` and
// `userPresetState.lastPreset`, and the development refresh writes `assetState.needRefreshCharacter`.
#pragma once

#include <optional>
#include <type_traits>
#include <vector>

#include "core/models/avatar_select_list_item.h"
#include "core/models/phone_code.h"
#include "core/models/preset.h"
#include "core/models/user_setting.h"
#include "core/models/video_lite.h"
#include "core/models/wire/parameters.h"

namespace pelmora::core {

class SceneServices;

// Asset or effect ids mapped to 1 for each selected entry.
using SelectionTable = OrderedMap<int, int>;
using SelectList = std::vector<Ref<AvatarSelectListItem>>;

struct LoginState {
    bool loading = false;
    bool isLoggedIn = false;
    int currentUserId = -1; // -1 means logged out
    Text newNotifications;
    Ref<LoginParameter> loginParameter;
    std::vector<Ref<PhoneCode>> phoneCodes;
    int selectPhoneCode = 86;
    int timeCheck = 90; // seconds of the verify-code countdown
};

// Tab types, shared by actions, selection lists, presets and the scene loader.
enum TabType : int {
    TabCharacter = 1,
    TabScene = 2,
    TabBody = 3,
    TabAccessory = 4,
    TabMaterial = 5,
    TabVoiceEffect = 6,
};

struct AssetState {
    bool assetAvatarLoading = false;
    bool assetSceneLoading = false;
    bool assetBodyLoading = false;
    bool assetAccessoriesLoading = false;
    bool assetMaterialsLoading = false;
    int selectAssetId = 0; // the character last picked
    // The tab's next page replaces its list instead of extending it.
    bool needRefreshCharacter = true;
    bool needRefreshScene = true;
    bool needRefreshBody = true;
    bool needRefreshAccessory = true;
    bool needRefreshMaterial = true;
    SelectList roles;
    SelectionTable roleSelectIndex;
    int totalSizeRole = 0;
    SelectList scenes;
    SelectionTable sceneSelectIndex;
    int totalSizeScene = 0;
    SelectList bodys;
    SelectionTable bodySelectIndex;
    int totalSizeBody = 0;
    SelectList accessorys;
    SelectionTable accessorySelectIndex;
    int totalSizeAccessory = 0;
    SelectList materials;
    SelectionTable materialSelectIndex;
    int totalSizeMaterial = 0;
    SelectionTable audioSelectIndex;
};

// The members of one catalogue tab (types 1 to 5), to change or, from a const slice, to read.
template <bool Const>
struct AssetTabOf {
    template <class T>
    using Member = std::conditional_t<Const, const T, T>;
    Member<SelectList>& list;
    Member<SelectionTable>& selection;
    Member<int>& totalSize;
    Member<bool>& needRefresh;
    const char* cacheKey;
};
using AssetTab = AssetTabOf<false>;
using ConstAssetTab = AssetTabOf<true>;

// Nothing for a tab type outside 1 to 5.
std::optional<AssetTab> assetTab(AssetState& state, int tabType);
std::optional<ConstAssetTab> assetTab(const AssetState& state, int tabType);

struct NetworkState {
    bool networkConnected = true;
    bool dismissNoNetworkBanner = true;
};

struct BottomMenuState {
    bool showAvatarMenu = false; // the avatar customisation panel is open
};

struct RecordState {
    int seconds = -1; // whole seconds recorded; -1 before the first recording, 0 after a stop
};

struct ScreenState {
    bool isPortrait = true;
    bool orientationFixed = false; // a recording holds the orientation
};

struct VideoState {
    std::vector<VideoLite> videos; // the current user's
};

struct UserPresetState {
    Ref<UserPresetWrapper> currentPreset;
    Ref<UserPresetWrapper> lastPreset; // the preset on the avatar
    std::vector<Ref<UserPresetWrapper>> presetList;
};

struct SettingState {
    UserSetting userSetting;
};

struct AppState {
    LoginState loginState;
    AssetState assetState;
    NetworkState networkState;
    BottomMenuState bottomMenuState;
    RecordState recordState;
    ScreenState screenState;
    VideoState videoState;
    UserPresetState userPresetState;
    SettingState settingState;

    // The start state, from the stored user record and settings. Sets the scene's user-name label
    // to the stored user's name first, when there is a scene.
    static AppState InitialState(SceneServices* scene);
};

} // namespace pelmora::core
