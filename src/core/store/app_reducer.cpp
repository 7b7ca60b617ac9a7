/*
 * Applies a dispatched action to the state in place through a visitor, whose overload for the
 * action's type does the work. Handlers that touch the scene or a navigator look them up through
 * the optional services; where one is absent, that step is skipped and the state change stands.
 * Rejected input throws, mostly before anything is written. State is generally written before the
 * scene is called, because scene loads can dispatch again from inside the running handler. Logins
 * and registrations meet in LoginSuccess, and the catalogue tabs share their paging and cache code
 * through assetTab.
 */
#include "core/store/app_reducer.h"

#include <fmt/core.h>

#include <stdexcept>

#include "core/models/model_json.h"
#include "core/storage/database.h"
#include "core/storage/preference_records.h"
#include "platform/base/log.h"

namespace pelmora::core {
namespace {

// Wraps a page of assets as list items that share the asset objects. A missing list throws here,
// so callers build the items before they touch the state; an empty list is valid and gives no
// items.
SelectList listItemsOf(const List<Ref<Asset>>& assets, const char* what) {
    if (!assets)
        throw std::invalid_argument(fmt::format("the {} hold no list", what));
    SelectList items;
    items.reserve(assets->size());
    for (const auto& asset : *assets)
        items.push_back(std::make_shared<AvatarSelectListItem>(asset));
    return items;
}

} // namespace

// The visitor for one Reduce call. It holds only references, so it must not outlive that call, and
// its const handlers can still write the state through the reference.
struct AppReducer::Cases {
    const AppReducer& reducer;
    AppState& state;

    SceneServices* scene() const { return reducer.services_.scene.get(); }

    // Null when there is no navigation service or its app navigator is not mounted; both cases log
    // the same warning, and callers must check the result.
    Navigator* appNavigator() const {
        auto* navigation = reducer.services_.navigation.get();
        auto* navigator = navigation ? navigation->appNavigator() : nullptr;
        if (!navigator)
            log::warning("A navigation action came while the app navigator is not mounted");
        return navigator;
    }

    void pushPage(Page page, bool push = false) const {
        if (auto* navigator = appNavigator())
            navigator->push(PageRoute{.page = std::move(page), .push = push});
    }

    void setLabel(const std::string& text) const {
        if (auto* each = scene())
            each->setUserNameLabel(text);
    }

    // The flag is stored even without a scene. The preview is hidden exactly while the avatar menu
    // shows.
    void operator()(const BottomMenuAction& action) const {
        state.bottomMenuState.showAvatarMenu = action.showAvatarMenu;
        if (auto* each = scene()) {
            if (action.showAvatarMenu) {
                each->hidePreview();
            } else {
                each->showPreview();
            }
        }
    }

    void operator()(const MainNavigatorPushToAction& action) const {
        if (auto* navigator = appNavigator())
            navigator->pushNamed(action.routeName.value_or(""));
    }

    void operator()(const MainNavigatorPushToLoginAction& action) const {
        pushPage(LoginPage{.bgTransparent = action.bgTransparent});
    }

    void operator()(const MainNavigatorPopAction& action) const {
        if (action.index <= 0)
            return;
        auto* navigator = appNavigator();
        // The loop asks canPop before each pop, so a count larger than the stack is harmless:
        // index 3 with two poppable pages pops two and does nothing in the last round.
        for (int each = 0; navigator && each < action.index; ++each) {
            if (navigator->canPop())
                navigator->pop();
        }
    }

    void operator()(const MainNavigatorPushToPreviewAction& action) const {
        pushPage(PreviewPage{.videoId = action.videoId});
    }

    // The page on top is popped before the push, so the registration page takes its place and
    // going back does not return to it. When nothing can be popped, the page is pushed on top.
    void operator()(const MainNavigatorPushToRegAction& action) const {
        if (!action.loginParameter)
            return;
        auto* navigator = appNavigator();
        if (!navigator)
            return;
        if (navigator->canPop())
            navigator->pop(); // the login flow's page
        navigator->push(PageRoute{.page = RegisterPage{.loginParameter = action.loginParameter}});
    }

