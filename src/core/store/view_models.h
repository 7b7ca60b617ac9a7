// The view models and action models that store connectors build for their widgets: plain records,
// made anew at every rebuild and kept by nothing else. Callbacks that a connector does not fill
// stay empty.
#pragma once

#include <functional>
#include <vector>

#include "core/store/app_state.h"
#include "core/store/base.h"
#include "platform/base/promise.h"

namespace pelmora::core {

struct AlbumViewModel : BaseViewModel {
    std::vector<VideoLite> videos;
};
// Adds no field but is a type of its own, which assetsViewModel returns in place of the album's.
struct AssetsViewModel : AlbumViewModel {};

struct AudioEffectSelectViewModel : BaseViewModel {
    std::vector<Ref<AudioEffect>> effectListItems; // the three voice effects
    SelectionTable selectedIndex;

    AudioEffectSelectViewModel();
};

// Both bottomMenuViewModel and bottomPanelViewModel return this type, so a new field must be
// filled, or make sense at its default, for both.
struct BottomMenuViewModel : BaseViewModel {
    bool showAvatarMenu = false;
    Ref<UserPresetWrapper> lastPreset;
    std::vector<Ref<UserPresetWrapper>> presets;
    int seconds = 0;
};

struct CommonSelectViewModel : BaseViewModel {
    int tabType = 0;
    SelectList selectListItems;
    SelectionTable selectedIndex;
    int selectAssetId = 0;
    bool needRefresh = false;
    int totalSize = 0;
};

// Does not derive from BaseViewModel, so it cannot be passed where that base is expected; the same
// holds for RegisterViewModel.
struct LoginViewModel {
    int timeCheck = 0;
    bool bgTransparent = false;
    int selectPhoneCode = 0;
};

struct LumoketTabBarViewModel : BaseViewModel {
    int totalSizeBody = 0;
    int totalSizeAccessory = 0;
    int totalSizeMaterial = 0;
};

struct MainScreenViewModel : BaseViewModel {};

struct PhoneCodeViewModel : BaseViewModel {
    std::vector<Ref<PhoneCode>> phoneCodes;
};

struct PreviewScreenViewModel : BaseViewModel {
    // Starts without a value, so a widget must test it before reading the video.
    std::optional<VideoLite> videoLite;
};

struct RegisterViewModel {
    Ref<LoginParameter> loginParameter;
};

struct SettingScreenViewModel : BaseViewModel {
    // Held by value: changing a member of this copy does not change the store's state. A change
    // goes out through updateSetting in the action model.
    UserSetting userSetting;
};

// Calling an empty std::function throws std::bad_function_call, so a widget that may get a partly
// filled model tests the callback first. The same goes for the other action models here.
struct AlbumActionModel : BaseActionModel {
    std::function<void(int videoId)> pushToPreview;
    std::function<void(int page, int pageSize)> loadVideos;
};
struct AssetsActionModel : AlbumActionModel {};

struct AudioEffectSelectActionModel : BaseActionModel {
    std::function<void(const Ref<AudioEffect>&)> selectEffect;
};

struct BottomMenuActionModel : BaseActionModel {
    std::function<void()> switchToAvatarTab;
    std::function<void(int videoId)> pushToPreview;
    std::function<void()> pushToAlbum;
};

struct BottomPanelActionModel : BaseActionModel {
    // Parameter records are taken by value, so the callback works on its own copy, and the common
    // fields that a server call writes into it do not show up in the widget's record.
    std::function<Promise<void>(PresetParameter)> presetUpdate;
    std::function<Promise<void>(PresetsParameter)> fetchPresets;
    std::function<Promise<void>(PresetParameter)> deletePreset;
    std::function<void(const Ref<UserPresetWrapper>&)> switchPresets;
    std::function<void()> reloadPresets;
    std::function<Promise<void>(AssetsParameter, int tabType)> fetchAssets;
};

struct CommonSelectActionModel : BaseActionModel {
    std::function<void(int tabType, const Ref<Asset>&)> selectItem;
    std::function<Promise<void>(AssetsParameter, int tabType)> fetchAssets;
    std::function<Promise<void>(MaterialsParameter, int tabType)> fetchMaterials;
};

struct LoginActionModel : BaseActionModel {
    std::function<void()> pushToPhoneCode;
    // The start callbacks return nothing, while their partners take the parameter record and
    // return a promise, so only the partners can tell the widget that the work has ended or
    // failed.
    std::function<void()> startLoginByMobile;
    std::function<Promise<void>(LoginParameter)> loginByMobile;
    std::function<void()> startLoginByPassword;
    std::function<Promise<void>(LoginParameter)> loginByPassword;
    std::function<void()> startSendVerifyCode;
    std::function<Promise<void>(LoginParameter)> sendVerifyCode;
};

struct MainScreenActionModel : BaseActionModel {
    std::function<void()> switchBottomMenuToRecord;
    std::function<void()> pushToSetting;
};

struct PhoneCodeActionModel : BaseActionModel {
    std::function<void(const Ref<PhoneCode>&)> selectPhoneCode;
    std::function<Promise<void>()> loadPhoneCodes;
};

struct PreviewScreenActionModel : BaseActionModel {};
struct LumoketTabBarActionModel : BaseActionModel {};

struct RegisterActionModel : BaseActionModel {
    std::function<void()> startRegister;
    std::function<Promise<void>(UserParameter)> Register;
};

// Returned by both settingScreenActionModel and aboutScreenActionModel, so the type alone does not
// tell which callbacks are set.
struct SettingScreenActionModel : BaseActionModel {
    std::function<void(const UserSetting&)> updateSetting;
    std::function<void()> pushToAbout;
};

} // namespace pelmora::core
