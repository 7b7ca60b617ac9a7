// The account pages in the app's router and store, against a local server of their own: what a
// test types and taps goes through the real input path, the real requests and the real dialogs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/storage/storage_fixture.h"
#include "core/store/services.h"
#include "core/store/store_fixture.h"
#include "core/store/store_provider.h"
#include "platform/ui/widget_tester.h"
#include "running_server.h"
#include "screens/app/app_navigation.h"
#include "screens/setting/recording_page_scene.h"
#include "screens/setting/secondary_page_scene.h"

namespace pelmora::screens::testing {

// The app's server calls, counted so that a test can wait for their answers, with the parameters
// of the last login and registration; on request it holds the answers back, as a slow server does.
class WatchedServer : public core::ServerApi {
public:
    int sent = 0;
    int arrived = 0;
    bool holdAnswers = false;
    std::vector<std::string> calls;
    core::LoginParameter lastLogin;
    core::UserParameter lastRegistration;

    WatchedServer();
    ~WatchedServer() override;

    // Settles the answers held back so far.
    void release();

    Promise<core::Ref<core::AssetsResponse>> FetchAssets(core::AssetsParameter& parameters) override;
    Promise<core::Ref<core::MaterialsResponse>> FetchMaterials(core::MaterialsParameter& parameters) override;
    Promise<core::Ref<core::UserResponse>> LoginByMobile(core::LoginParameter& parameters) override;
    Promise<core::Ref<core::UserResponse>> LoginByPwd(core::LoginParameter& parameters) override;
    Promise<core::Ref<core::VerifyCodeResponse>> SendVerifyCode(core::LoginParameter& parameters) override;
    Promise<core::Ref<core::PhoneCodesResponse>> LoadPhoneCodes() override;
    Promise<core::Ref<core::UserResponse>> Register(core::UserParameter& parameters) override;
    Promise<core::Ref<core::PresetResponse>> PresetUpdate(core::PresetParameter& parameters) override;
    Promise<core::Ref<core::PresetsResponse>> FetchPresets(core::PresetsParameter& parameters) override;
    Promise<core::Ref<core::PresetResponse>> DeletePreset(core::PresetParameter& parameters) override;

private:
    template <class Reply>
    Promise<Reply> watch(const char* call, Promise<Reply> reply);
    void arrive(std::function<void()> settle);

    std::unique_ptr<core::ServerApi> real_;
    std::vector<std::function<void()>> held_;
};

inline const ui::TesterOptions portrait{.size = {390, 844}};
inline const ui::TesterOptions landscape{.size = {844, 390}};

class AccountTest : public core::StorageTest {
protected:
    AccountTest();
    ~AccountTest() override;

    core::AppState& appState() { return core::StoreProvider::store().state(); }
    void dispatch(const core::Action& action) { core::StoreProvider::store().dispatch(action); }

    // The router with a main page under the pages of the account flow.
    void start(ui::WidgetTester& tester);
    void openLogin(ui::WidgetTester& tester, bool bgTransparent = true);
    // Until the requests sent so far have their answers (held back or not).
    void waitForAnswers();
    // Frames until the requests sent so far have their answers, and the answers have been shown.
    void answered(ui::WidgetTester& tester);
    // One frame a second, as a countdown sees them.
    static void seconds(ui::WidgetTester& tester, int count) {
        for (int second = 0; second < count; ++second)
            tester.pump(std::chrono::seconds(1));
    }
    // An account made through the store's own requests, logged out again.
    void makeAccount(ui::WidgetTester& tester, const std::string& mobile, const std::string& username,
                     const std::string& password);

    std::string smsCode(const std::string& mobile, int phoneCode = 86) {
        return server.smsCode("+" + std::to_string(phoneCode) + " " + mobile);
    }
    // The text that the n-th text field holds, in the order of the page.
    std::string fieldText(ui::WidgetTester& tester, std::size_t index);
    // Whether the n-th text field shows its text as dots.
    bool fieldObscured(ui::WidgetTester& tester, std::size_t index);
    // Whether the flat button that shows `text` takes taps.
    bool buttonEnabled(ui::WidgetTester& tester, const std::string& text);

    // Writes a screenshot to the folder named by PELMORA_SCREENSHOTS, when it is set.
    static void screenshot(ui::WidgetTester& tester, const std::string& name) {
        if (const char* folder = std::getenv("PELMORA_SCREENSHOTS"))
            tester.screenshot(std::string(folder) + "/" + name + ".png");
    }

    pelmora::testing::RunningServer server;
    std::shared_ptr<WatchedServer> watched = std::make_shared<WatchedServer>();
    std::shared_ptr<core::FakeScene> scene = std::make_shared<core::FakeScene>();
    std::shared_ptr<RecordingPageScene> pageScene = std::make_shared<RecordingPageScene>();
    std::vector<std::string> webPages;
};

} // namespace pelmora::screens::testing