    void operator()(const StartLoginByMobileAction&) const { state.loginState.loading = true; }

    // The code login and the registration complete as the password login does, so that the
    // videos recorded before logging in reach the user's album.
    void operator()(const LoginByMobileSuccessAction& action) const { loginSucceeded(action.userInfo); }
    void operator()(const LoginByMobileFailureAction&) const { state.loginState.loading = false; }
    void operator()(const StartLoginByPwdAction&) const { state.loginState.loading = true; }
    void operator()(const LoginByPwdSuccessAction& action) const { loginSucceeded(action.userInfo); }
    void operator()(const LoginByPwdFailureAction&) const { state.loginState.loading = false; }
    void operator()(const StartRegisterAction&) const {}
    void operator()(const RegisterSuccessAction& action) const { loginSucceeded(action.userInfo); }
    void operator()(const RegisterFailureAction&) const {}

    // The user is checked before any change, so a throw here leaves the state as it was. Only the
    // id is taken from the action; the name shown comes from the stored record.
    void loginSucceeded(const Ref<UserInfo>& user) const {
        if (!user)
            throw std::invalid_argument("a login succeeded without its user");
        reducer.LoginSuccess(state, user->userId);
    }

    // Handles tabs 1 to 5 and ignores other types. The handler does not mark the entry in the
    // tab's selection table; UpdateSelectAction does that.
    void operator()(const CommonSelectAction& action) const {
        if (action.selectTabType < TabCharacter || action.selectTabType > TabMaterial)
            return;
        if (!action.selectAsset)
            throw std::invalid_argument("a selection without its asset");
        auto& assets = state.assetState;
        // A new character makes the lists of the other four tabs stale. Their flags make the next
        // fetched page replace the old list, while the character list itself stays valid.
        if (action.selectTabType == TabCharacter) {
            assets.selectAssetId = action.selectAsset->id;
            assets.needRefreshScene = true;
            assets.needRefreshBody = true;
            assets.needRefreshAccessory = true;
            assets.needRefreshMaterial = true;
        }
        auto* each = scene();
        if (!each)
            return;
        each->updatePresets(action.selectTabType, action.selectAsset);
        // The presets are updated before the load starts. Character, scene and body (1 to 3)
        // reload everything; accessory and material (4 and 5) reload just the other slots.
        if (action.selectTabType <= TabBody) {
            each->loadAll();
        } else {
            each->loadOtherSlots();
        }
    }

    // Voice effects keep their table outside the five catalogue tabs, so type 6 needs its own
    // branch. A type outside 1 to 6 does nothing.
    void operator()(const CommonClearAction& action) const {
        if (action.selectTabType == TabVoiceEffect) {
            state.assetState.audioSelectIndex.clear();
        } else if (auto tab = assetTab(state.assetState, action.selectTabType)) {
            tab->selection.clear();
        }
    }

    void operator()(const UpdateSelectAction& action) const {
        if (action.selectTabType < TabCharacter || action.selectTabType > TabMaterial)
            return;
        // The optional is a temporary, but its member is a reference into the asset state, so the
        // selection stays valid after this statement. The range check above guarantees that the
        // optional holds a tab.
        auto& selection = assetTab(state.assetState, action.selectTabType)->selection;
        // Tabs 1 to 3 hold one selection, so the new id replaces the old. Tabs 4 and 5 toggle:
        // picking id 7 adds it, and picking 7 again erases it and leaves the others alone.
        if (action.selectTabType <= TabBody) {
            selection.clear();
            selection[action.selectId] = 1;
        } else if (!selection.erase(action.selectId)) {
            selection[action.selectId] = 1;
        }
    }

    void operator()(const AudioEffectSelectAction& action) const {
        if (!action.selectEffect)
            throw std::invalid_argument("an effect selection without its effect");
        // SwitchPresetsAction stores whatever preset it is given, so the wrapper or its contents
        // may be null here and are created on demand. An existing preset is edited in place, and
        // other holders of the same object see the new effect.
        auto& last = state.userPresetState.lastPreset;
        if (!last)
            last = std::make_shared<UserPresetWrapper>();
        if (!last->presets)
            last->presets = std::make_shared<UserPreset>();
        last->presets->audioEffect = action.selectEffect;
        state.assetState.audioSelectIndex.clear();
        state.assetState.audioSelectIndex[action.selectEffect->id] = 1;
    }

