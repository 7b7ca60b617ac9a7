// The store's actions: plain records, filled by the code that dispatches them. AppReducer handles
// the first group; the others are dispatched for the record, or not at all, and change nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/models/phone_code.h"
#include "core/models/preset.h"
#include "core/models/user_info.h"
#include "core/models/user_setting.h"
#include "core/models/wire/parameters.h"
#include "core/store/base.h"

namespace pelmora::core {

// Handled, in the reducer's order.

struct BottomMenuAction : BaseAction {
    bool showAvatarMenu = false;
};
// Text is an optional string, so a route name that was not set differs from an empty one.
struct MainNavigatorPushToAction : BaseAction {
    Text routeName;
};
struct MainNavigatorPushToLoginAction : BaseAction {
    Text routeName; // not read
    bool bgTransparent = false;
};
// The login and registration creators dispatch this with the default index once their success
// action is out.
struct MainNavigatorPopAction : BaseAction {
    int index = 1;
};
struct MainNavigatorPushToPreviewAction : BaseAction {
    int videoId = 0;
};
// Sent when a mobile login is answered with NeedReg. It shares the very object that was sent to
// the server, so a change made through this pointer shows wherever else the object is held.
struct MainNavigatorPushToRegAction : BaseAction {
    Ref<LoginParameter> loginParameter;
};
// An action without members says everything by its type, which is how the Action variant tells it
// from the others.
struct StartLoginByMobileAction : BaseAction {};
// loginByMobile fills in a user that is not null, because userOf has thrown before this point if
// the reply had none.
struct LoginByMobileSuccessAction : BaseAction {
    Ref<UserInfo> userInfo;
};
// Stands for a failed call or a failed success handler. A login that the server refuses by its
// code does not send it.
struct LoginByMobileFailureAction : BaseAction {};
struct StartLoginByPwdAction : BaseAction {};
struct LoginByPwdSuccessAction : BaseAction {
    Ref<UserInfo> userInfo;
};
// As with the mobile login, a password refused by the reply's code does not lead here.
struct LoginByPwdFailureAction : BaseAction {};
struct StartRegisterAction : BaseAction {};
// By the time Register dispatches this, the user is already in the preferences store.
struct RegisterSuccessAction : BaseAction {
    Ref<UserInfo> userInfo;
};
struct RegisterFailureAction : BaseAction {};
// The asset is null unless the dispatcher sets it, so a reader has to allow for that.
struct CommonSelectAction : BaseAction {
    int selectTabType = 0;
    Ref<Asset> selectAsset;
};
struct CommonClearAction : BaseAction {
    int selectTabType = 0;
};
struct UpdateSelectAction : BaseAction {
    int selectTabType = 0;
    int selectId = 0;
};
struct AudioEffectSelectAction : BaseAction {
    Ref<AudioEffect> selectEffect;
};
// The creators fill these records with designated initialisers, which must follow the order of
// declaration; reordering the members breaks those calls.
struct FetchAssetsSuccessAction : BaseAction {
    int tabType = 0;
    List<Ref<Asset>> assets;
    // The total is the number the reply states; it is not computed from the length of the list
    // above.
    int totalSize = 0;
};
// The tab is the one the request was made for, so a failure can be matched to its list.
struct FetchAssetsFailureAction : BaseAction {
    int tabType = 0;
};
struct FetchMaterialsSuccessAction : BaseAction {
    int tabType = 0; // not read
    List<Ref<Asset>> materials;
};
// Pairs the id from the server's reply with the preset that the request carried. The plural member
// holds a single preset.
struct UploadPresetSuccessAction : BaseAction {
    int presetId = 0;
    Ref<UserPreset> presets;
};
// The list holds wrappers, the same type that SwitchPresetsAction carries and UserInfoManager
// stores, and not bare presets.
struct FetchPresetsSuccessAction : BaseAction {
    List<Ref<UserPresetWrapper>> presets;
};
struct ReloadPresetsAction : BaseAction {};
struct SwitchPresetsAction : BaseAction {
    Ref<UserPresetWrapper> userPreset;
};
struct ScreenOrientationStateAction : BaseAction {
    bool isPortrait = false;
};
// The setting is held by value, so the action keeps the values it was made with when the
// dispatcher's own copy changes later.
struct UpdateSettingAction : BaseAction {
    UserSetting userSetting;
};
struct LoadVideoListAction : BaseAction {
    int page = 0;
    int pageSize = 0;
};
struct MainNavigatorPushToWebViewAction : BaseAction {
    // It starts as a present but empty text, unlike a plain Text member, which starts with no
    // value.
    Text url = std::string();
    bool landscape = false;
    bool fullscreen = false;
    // This is the one flag here that starts as true; a dispatcher that does not want the option
    // has to turn it off.
    bool showOpenInBrowser = true;
};
struct LoginNavigatorPopAction : BaseAction {
    int index = 1;
};
struct LogoutAction : BaseAction {};
struct UpdateRecordTimeAction : BaseAction {
    int seconds = 0;
};
struct LoadPhoneCodesSuccessAction : BaseAction {
    List<Ref<PhoneCode>> phoneCodes;
};
// The default is a null pointer, so the selection must be set by whoever dispatches this.
struct SelectPhoneCodesAction : BaseAction {
    Ref<PhoneCode> phoneCode;
};

// Not handled.

struct StartSendVerifyCodeAction : BaseAction {};
struct SendVerifyCodeSuccessAction : BaseAction {
    int timeCheck = 0; // the server's countdown; the login state keeps its own
};
// Goes out together with a log entry and no toast.
struct SendVerifyCodeFailureAction : BaseAction {};
// Names no tab, unlike the failure of the assets; the creator tells the user by toast.
struct FetchMaterialsFailureAction : BaseAction {};
struct UploadPresetFailureAction : BaseAction {};
// Sent for a failed call only; a deletion that the server refuses gives a toast and no action.
struct DeletePresetsFailureAction : BaseAction {};
struct NetworkConnectStateAction : BaseAction {
    bool isConnected = false;
};
struct NetworkAvailableStateAction : BaseAction {
    bool isAvailable = false;
};
struct DismissNoNetworkBannerAction : BaseAction {
    bool isDismiss = false;
};
struct FetchPresetsFailureAction : BaseAction {};
struct StartFetchAssetsAction : BaseAction {};
struct StartFetchMaterialsAction : BaseAction {};
struct StartUploadPresetAction : BaseAction {};
struct StartFetchPresetsAction : BaseAction {};
struct StartDeletePresetsAction : BaseAction {};
struct DeletePresetsSuccessAction : BaseAction {};
struct MainNavigatorPushReplaceSplashAction : BaseAction {};
struct MainNavigatorPushReplaceMainAction : BaseAction {};
struct MainNavigatorReplaceToAction : BaseAction {
    Text routeName;
};
struct LoginNavigatorPushToAction : BaseAction {
    Text routeName;
};
struct OpenUrlAction : BaseAction {
    Text url = std::string();
};
struct CopyTextAction : BaseAction {
    Text text = std::string();
};
// The images are held by value, so copying this action copies all the bytes in its map.
struct MainNavigatorPushToPhotoViewAction : BaseAction {
    List<std::string> urls;
    Text url;
    bool useCachedNetworkImage = true;
    std::map<std::string, std::vector<std::uint8_t>> imageData;
};

using Action = std::variant<
    BottomMenuAction, MainNavigatorPushToAction, MainNavigatorPushToLoginAction, MainNavigatorPopAction,
    MainNavigatorPushToPreviewAction, MainNavigatorPushToRegAction, StartLoginByMobileAction,
    LoginByMobileSuccessAction, LoginByMobileFailureAction, StartLoginByPwdAction, LoginByPwdSuccessAction,
    LoginByPwdFailureAction, StartRegisterAction, RegisterSuccessAction, RegisterFailureAction,
    CommonSelectAction, CommonClearAction, UpdateSelectAction, AudioEffectSelectAction,
    FetchAssetsSuccessAction, FetchAssetsFailureAction, FetchMaterialsSuccessAction,
    UploadPresetSuccessAction, FetchPresetsSuccessAction, ReloadPresetsAction, SwitchPresetsAction,
    ScreenOrientationStateAction, UpdateSettingAction, LoadVideoListAction, MainNavigatorPushToWebViewAction,
    LoginNavigatorPopAction, LogoutAction, UpdateRecordTimeAction, LoadPhoneCodesSuccessAction,
    SelectPhoneCodesAction, StartSendVerifyCodeAction, SendVerifyCodeSuccessAction,
    SendVerifyCodeFailureAction, FetchMaterialsFailureAction, UploadPresetFailureAction,
    DeletePresetsFailureAction, NetworkConnectStateAction, NetworkAvailableStateAction,
    DismissNoNetworkBannerAction, FetchPresetsFailureAction, StartFetchAssetsAction,
    StartFetchMaterialsAction, StartUploadPresetAction, StartFetchPresetsAction, StartDeletePresetsAction,
    DeletePresetsSuccessAction, MainNavigatorPushReplaceSplashAction, MainNavigatorPushReplaceMainAction,
    MainNavigatorReplaceToAction, LoginNavigatorPushToAction, OpenUrlAction, CopyTextAction,
    MainNavigatorPushToPhotoViewAction>;

} // namespace pelmora::core
