/*
 * Builds the app's root widget in a tester and checks the navigator it publishes, the start page,
 * the screen mode and the hero animation between pages. AppRouter hands out its navigator and hero
 * controller statically, so they can be read after the root is pumped and the navigator is null
 * before that. AppNavigation and AppDialogs are then shown to work on that same navigator, by
 * counting its history. The last test stands apart and resolves the app's font families.
 */
#include <gtest/gtest.h>

#include "core/store/store_provider.h"
#include "platform/base/app_paths.h"
#include "platform/base/preferences.h"
#include "platform/engine/screen.h"
#include "platform/ui/decoration.h"
#include "platform/ui/hero.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/widget_tester.h"
#include "screens/app/app_navigation.h"
#include "screens/app/app_panel.h"
#include "support/temporary_folder.h"
#include "widgets/dialogs/app_dialogs.h"
#include "widgets/global_context.h"

namespace pelmora::screens {
namespace {

class AppRouterTest : public ::testing::Test {
protected:
    // Paths come first, so files go to this test's own folder, then the preferences, then a fresh
    // store.
    AppRouterTest() {
        app_paths::set({.persistentData = folder / "data", .temporaryCache = folder / "data" / "cache"});
        Preferences::openShared(folder / "data" / "preferences.json");
        core::StoreProvider::reset();
    }
    testing::TemporaryFolder folder;
};

TEST_F(AppRouterTest, StartsIntoTheRouterWhoseNavigatorTheStoreReaches) {
    EXPECT_EQ(AppRouter::navigator(), nullptr) << "before the first build";
    auto routes = std::make_shared<AppRoutes>();
    routes->routes["/"] = [](ui::BuildContext&) -> ui::Widget { return ui::Text{.data = "main"}; };
    routes->routes["/setting"] = [](ui::BuildContext&) -> ui::Widget { return ui::Text{.data = "settings"}; };
    ui::WidgetTester tester;
    tester.pumpWidget(makeAppRoot({.routes = routes}));
    tester.pumpAndSettle();
    ASSERT_NE(AppRouter::navigator(), nullptr);
    EXPECT_NE(widgets::GlobalContext::context(), nullptr);
    EXPECT_TRUE(tester.exists(ui::find::text("main")));

    // Named routes come from the table given to the root; this builder makes the widget for a page
    // pushed as an object.
    AppNavigation navigation(
        [](const core::Page&) -> ui::Widget { return ui::Text{.data = "a page of the store"}; });
    ASSERT_NE(navigation.appNavigator(), nullptr);
    EXPECT_EQ(navigation.loginNavigator(), nullptr);
    navigation.appNavigator()->pushNamed("/setting");
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("settings")));
    navigation.appNavigator()->push({.page = core::PreviewPage{7}});
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("a page of the store")));
    // The main page, the settings and the pushed preview.
    EXPECT_EQ(AppRouter::navigator()->history().size(), 3u);

    // A dialog lands on the same navigator as the pages.
    widgets::AppDialogs dialogs;
    auto loading = dialogs.showLoadingDialog("Loading...");
    tester.pump(std::chrono::milliseconds(200));
    EXPECT_EQ(AppRouter::navigator()->history().size(), 4u);
    // One close and three pops are one request more than the three entries above the main page.
    // The history still ends at one, so the first page cannot be popped away.
    loading->close();
    navigation.appNavigator()->pop();
    navigation.appNavigator()->pop();
    navigation.appNavigator()->pop();
    tester.pumpAndSettle();
    EXPECT_EQ(AppRouter::navigator()->history().size(), 1u);
    EXPECT_FALSE(navigation.appNavigator()->canPop());

    // Pumping another widget takes the whole app root out of the tree, and the global context must
    // not outlive it.
    tester.pumpWidget(ui::Text{.data = "gone"});
    EXPECT_EQ(widgets::GlobalContext::context(), nullptr) << "withdrawn with the router";
}

TEST_F(AppRouterTest, WithoutPagesTheRouterShowsAStartPage) {
    ui::WidgetTester tester;
    tester.pumpWidget(makeAppRoot());
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("Zuvio")));
}

TEST_F(AppRouterTest, TheRootTakesTheWholeScreenAndLetsItFollowTheDevice) {
    // As a page that locks the screen upright and leaves full-screen mode would leave it.
    engine::Screen::setFullScreen(false);
    engine::Screen::setOrientation(engine::ScreenOrientation::Portrait);
    // The root is made but not pumped: making it is already enough to change the screen settings.
    const ui::Widget root = makeAppRoot();
    EXPECT_TRUE(engine::Screen::fullScreen());
    EXPECT_EQ(engine::Screen::requestedOrientation(), engine::ScreenOrientation::AutoRotation);
}

