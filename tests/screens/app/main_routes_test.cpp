/*
 * Presses the back button on a small app and checks who takes the press: the login flow's
 * navigator, the app's navigator, or nobody, in which case the app would quit. The fixture puts a
 * BackButtonPolicy behind the root's onWillPop and counts the presses that reach the window
 * unhandled. Each test changes one thing the policy looks at, such as time, orientation, platform
 * or a forced update. The last test checks the route table by itself.
 */
#include <gtest/gtest.h>

#include "core/store/store_provider.h"
#include "platform/base/app_paths.h"
#include "platform/base/device_profile.h"
#include "platform/base/preferences.h"
#include "platform/engine/screen.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_tester.h"
#include "scene/version_manager.h"
#include "screens/app/app_panel.h"
#include "screens/app/main_routes.h"
#include "support/temporary_folder.h"
#include "widgets/global_context.h"

namespace pelmora::screens {
namespace {

using namespace std::chrono_literals;

// The router over two plain pages, with the app's back-button policy; the test's own navigator
// stands in for the login flow's.
class BackButtonTest : public ::testing::Test {
protected:
    BackButtonTest() {
        app_paths::set({.persistentData = folder / "data", .temporaryCache = folder / "data" / "cache"});
        Preferences::openShared(folder / "data" / "preferences.json");
        core::StoreProvider::reset();
        // The policy answers differently in landscape, so each test starts from a known
        // orientation.
        engine::Screen::setCurrentOrientation(engine::ScreenOrientation::Portrait);
        auto routes = std::make_shared<AppRoutes>();
        routes->routes["/"] = [](ui::BuildContext&) -> ui::Widget { return ui::Text{.data = "main"}; };
        routes->routes["/setting"] = [](ui::BuildContext&) -> ui::Widget {
            return ui::Text{.data = "settings"};
        };
        // The policy gets a function, not the pointer, so a test can set loginNavigator later and
        // have the next press see it.
        auto policy = std::make_shared<BackButtonPolicy>([this] { return loginNavigator; });
        routes->onWillPop = [policy] { return policy->answer(); };
        // Called for a press that nothing in the app has taken; on a device this is where the app
        // would close.
        tester.window().onUnhandledBack = [this] { ++quits; };
        tester.pumpWidget(makeAppRoot({.routes = routes}));
        tester.pumpAndSettle();
    }
    // The orientation is shared by the whole process, so a test that turned it must not leave it
    // to the next.
    ~BackButtonTest() override { engine::Screen::setCurrentOrientation(engine::ScreenOrientation::Portrait); }

    bool toastShown() { return tester.exists(ui::find::text("再按一次退出")); }
    void openSettings() {
        AppRouter::navigator()->pushNamed("/setting");
        tester.pumpAndSettle();
    }

    testing::TemporaryFolder folder;
    ui::WidgetTester tester;
    // Null stands for no login flow being open.
    ui::NavigatorState* loginNavigator = nullptr;
    int quits = 0;
};

TEST_F(BackButtonTest, AtTheRootASecondPressWithinTwoSecondsQuits) {
    tester.back();
    EXPECT_TRUE(toastShown());
    EXPECT_EQ(quits, 0);
    // 1500 ms lies inside the two-second window, so the second press still counts.
    tester.pump(1500ms);
    tester.back();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(toastShown()) << "the toast goes as the app quits";
}

TEST_F(BackButtonTest, AfterTwoSecondsTheFirstPressCountsAgain) {
    tester.back();
    // 2100 ms is just past the window: the toast has gone and the exit is no longer armed.
    tester.pump(2100ms);
    tester.pumpAndSettle();
    EXPECT_FALSE(toastShown());
    tester.back();
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(toastShown());
}

TEST_F(BackButtonTest, APageOrDialogIsClosedFirstAndLeavesTheExitUnarmed) {
    openSettings();
    tester.back();
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("main")));
    EXPECT_FALSE(AppRouter::navigator()->canPop());
    EXPECT_FALSE(toastShown());
    // Had the press that closed the settings also armed the exit, this one would quit.
    tester.back();
    EXPECT_EQ(quits, 0) << "this was the first press at the root";
}

TEST_F(BackButtonTest, InLandscapeNothingHappensUnlessTheLoginFlowCanPop) {
    openSettings();
    engine::Screen::setCurrentOrientation(engine::ScreenOrientation::LandscapeLeft);
    tester.back();
    tester.pumpAndSettle();
    // The press is swallowed: it neither closes the page nor reaches the window.
    EXPECT_TRUE(AppRouter::navigator()->canPop()) << "the page stays";
    EXPECT_FALSE(toastShown());

    // A navigator that can pop stands in for the login flow's: it is popped first, in any orientation.
    loginNavigator = AppRouter::navigator();
    tester.back();
    tester.pumpAndSettle();
    EXPECT_FALSE(AppRouter::navigator()->canPop());
    EXPECT_EQ(quits, 0);
}

TEST_F(BackButtonTest, OffAndroidTheRootLetsThePressThroughAtOnce) {
    // Must be in place before the press. The exit then needs no second press and shows no toast.
    ScopedDeviceProfile iphone({.platform = Platform::IPhone});
    tester.back();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(toastShown());
}

TEST_F(BackButtonTest, AForcedUpdateTakesTheButtonAway) {
    // A stored minimum version of 8009 is what puts the app under a forced update here.
    scene::VersionManager::saveMinVersionCode(8009);
    openSettings();
    // Two quick presses, which would otherwise close the settings and then arm the exit; neither
    // may happen.
    tester.back();
    tester.back();
    tester.pumpAndSettle();
    EXPECT_TRUE(AppRouter::navigator()->canPop());
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(toastShown());
}

TEST_F(BackButtonTest, TheRouteTableNamesEveryPageThatTheAppPushesByName) {
    const auto table = mainRoutes();
    for (const char* name :
         {MainNavigatorRoutes::Root, MainNavigatorRoutes::Setting, MainNavigatorRoutes::About})
        EXPECT_TRUE(table.contains(name)) << name;
    // These names exist as constants but have no entry in the table, so pushing them by name would
    // find no page there.
    for (const char* name : {MainNavigatorRoutes::Main, MainNavigatorRoutes::Splash,
                             MainNavigatorRoutes::WebView, MainNavigatorRoutes::ForceUpdate})
        EXPECT_FALSE(table.contains(name)) << name;
    EXPECT_EQ(fullScreenRoutes(), std::set<std::string>{"/login"});
}

} // namespace
} // namespace pelmora::screens