    void operator()(const FetchAssetsSuccessAction& action) const {
        // Built before the tab lookup, so a missing list throws even for an unknown tab type and
        // never leaves a half-changed tab.
        auto items = listItemsOf(action.assets, "assets");
        auto tab = assetTab(state.assetState, action.tabType);
        if (!tab)
            return;
        // With the flag set, the page starts the list afresh and clears the flag; otherwise it is
        // appended without a check for duplicates. A tab with 20 entries and a page of 20 ends
        // with 20 in the first case and 40 in the second.
        if (tab->needRefresh) {
            tab->list = std::move(items);
            tab->needRefresh = false;
        } else {
            tab->list.insert(tab->list.end(), items.begin(), items.end());
        }
        tab->totalSize = action.totalSize;
        // The whole accumulated list is cached, not just this page, so a later failure can restore
        // everything fetched so far.
        TempCacheManager::SaveToCache(tab->cacheKey, toJsonString(tab->list));
    }

    // A tab without a readable cache is left empty.
    void operator()(const FetchAssetsFailureAction& action) const {
        auto tab = assetTab(state.assetState, action.tabType);
        if (!tab)
            return;
        // Parsing fills a local list, so a damaged cache ends in a warning and an empty list, not
        // in an exception for the dispatcher. Errors other than JsonError still pass through.
        SelectList cached;
        if (const auto text = TempCacheManager::GetFromCache(tab->cacheKey)) {
            try {
                cached = parseJsonString<SelectList>(*text);
            } catch (const JsonError& error) {
                log::warning(
                    fmt::format("The cached list \"{}\" is damaged: {}", tab->cacheKey, error.what()));
            }
        }
        // Null entries in the cached text would otherwise reach code that dereferences list items.
        std::erase(cached, nullptr);
        tab->list = std::move(cached);
        // needRefresh is left alone: if a refresh was still pending, the next successful page
        // replaces these cached entries.
        tab->totalSize = 0;
    }

    // Replaces the material list as a whole, without paging or caching. The received objects are
    // changed in place, so a throw part way leaves the earlier materials altered but the state's
    // list untouched.
    void operator()(const FetchMaterialsSuccessAction& action) const {
        if (!action.materials)
            throw std::invalid_argument("the materials hold no list");
        SelectList items;
        for (const auto& material : *action.materials) {
            if (!material || !material->category)
                throw std::invalid_argument("a material without its category");
            material->preview =
                std::vector{std::make_shared<AssetPreview>(AssetPreview{.url = std::string()})};
            material->usable = true;
            material->category->name = "materials";
            items.push_back(std::make_shared<AvatarSelectListItem>(material));
        }
        state.assetState.materials = std::move(items);
        state.assetState.needRefreshMaterial = false;
    }

    void operator()(const UploadPresetSuccessAction& action) const {
        auto& last = state.userPresetState.lastPreset;
        if (!last)
            last = std::make_shared<UserPresetWrapper>();
        last->id = action.presetId;
        last->presets = action.presets;
        // A separate wrapper with just the id and presets is saved, so other fields of the wrapper
        // in the state do not reach the preferences.
        auto stored = std::make_shared<UserPresetWrapper>();
        stored->id = action.presetId;
        stored->presets = action.presets;
        UserInfoManager::SaveUserLastPresets(stored);
    }

    void operator()(const FetchPresetsSuccessAction& action) const {
        if (!action.presets)
            throw std::invalid_argument("the presets hold no list");
        auto& list = state.userPresetState.presetList;
        // Pages accumulate here without a duplicate check. ReloadPresetsAction empties the list
        // when fetching is to start over.
        list.insert(list.end(), action.presets->begin(), action.presets->end());
    }

    void operator()(const ReloadPresetsAction&) const { state.userPresetState.presetList.clear(); }