// A full page with one hero at a given place. Both pages use the tag "face", which pairs their
// heroes for the flight, while the text differs so a test can tell whose copy is flying.
ui::Widget heroPage(ui::Rect at, std::string text) {
    return ui::Stack{
        .fit = ui::StackFit::Expand,
        .children = {ui::ColoredBox{.color = ui::Color(0xFFFFFFFF)},
                     ui::Positioned{.left = at.left,
                                    .top = at.top,
                                    .width = at.width(),
                                    .height = at.height(),
                                    .child = ui::Hero{.tag = "face", .child = ui::Text{.data = text}}}}};
}

TEST_F(AppRouterTest, HeroesFlyBetweenTheAppsPagesAndFollowTheBackSwipe) {
    constexpr ui::Rect home = ui::Rect::fromLTWH(200, 100, 60, 60),
                       setting = ui::Rect::fromLTWH(60, 400, 200, 100);
    auto routes = std::make_shared<AppRoutes>();
    routes->routes["/"] = [=](ui::BuildContext&) { return heroPage(home, "home"); };
    routes->routes["/setting"] = [=](ui::BuildContext&) { return heroPage(setting, "setting"); };
    ui::WidgetTester tester;
    tester.pumpWidget(makeAppRoot({.routes = routes}));
    tester.pumpAndSettle();
    ui::NavigatorState* navigator = AppRouter::navigator();
    ASSERT_NE(navigator, nullptr);
    // The hero controller must be among the navigator's observers, since that is how it hears of
    // pushes and pops.
    EXPECT_EQ(navigator->widget().observers, (std::vector<std::shared_ptr<ui::RouteObserver>>{
                                                 AppRouter::routeObserve(), AppRouter::heroController()}));

    navigator->pushNamed("/setting");
    // The first pump starts the transition and the second moves 100 ms into it, where the hero
    // must be in the air.
    tester.pump();
    tester.pump(std::chrono::milliseconds(100));
    EXPECT_EQ(AppRouter::heroController()->flying(), std::vector<std::string>{"face"});
    tester.pumpAndSettle();
    EXPECT_TRUE(AppRouter::heroController()->flying().empty());

    // Held before the swipe, as the route's animation value tells how far the page has been
    // dragged.
    auto route = std::dynamic_pointer_cast<ui::ModalRoute>(navigator->history().back());
    // The finger goes down 5 from the left edge, where a back swipe begins, and moves in steps
    // with a frame before each one.
    int finger = tester.pointerDown({5, 600});
    for (double x : {30.0, 80.0, 160.0, 250.0}) {
        tester.pump(std::chrono::milliseconds(16));
        tester.pointerMove(finger, {x, 600});
    }
    tester.pump(std::chrono::milliseconds(16));
    ASSERT_EQ(AppRouter::heroController()->flying(), std::vector<std::string>{"face"});
    // The flying copy is the home page's, and it is as far along as the page under the finger.
    double t = route->animation()->value();
    EXPECT_GT(t, 0.2);
    EXPECT_LT(t, 0.5);
    // At t = 1 this is the setting page's place and at 0 the home page's. With t = 0.3 the left
    // edge is 200 - 140 * 0.3 = 158, the top 190, the right 260 and the bottom 262, so the width
    // is 102.
    ui::Rect expected{home.left + (setting.left - home.left) * t, home.top + (setting.top - home.top) * t,
                      home.right + (setting.right - home.right) * t,
                      home.bottom + (setting.bottom - home.bottom) * t};
    ui::Rect shuttle;
    // The text "home" can be in the tree twice. The page's own copy sits directly under its Hero,
    // so the one with another parent is the flying copy; its box is mapped to screen coordinates
    // to compare with the expected one.
    for (ui::Element* e : tester.findAll(ui::find::text("home")))
        if (e->parent() && !e->parent()->widget().is<ui::Hero>())
            shuttle = e->renderObject()->globalTransform().mapRect(
                ui::Rect::fromOriginSize({}, e->renderObject()->size()));
    EXPECT_NEAR(shuttle.left, expected.left, 1);
    EXPECT_NEAR(shuttle.top, expected.top, 1);
    EXPECT_NEAR(shuttle.width(), expected.width(), 1);

    // Holding still for half a second before letting go leaves no fresh movement, so the position
    // of the page decides how the swipe ends.
    tester.pump(std::chrono::milliseconds(500));
    tester.pointerUp(finger);
    tester.pumpAndSettle();
    EXPECT_EQ(navigator->history().size(), 1u) << "let go short of half way, the page goes";
    EXPECT_TRUE(AppRouter::heroController()->flying().empty());
    EXPECT_TRUE(tester.exists(ui::find::text("home")));
}

TEST(AppFonts, EveryFamilyTheInterfaceNamesResolves) {
    // The failure message names the family, so one run shows every family that does not resolve.
    for (const auto& family : appFontFamilies())
        EXPECT_FALSE(ui::resolvedFontFamily(family).empty()) << family;
}

} // namespace
} // namespace pelmora::screens
