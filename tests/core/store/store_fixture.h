// A store over fakes of the layers above it, with storage in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/storage/storage_fixture.h"
#include "core/store/action_creators.h"
#include "core/store/app_reducer.h"
#include "core/store/app_store.h"
#include "core/store/services.h"

namespace pelmora::core {

// Writes each call as a line, such as "updatePresets 4 30".
class FakeScene : public SceneServices {
public:
    std::vector<std::string> calls;
    // Differs from the empty name written for a logged-out user, so a test can tell whether the
    // label was written at all.
    std::string label = "unset";
    // Runs inside loadAll and loadOtherSlots, as the scene loader dispatches while it loads.
    std::function<void()> whileLoading;

    // Kept out of calls, so building a start state adds no line there.
    void setUserNameLabel(const std::string& text) override { label = text; }
    void hidePreview() override { calls.emplace_back("hidePreview"); }
    void showPreview() override { calls.emplace_back("showPreview"); }
    void reloadCameraPreview() override { calls.emplace_back("reloadCameraPreview"); }
    void updatePresets(int tabType, const Ref<Asset>& asset) override {
        // Reads the asset's id, so the asset must not be null.
        calls.push_back("updatePresets " + std::to_string(tabType) + " " + std::to_string(asset->id));
    }
    void loadAll() override {
        calls.emplace_back("loadAll");
        // The line is recorded first, so calls made by the hook come after "loadAll". An empty
        // std::function would throw if run, hence the check.
        if (whileLoading)
            whileLoading();
    }
    void reload() override { calls.emplace_back("reload"); }
    void loadOtherSlots() override {
        calls.emplace_back("loadOtherSlots");
        if (whileLoading)
            whileLoading();
    }
    std::string screenOrientationName() override { return "Portrait"; }
};

// A stack of routes above the first page.
class FakeNavigator : public Navigator {
public:
    std::vector<std::string> routes; // above the first page
    // Grows with each push and is not shortened by pop, unlike routes.
    std::vector<PageRoute> pushedPages;
    int pops = 0;

    bool canPop() override { return !routes.empty(); }
    void pop() override {
        ++pops;
        // Needs a route above the first page, since pop_back on an empty vector is undefined;
        // canPop tells whether there is one.
        routes.pop_back();
    }
    void pushNamed(const std::string& routeName) override { routes.push_back(routeName); }
    void push(const PageRoute& route) override {
        pushedPages.push_back(route);
        // A pushed page has no name here, so routes shows "page" and the details are in
        // pushedPages.
        routes.emplace_back("page");
    }
};

class FakeNavigation : public Navigation {
public:
    FakeNavigator app;
    FakeNavigator login;
    bool loginShown = false;

    Navigator* appNavigator() override { return &app; }
    // Null until a test sets loginShown, which lets tests cover both the presence and the absence
    // of the login navigator.
    Navigator* loginNavigator() override { return loginShown ? &login : nullptr; }
};

class FakeDialogs : public Dialogs {
public:
    struct Box {
        std::string message;
        // A count and not a flag, so a box closed twice can be told from one closed once.
        int closes = 0;
    };
    // A deque keeps references to its elements valid when more are added at the end. The handles
    // hold such references, which a growing vector would break.
    std::deque<Box> boxes;
    std::vector<std::string> toasts;

    std::unique_ptr<LoadingDialog> showLoadingDialog(const std::string& message) override {
        boxes.push_back({message});
        return std::make_unique<Handle>(boxes.back());
    }
    void showToast(const std::string& text) override { toasts.push_back(text); }

private:
    struct Handle : LoadingDialog {
        explicit Handle(Box& box) : box(box) {}
        // Only an explicit close counts; destroying the handle leaves the count unchanged.
        void close() override { ++box.closes; }
        Box& box;
    };
};

class FakeAnalytics : public Analytics {
public:
    std::vector<std::string> calls;
    void LoginEvent(const std::string& type) override { calls.push_back("LoginEvent " + type); }
    void AnalyticsLogin(const std::string& type, const std::string& userId) override {
        calls.push_back("AnalyticsLogin " + type + " " + userId);
    }
};

// Each call waits for the test to answer it: reply(), fail(), or a throw while the request is built.
class ScriptedServer : public ServerApi {
public:
    // Keeps the names of answered calls too. After two calls and one reply it holds two names,
    // while pending holds one function.
    std::vector<std::string> calls;
    std::vector<std::function<void(const std::string*)>> pending; // reply text, or none for a failure
    // Stays in force for later calls until the test clears it.
    bool throwWhileBuilding = false;

