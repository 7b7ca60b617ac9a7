/*
 * Runs the settings and about pages in the app's router over the process-wide store. Pages open
 * and close through dispatched navigation actions, while taps change the settings, log out or
 * follow links. Outcomes are read from the widgets, the state, the stored setting and the words
 * that the recording scene writes, whose order is part of what is checked. That scene is installed
 * for the whole process, so it has to be in place before a page opens and is removed after each
 * test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/storage/preference_records.h"
#include "core/store/store_fixture.h"
#include "core/store/store_provider.h"
#include "core/util/config.h"
#include "platform/ui/buttons.h"
#include "platform/ui/picture.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_tester.h"
#include "screens/app/app_navigation.h"
#include "screens/app/app_panel.h"
#include "screens/setting/counter_page.h"
#include "screens/setting/recording_page_scene.h"
#include "screens/setting/secondary_page_scene.h"
#include "screens/setting/setting_screen_connector.h"

namespace pelmora::screens {
namespace {

using RecordingScene = RecordingPageScene;

class SettingScreenTest : public core::StoreTest {
protected:
    SettingScreenTest() {
        ui::setResourceFolder(PELMORA_RESOURCES);
        services.navigation = std::make_shared<AppNavigation>([this](const core::Page& page) -> ui::Widget {
            if (const auto* web = std::get_if<core::WebViewPage>(&page))
                webPages.push_back(web->url);
            return ui::Text{.data = "web page"};
        });
        core::StoreProvider::reset();
        core::StoreProvider::configure(services);
        useSecondaryPageScene(pageScene);
    }
    ~SettingScreenTest() override {
        // The hook outlasts the fixture, so it is cleared here to keep a later test from writing
        // to this one's scene.
        useSecondaryPageScene(nullptr);
        core::StoreProvider::reset();
    }
    core::AppState& appState() { return core::StoreProvider::store().state(); }
    void dispatch(const core::Action& action) { core::StoreProvider::store().dispatch(action); }

    void start(ui::WidgetTester& tester) {
        auto routes = std::make_shared<AppRoutes>();
        // The main page is a bare text, so finding "main" tells that the pages above it are gone.
        routes->routes["/"] = [](ui::BuildContext&) -> ui::Widget { return ui::Text{.data = "main"}; };
        routes->routes["/setting"] = [](ui::BuildContext&) -> ui::Widget { return SettingScreenConnector{}; };
        routes->routes["/About"] = [](ui::BuildContext&) -> ui::Widget { return AboutScreenConnector{}; };
        tester.pumpWidget(makeAppRoot({.routes = routes}));
        tester.pumpAndSettle();
    }
    void open(ui::WidgetTester& tester, const char* route) {
        dispatch(core::MainNavigatorPushToAction{.routeName = route});
        tester.pumpAndSettle();
    }
    // Pops whichever page is on top, so a test with several pages open calls it once for each.
    void close(ui::WidgetTester& tester) {
        dispatch(core::MainNavigatorPopAction{});
        tester.pumpAndSettle();
    }
    bool ticked(ui::WidgetTester& tester) {
        // Reads the box as it was last built, so frames have to be pumped after a change before
        // this shows it.
        return tester.findOne(ui::find::type<ui::Checkbox>()).widget().as<ui::Checkbox>()->value;
    }
    static void screenshot(ui::WidgetTester& tester, const std::string& name) {
        if (const char* folder = std::getenv("PELMORA_SCREENSHOTS"))
            tester.screenshot(std::string(folder) + "/" + name + ".png");
    }

    std::shared_ptr<RecordingScene> pageScene = std::make_shared<RecordingScene>();
    std::vector<std::string> webPages;
};

TEST_F(SettingScreenTest, TheOptionFlipsTheStoredSettingAndClosingRebuildsTheAvatarOnlyWhenItChanged) {
    ui::WidgetTester tester;
    start(tester);
    open(tester, "/setting");
    EXPECT_EQ(pageScene->calls, (std::vector<std::string>{"blur", "hidePreview", "portrait"}));
    EXPECT_TRUE(ticked(tester)) << "nothing stored: the camera follows a held head";
    screenshot(tester, "settings_logged_out");

    // The label flips the setting just as the box does; the second flip below goes through the
    // box.
    tester.tap(ui::find::text("开启摄像机移动效果"));
    tester.pumpAndSettle();
    // The setting lives in two places, the stored record and the state, and both have to follow
    // the tap.
    EXPECT_FALSE(core::UserSettingManager::GetSetting().movingCameraWhenFixedHead);
    EXPECT_FALSE(appState().settingState.userSetting.movingCameraWhenFixedHead);
    EXPECT_FALSE(ticked(tester));
    tester.tap(ui::find::type<ui::Checkbox>());
    tester.pumpAndSettle();
    EXPECT_TRUE(core::UserSettingManager::GetSetting().movingCameraWhenFixedHead);
    EXPECT_TRUE(ticked(tester));

    // Drops the words from opening, so the comparison below sees only what closing does. The
    // setting went from true to false and back to true, which equals its value at opening, so
    // "loadAll" is absent.
    pageScene->calls.clear();
    close(tester);
    EXPECT_EQ(pageScene->calls, (std::vector<std::string>{"unblur", "showPreview", "autoRotate"}))
        << "toggled twice: as it was, no rebuild";

    open(tester, "/setting");
    // One flip this time: true at opening and false at closing. The rebuild comes after the
    // preview is shown again and before the rotation is released.
    tester.tap(ui::find::type<ui::Checkbox>());
    tester.pumpAndSettle();
    pageScene->calls.clear();
    close(tester);
    EXPECT_EQ(pageScene->calls, (std::vector<std::string>{"unblur", "showPreview", "loadAll", "autoRotate"}));
    EXPECT_TRUE(tester.exists(ui::find::text("main")));
}

TEST_F(SettingScreenTest, TheLogoutEntryShowsWhileLoggedInAndLoggingOutKeepsThePageOpen) {
    // Set before the first frame, so the page is built for a logged-in user from the start.
    appState().loginState.isLoggedIn = true;
    appState().loginState.currentUserId = 4;
    ui::WidgetTester tester;
    start(tester);
    open(tester, "/setting");
    ASSERT_TRUE(tester.exists(ui::find::text("退出登录")));
    screenshot(tester, "settings_logged_in");
    tester.tap(ui::find::text("退出登录"));
    tester.pumpAndSettle();
    EXPECT_FALSE(appState().loginState.isLoggedIn);
    EXPECT_FALSE(tester.exists(ui::find::text("退出登录")));
    // The other entries are still found, so only the logout entry went and not the whole page.
    EXPECT_TRUE(tester.exists(ui::find::text("关于我们")));
    EXPECT_TRUE(tester.exists(ui::find::text("设置"))) << "the page stays";
}

TEST_F(SettingScreenTest, TheAboutPageOpensOverTheSettingsAndItsLinksOpenTheWebPage) {
    ui::WidgetTester tester;
    start(tester);
    open(tester, "/setting");
    tester.tap(ui::find::text("关于我们"));
    tester.pumpAndSettle();
    ASSERT_TRUE(tester.exists(ui::find::text("隐私政策")));
    EXPECT_TRUE(tester.exists(ui::find::text("Zuvio")));
    screenshot(tester, "about");

    tester.tap(ui::find::text("服务条款"));
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("web page")));
    // The web page covers the links, so it has to be closed before the second one can be tapped.
    close(tester);
    tester.tap(ui::find::text("隐私政策"));
    tester.pumpAndSettle();
    // The addresses come in the order of the taps, the terms first and then the privacy policy.
    EXPECT_EQ(webPages,
              (std::vector<std::string>{core::Config::TermsOfService(), core::Config::PrivacyPolicy()}));

    // The about page never rebuilds the avatar, and the settings page lies under it till it closes.
    close(tester);
    // The web page is closed by now and the about page is on top, so what follows holds only the
    // words of its own closing.
    pageScene->calls.clear();
    close(tester);
    EXPECT_EQ(pageScene->calls, (std::vector<std::string>{"unblur", "showPreview", "autoRotate"}));
    EXPECT_TRUE(tester.exists(ui::find::text("设置")));
    close(tester);
    EXPECT_TRUE(tester.exists(ui::find::text("main")));
}

} // namespace
} // namespace pelmora::screens

namespace pelmora::screens {
namespace {

// Both taps come before the explicit pump, and neither may be lost: the count goes from 0 to 1 to
// 2.
TEST(CounterPage, EachTapCountsOne) {
    ui::WidgetTester tester;
    tester.pumpWidget(SplashScreen{});
    tester.tap(ui::find::text("Click Me"));
    tester.tap(ui::find::text("Click Me"));
    tester.pump();
    EXPECT_TRUE(tester.exists(ui::find::text("Counter: 2")));
}

} // namespace
} // namespace pelmora::screens
