// The bottom panel on a stand-in main page of the real router, against the app's store, the kit's
// dialogs and toasts and the local server. The pages that the store opens itself (the login flow)
// are stand-ins that say which page was asked for; the scene is a fake that writes down its calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/net/rest_server_api.h"
#include "core/storage/storage_fixture.h"
#include "core/store/store_fixture.h"
#include "core/store/store_provider.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/widget_tester.h"
#include "screens/app/app_navigation.h"
#include "server.h"

namespace pelmora::screens::testing {

// The real calls, with a count of those not yet answered and, while `holding`, answers kept back
// until release() as a slow server would.
class WatchedServer : public core::RestServerApi {
public:
    int open() const { return open_; }
    bool holding = false;
    void release();
    std::vector<core::AssetsParameter> catalogueQueries;
    std::vector<core::PresetsParameter> presetQueries;
    std::vector<core::PresetParameter> presetSaves;

    Promise<core::Ref<core::AssetsResponse>> FetchAssets(core::AssetsParameter& parameters) override;
    Promise<core::Ref<core::PresetResponse>> PresetUpdate(core::PresetParameter& parameters) override;
    Promise<core::Ref<core::PresetsResponse>> FetchPresets(core::PresetsParameter& parameters) override;
    Promise<core::Ref<core::PresetResponse>> DeletePreset(core::PresetParameter& parameters) override;

private:
    template <class T>
    Promise<T> watch(Promise<T> reply);
    int open_ = 0;
    std::vector<std::function<void()>> held_;
};

// The app's root with a stand-in main screen that holds the bottom panel where the main screen
// puts it: 360 high at the bottom of an upright screen, 360 wide at the right edge of a wide one,
// over a tap area that fills the screen.
ui::Widget standInAppRoot(const ui::Callback& onScreenTap = {});

// Writes down its calls; a rebuild of the avatar opens a loading dialog, as the scene loader's
// does, that stays until closeLoads().
class LoadingScene : public core::FakeScene {
public:
    void reload() override;
    void closeLoads();

private:
    std::vector<std::unique_ptr<core::LoadingDialog>> loads_;
};

// Finds the text `text` inside the preset-list row of the preset named `name`.
ui::Finder inRow(const std::string& name, const std::string& text);
// The preset-list row of the preset named `name`.
ui::Finder rowOf(const std::string& name);
// The list view of the preset-list dialog.
ui::Finder presetList(ui::WidgetTester& tester);

class PanelTest : public core::StorageTest {
protected:
    PanelTest();
    ~PanelTest() override;

    // Makes an account on the server and stores it as the signed-in user, as a login does; before
    // start() the store begins logged in.
    core::Ref<core::UserInfo> makeAccount(const std::string& mobile, const std::string& username);
    // Saves a preset on the server for the stored user, as another device would; its id.
    int savePresetOnServer(const std::string& name, int presetId = 0);
    void deletePresetOnServer(int presetId);
    // The stored user's presets as the server holds them, first page of 100.
    std::vector<std::string> presetNamesOnServer();

    // The router with the stand-in main page, and its first frames.
    void start(ui::WidgetTester& tester);
    // Frames until every call has been answered and what follows has settled. While a call is
    // open the clock stands still, so that toasts are still there when it has been answered.
    void answered(ui::WidgetTester& tester);
    // Frames enough for a page or dialog to come in or go.
    static void settle(ui::WidgetTester& tester) { frames(tester, 30); }
    void openAvatarMenu(ui::WidgetTester& tester);
    // Routes above the main page: dialogs and pages.
    std::size_t routesAbove() const;
    std::vector<std::string> listed() const;

    core::AppState& appState() { return core::StoreProvider::store().state(); }
    void dispatch(const core::Action& action) { core::StoreProvider::store().dispatch(action); }
    static void frames(ui::WidgetTester& tester, int count = 12);
    // Writes a screenshot to the folder named by PELMORA_SCREENSHOTS, when it is set.
    static void screenshot(ui::WidgetTester& tester, const std::string& name) {
        if (const char* folder = std::getenv("PELMORA_SCREENSHOTS"))
            tester.screenshot(std::string(folder) + "/" + name + ".png");
    }

    // The local server over the catalogue that the build makes; stop() and restart() it to take
    // it down and bring it back on the same address and data.
    void stopServer() { server_->stop(); }
    void restartServer();
    std::string smsCode(const std::string& number);

    std::shared_ptr<WatchedServer> api = std::make_shared<WatchedServer>();
    std::shared_ptr<LoadingScene> scene = std::make_shared<LoadingScene>();
    std::vector<core::Page> pagesPushed;
    int screenTaps = 0; // on the main screen's tap area
    std::shared_ptr<AppNavigation> navigation;

private:
    void startServer(int port);
    server::Keys keys_{"K0123456789abcdefghijklmnopqrstu", "D0123456789ABCDEFGHIJKLMNOPQRSTU"};
    std::unique_ptr<server::Server> server_;
    std::mutex codesLock_;
    std::map<std::string, std::string> codes_;
};

} // namespace pelmora::screens::testing