    // Settles the oldest open call with the reply record read from JSON text.
    void reply(const std::string& json) { answer(&json); }
    // A null pointer rejects the promise, whereas the text "null" resolves it with a null record.
    void fail() { answer(nullptr); }
    // Settles it with a null record.
    void replyNothing() { answer(&nothing); }

    Promise<Ref<AssetsResponse>> FetchAssets(AssetsParameter&) override {
        return call<AssetsResponse>("FetchAssets");
    }
    Promise<Ref<MaterialsResponse>> FetchMaterials(MaterialsParameter&) override {
        return call<MaterialsResponse>("FetchMaterials");
    }
    Promise<Ref<UserResponse>> LoginByMobile(LoginParameter& parameters) override {
        // Written through the reference, so a test can see whether the caller passed its own
        // record or a copy.
        parameters._locale = "filled by the call";
        return call<UserResponse>("LoginByMobile");
    }
    Promise<Ref<UserResponse>> LoginByPwd(LoginParameter&) override {
        return call<UserResponse>("LoginByPwd");
    }
    Promise<Ref<VerifyCodeResponse>> SendVerifyCode(LoginParameter&) override {
        return call<VerifyCodeResponse>("SendVerifyCode");
    }
    Promise<Ref<PhoneCodesResponse>> LoadPhoneCodes() override {
        return call<PhoneCodesResponse>("LoadPhoneCodes");
    }
    Promise<Ref<UserResponse>> Register(UserParameter&) override { return call<UserResponse>("Register"); }
    Promise<Ref<PresetResponse>> PresetUpdate(PresetParameter&) override {
        return call<PresetResponse>("PresetUpdate");
    }
    Promise<Ref<PresetsResponse>> FetchPresets(PresetsParameter&) override {
        return call<PresetsResponse>("FetchPresets");
    }
    Promise<Ref<PresetResponse>> DeletePreset(PresetParameter&) override {
        return call<PresetResponse>("DeletePreset");
    }

private:
    inline static const std::string nothing = "null";

    void answer(const std::string* json) {
        // ASSERT leaves only this function, so the test's body goes on after the failure is
        // reported.
        ASSERT_FALSE(pending.empty()) << "no call is waiting";
        // Taken out of the queue before it runs, because settling runs continuations at once and
        // these may make new calls. Those append to pending and could move the function while it
        // is running.
        auto settle = std::move(pending.front());
        pending.erase(pending.begin());
        settle(json);
    }

    // Defined and instantiated in store_fixture.cpp; a new reply type must be added there.
    template <class Response>
    Promise<Ref<Response>> call(const char* name);
};

// Storage, the fakes, a store over them and the action creators.
class StoreTest : public StorageTest {
protected:
    // Members are initialised in the order they are declared, not in the order of this list. The
    // fakes must come first, then services, then store and actions, because each step uses the
    // ones before it.
    StoreTest()
        : services{.scene = scene,
                   .navigation = navigation,
                   .dialogs = dialogs,
                   .analytics = analytics,
                   .server = server},
          store(AppState::InitialState(scene.get()), AppReducer(services)),
          actions(services) {}

    // Gives the live state and not a copy. Tests use it to set up values directly, which runs
    // neither the reducer nor the listeners.
    AppState& state() { return store.state(); }
    AppDispatcher dispatch() { return store.dispatcher(); }

    // The fakes are held by their concrete types so that tests can read what was recorded, while
    // services refers to the same objects through their interfaces.
    std::shared_ptr<FakeScene> scene = std::make_shared<FakeScene>();
    std::shared_ptr<FakeNavigation> navigation = std::make_shared<FakeNavigation>();
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();
    std::shared_ptr<ScriptedServer> server = std::make_shared<ScriptedServer>();
    StoreServices services;
    AppStore store;
    Actions actions;
};

Ref<Asset> pictured(int id, std::string title = "item");

} // namespace pelmora::core
