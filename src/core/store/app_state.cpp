/*
 * Maps a tab type to the matching members of the asset state and builds the start state. Reducer
 * and connectors both go through assetTab, so the pairing of list, selection, total, flag and
 * cache key is kept in one switch.
 */
#include "core/store/app_state.h"

#include "core/storage/preference_records.h"
#include "core/store/services.h"

namespace pelmora::core {

namespace {

// One body serves both const and mutable slices, since Slice deduces the constness. The result
// holds references into the given state and is valid only as long as that state lives; changing a
// tab's list through it changes the state itself.
template <class Tab, class Slice>
std::optional<Tab> tabOf(Slice& state, int tabType) {
    switch (tabType) {
    case TabCharacter:
        return Tab{state.roles, state.roleSelectIndex, state.totalSizeRole, state.needRefreshCharacter,
                   TempCacheManager::cacheRole};
    case TabScene:
        return Tab{state.scenes, state.sceneSelectIndex, state.totalSizeScene, state.needRefreshScene,
                   TempCacheManager::cacheScene};
    case TabBody:
        return Tab{state.bodys, state.bodySelectIndex, state.totalSizeBody, state.needRefreshBody,
                   TempCacheManager::cacheBody};
    case TabAccessory:
        return Tab{state.accessorys, state.accessorySelectIndex, state.totalSizeAccessory,
                   state.needRefreshAccessory, TempCacheManager::cacheAccessory};
    case TabMaterial:
        return Tab{state.materials, state.materialSelectIndex, state.totalSizeMaterial,
                   state.needRefreshMaterial, TempCacheManager::cacheMaterial};
    // Covers voice effects (6) too, which have no list, total or cache key.
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<AssetTab> assetTab(AssetState& state, int tabType) {
    return tabOf<AssetTab>(state, tabType);
}

std::optional<ConstAssetTab> assetTab(const AssetState& state, int tabType) {
    return tabOf<ConstAssetTab>(state, tabType);
}

AppState AppState::InitialState(SceneServices* scene) {
    const bool loggedIn = UserInfoManager::IsLogin();
    int userId = -1;
    std::string label;
    // The stored user is read only when logged in; otherwise the id stays -1, the value for logged
    // out.
    if (loggedIn) {
        const auto user = UserInfoManager::GetUserInfo();
        userId = user.userId;
        label = user.username.value_or("");
    }
    if (scene)
        scene->setUserNameLabel(label);

    AppState state;
    state.loginState.isLoggedIn = loggedIn;
    state.loginState.currentUserId = userId;
    state.loginState.loginParameter = std::make_shared<LoginParameter>();
    // Each wrapper gets its own preset object, so neither is null at the start and editing one
    // does not affect the other.
    for (auto* wrapper : {&state.userPresetState.currentPreset, &state.userPresetState.lastPreset}) {
        *wrapper = std::make_shared<UserPresetWrapper>();
        (*wrapper)->presets = std::make_shared<UserPreset>();
    }
    state.settingState.userSetting = UserSettingManager::GetSetting();
    return state;
}

} // namespace pelmora::core
