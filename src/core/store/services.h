// What the store needs from the layers above it: the avatar scene, the navigators and pages, the
// dialogs and toasts, the analytics hooks and the server. The upper layers implement these small
// interfaces and the app hands them to the store (StoreProvider::configure). Each is optional: a
// missing one leaves out the effects that need it, so a test gives only what it looks at.
//
// Every call is made on the main thread, from inside a dispatch or a reply handler.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "core/models/catalogue.h"
#include "core/models/wire/parameters.h"
#include "core/models/wire/responses.h"
#include "platform/base/promise.h"

namespace pelmora::core {

// The avatar scene's global manager, with its floating camera preview and its scene loader.
class SceneServices {
public:
    virtual ~SceneServices() = default;

    // The text of the scene's user-name label.
    virtual void setUserNameLabel(const std::string& text) = 0;
    // Hides the floating camera preview window.
    virtual void hidePreview() = 0;
    // Shows the preview, unless the avatar menu is open or a page lies over the main screen; it
    // reads the store's state, so it is called after the state is written.
    virtual void showPreview() = 0;
    // Hides the preview at once and shows it again, with those conditions, 2 seconds later.
    virtual void reloadCameraPreview() = 0;
    // Applies a picked catalogue asset to the preset on the avatar; loads nothing.
    virtual void updatePresets(int selectTabType, const Ref<Asset>& asset) = 0;
    // Rebuilds the whole avatar from the preset (LoadAll and Reload are the same operation).
    virtual void loadAll() = 0;
    virtual void reload() = 0;
    // Reloads the accessory and material slots.
    virtual void loadOtherSlots() = 0;
    // The screen's current orientation by name, for the log.
    virtual std::string screenOrientationName() = 0;
};

// The pages that the store builds itself; the navigator puts each on a page route of its own
// (title "", state kept, sliding in from the right).
struct LoginPage {
    bool bgTransparent = false;
};
struct PreviewPage {
    int videoId = 0;
};
struct RegisterPage {
    Ref<LoginParameter> loginParameter;
};
struct WebViewPage {
    std::string url;
    bool landscape = false;
    bool fullScreen = false;
    bool showOpenInBrowser = true;
};
using Page = std::variant<LoginPage, PreviewPage, RegisterPage, WebViewPage>;

struct PageRoute {
    Page page;
    // Slides in without the back swipe from the leading edge.
    bool push = false;
};

class Navigator {
public:
    virtual ~Navigator() = default;
    virtual bool canPop() = 0;
    virtual void pop() = 0;
    // A route of the router's named routes: "/setting", "/album", "/phoneCode", "/About".
    virtual void pushNamed(const std::string& routeName) = 0;
    virtual void push(const PageRoute& route) = 0;
};

class Navigation {
public:
    virtual ~Navigation() = default;
    // The app's navigator, or none while the router is not mounted.
    virtual Navigator* appNavigator() = 0;
    // The login flow's own navigator, or none while the login flow is not shown.
    virtual Navigator* loginNavigator() = 0;
};

// A modal loading box on the app navigator.
class LoadingDialog {
public:
    virtual ~LoadingDialog() = default;
    // Closes this very box, when it is still open; it never pops another route.
    virtual void close() = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A spinner with the message under it, over a barrier that a tap does not close.
    virtual std::unique_ptr<LoadingDialog> showLoadingDialog(const std::string& message) = 0;
    // A toast at the bottom for 2000 ms with a corner radius of 4, in place of any toast on screen.
    virtual void showToast(const std::string& text) = 0;
};

// The login hooks of the analytics SDK.
class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void LoginEvent(const std::string& loginType) = 0;
    virtual void AnalyticsLogin(const std::string& loginType, const std::string& userId) = 0;
};

// The server's calls. Each fills the common fields of its parameter record (so the caller's record
// changes) and promises the call's reply record; it rejects on a transport, decryption or parsing
// failure and resolves with the record whatever its code. A call may also throw while it builds
// its request.
class ServerApi {
public:
    virtual ~ServerApi() = default;
    virtual Promise<Ref<AssetsResponse>> FetchAssets(AssetsParameter& parameters) = 0;
    virtual Promise<Ref<MaterialsResponse>> FetchMaterials(MaterialsParameter& parameters) = 0;
    virtual Promise<Ref<UserResponse>> LoginByMobile(LoginParameter& parameters) = 0;
    virtual Promise<Ref<UserResponse>> LoginByPwd(LoginParameter& parameters) = 0;
    virtual Promise<Ref<VerifyCodeResponse>> SendVerifyCode(LoginParameter& parameters) = 0;
    virtual Promise<Ref<PhoneCodesResponse>> LoadPhoneCodes() = 0;
    virtual Promise<Ref<UserResponse>> Register(UserParameter& parameters) = 0;
    virtual Promise<Ref<PresetResponse>> PresetUpdate(PresetParameter& parameters) = 0;
    virtual Promise<Ref<PresetsResponse>> FetchPresets(PresetsParameter& parameters) = 0;
    virtual Promise<Ref<PresetResponse>> DeletePreset(PresetParameter& parameters) = 0;
};

struct StoreServices {
    std::shared_ptr<SceneServices> scene;
    std::shared_ptr<Navigation> navigation;
    std::shared_ptr<Dialogs> dialogs;
    std::shared_ptr<Analytics> analytics;
    std::shared_ptr<ServerApi> server;
};

} // namespace pelmora::core