    void operator()(const SwitchPresetsAction& action) const {
        // The state and the stored preset are both set before the reload, so anything the scene
        // reads or dispatches during it meets the new preset.
        state.userPresetState.lastPreset = action.userPreset;
        UserInfoManager::SaveUserLastPresets(action.userPreset);
        if (auto* each = scene())
            each->reload();
    }

    void operator()(const ScreenOrientationStateAction& action) const {
        state.screenState.isPortrait = action.isPortrait;
        auto* each = scene();
        log::debugError(
            fmt::format("Screen.orientation: {}", each ? each->screenOrientationName() : "unknown"));
        if (!each)
            return;
        each->reload();
        each->reloadCameraPreview();
    }

    void operator()(const UpdateSettingAction& action) const {
        // Saved first: if the save throws, the state keeps the old setting and the two do not
        // diverge.
        UserSettingManager::SaveSetting(action.userSetting);
        state.settingState.userSetting = action.userSetting;
    }

    void operator()(const LoadVideoListAction& action) const {
        // The requested page replaces the previous one, so the state holds one page at a time.
        // When logged out, the query runs with user id -1.
        state.videoState.videos =
            VideoDBApi::GetVideos(state.loginState.currentUserId, action.page, action.pageSize);
    }

    void operator()(const MainNavigatorPushToWebViewAction& action) const {
        if (!action.url)
            return;
        pushPage(WebViewPage{.url = *action.url,
                             .landscape = action.landscape,
                             .fullScreen = action.fullscreen,
                             .showOpenInBrowser = action.showOpenInBrowser},
                 true);
    }

    void operator()(const LoginNavigatorPopAction& action) const {
        auto* navigation = reducer.services_.navigation.get();
        for (int each = 0; each < action.index; ++each) {
            // The navigator is looked up again in each round, so one that disappears after a pop
            // is not used. Unlike the app navigator, its absence is not warned about, only noted
            // in the debug message.
            auto* navigator = navigation ? navigation->loginNavigator() : nullptr;
            log::debugMessage(navigator ? "LoginScreen.navigator: mounted" : "LoginScreen.navigator: none");
            if (navigator && navigator->canPop())
                navigator->pop();
        }
    }

    // The preset list goes with the user, so that the next one does not see it.
    void operator()(const LogoutAction&) const {
        // The state is reset before the stored record is cleared and the label changed. lastPreset
        // is not touched, so the avatar's preset survives the logout.
        state.loginState.currentUserId = -1;
        state.loginState.isLoggedIn = false;
        state.loginState.newNotifications.reset();
        state.assetState.needRefreshCharacter = true;
        state.userPresetState.presetList.clear();
        UserInfoManager::ClearUserInfo();
        setLabel("");
    }

    void operator()(const UpdateRecordTimeAction& action) const {
        state.recordState.seconds = action.seconds;
    }

    void operator()(const LoadPhoneCodesSuccessAction& action) const {
        // An absent list counts as empty and replaces the codes held before.
        state.loginState.phoneCodes = action.phoneCodes.value_or(std::vector<Ref<PhoneCode>>{});
    }

    void operator()(const SelectPhoneCodesAction& action) const {
        if (!action.phoneCode)
            throw std::invalid_argument("a phone code selection without its code");
        state.loginState.selectPhoneCode = action.phoneCode->code;
    }

    // The actions that the reducer leaves alone.
    template <class Other>
    void operator()(const Other&) const {}
};

void AppReducer::Reduce(AppState& state, const Action& action) const {
    std::visit(Cases{*this, state}, action);
}

// The label is read from the stored user record, so that record must be saved before the success
// action is dispatched for the new name to appear. The database update comes last: if it throws,
// the state already says logged in.
void AppReducer::LoginSuccess(AppState& state, int currentUserId) const {
    state.loginState.loading = false;
    state.loginState.currentUserId = currentUserId;
    state.loginState.isLoggedIn = true;
    state.assetState.needRefreshCharacter = true;
    if (auto* scene = services_.scene.get())
        scene->setUserNameLabel(UserInfoManager::GetUserInfo().username.value_or(""));
    VideoDBApi::UpdateVideos(currentUserId);
}

} // namespace pelmora::core
