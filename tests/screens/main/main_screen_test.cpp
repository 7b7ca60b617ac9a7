/*
 * Shows the main screen's connector by itself over the process-wide store and reads each outcome
 * from the state, the recorded scene calls, the opened routes or the places of the widgets. The
 * fixture configures that store with its services before anything is shown, and show() hands the
 * same store to the widget tree. What a test writes through appState() is therefore what the
 * widgets read and change.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/store/store_fixture.h"
#include "core/store/store_provider.h"
#include "platform/ui/icon.h"
#include "platform/ui/picture.h"
#include "platform/ui/store_connector.h"
#include "platform/ui/widget_tester.h"
#include "screens/main/bottom_panel_connector.h"
#include "screens/main/main_screen_connector.h"

namespace pelmora::screens {
namespace {

class MainScreenTest : public core::StoreTest {
protected:
    MainScreenTest() {
        ui::setResourceFolder(PELMORA_RESOURCES);
        core::StoreProvider::reset();
        core::StoreProvider::configure(services);
    }
    // This body runs before the base fixture is taken down, so the store goes while the services
    // it was given still exist, and the next test starts without it.
    ~MainScreenTest() override { core::StoreProvider::reset(); }

    core::AppState& appState() { return core::StoreProvider::store().state(); }
    void show(ui::WidgetTester& tester) {
        tester.pumpWidget(ui::StoreProvider<core::AppState, core::Action>{
            .store = &core::StoreProvider::store(), .child = MainScreenConnector{}});
        tester.pumpAndSettle();
    }
    static void screenshot(ui::WidgetTester& tester, const std::string& name) {
        if (const char* folder = std::getenv("PELMORA_SCREENSHOTS"))
            tester.screenshot(std::string(folder) + "/" + name + ".png");
    }
};

TEST_F(MainScreenTest, ATapThatHitsNoControlClosesTheAvatarMenu) {
    ui::WidgetTester tester({.size = {390, 844}});
    show(tester);
    // Written straight into the state with no action dispatched, so the tap alone has to bring it
    // back to false.
    appState().bottomMenuState.showAvatarMenu = true;
    tester.tapAt({195, 300});
    EXPECT_FALSE(appState().bottomMenuState.showAvatarMenu);
    ASSERT_FALSE(scene->calls.empty());
    EXPECT_EQ(scene->calls.back(), "showPreview");

    // Also when it is closed already.
    scene->calls.clear();
    // The calls were cleared, so the whole list is compared: one tap asks for the preview exactly
    // once.
    tester.tapAt({100, 500});
    EXPECT_EQ(scene->calls, std::vector<std::string>{"showPreview"});
    EXPECT_TRUE(navigation->app.routes.empty()) << "the tap opened nothing";
}

TEST_F(MainScreenTest, TheSettingsButtonOpensTheSettingsLoggedInOrNot) {
    for (bool loggedIn : {false, true}) {
        appState().loginState.isLoggedIn = loggedIn;
        // The navigation outlives the pass, so a route left from the first one would make the
        // second comparison fail.
        navigation->app.routes.clear();
        ui::WidgetTester tester({.size = {390, 844}});
        show(tester);
        EXPECT_EQ(tester.count(ui::find::icon("refresh")), 0u) << "a production build has no refresh";
        tester.tap(ui::find::icon("account_circle"));
        EXPECT_EQ(navigation->app.routes, std::vector<std::string>{"/setting"});
    }
}

TEST_F(MainScreenTest, EachOrientationPlacesTheBarAndThePanel) {
    struct Case {
        ui::Size size;
        ui::Rect panel;
        bool settingsAtTopRight;
    };
    // Both cases put the panel's near edge at 844 - 360 = 484: upright it covers y 484 to 844 over
    // the full width, wide it covers x 484 to 844 over the full height.
    for (const Case& c : {Case{{390, 844}, ui::Rect::fromLTWH(0, 844 - 360, 390, 360), true},
                          Case{{844, 390}, ui::Rect::fromLTWH(844 - 360, 0, 360, 390), false}}) {
        ui::WidgetTester tester({.size = c.size});
        show(tester);
        const ui::Rect panel = tester.rectOf(ui::find::type<BottomPanelConnector>());
        EXPECT_EQ(panel, c.panel) << c.size.width;
        const ui::Offset settings = tester.centerOf(ui::find::icon("account_circle"));
        if (c.settingsAtTopRight) {
            EXPECT_GT(settings.x, c.size.width - 60);
            EXPECT_LT(settings.y, 44);
        } else {
            EXPECT_LT(settings.x, 44) << "the bar stands at the left edge";
            EXPECT_LT(settings.y, 60) << "settings on top";
        }
        screenshot(tester, c.settingsAtTopRight ? "main_portrait" : "main_landscape");
    }
}

} // namespace
} // namespace pelmora::screens
