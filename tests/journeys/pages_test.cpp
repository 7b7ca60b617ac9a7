#include "journey.h"

#include "platform/engine/screen.h"
#include "platform/ui/icon.h"
#include "platform/ui/text.h"
#include "widgets/web/web_view_manager.h"

namespace pelmora::journeys {
namespace {

using ui::find::icon;
using ui::find::text;

bool upright() {
    return engine::Screen::orientation() == engine::ScreenOrientation::Portrait;
}

TEST_F(Journey, SettingsAboutTheBackButtonTheBackSwipeAndTurningThePhone) {
    start();
    ASSERT_TRUE(waitToShow(icon("account_circle")));

    // Settings, then about, and back with the back button.
    tap(icon("account_circle"));
    ASSERT_TRUE(waitToShow(text("设置")));
    tap(text("关于我们"));
    ASSERT_TRUE(waitToShow(text("服务条款")));
    screenshot("about");

    // Both web pages, drawn over the interface, and back to the about page.
    for (const auto& [link, title] :
         {std::pair{"服务条款", "Zuvio 用户协议"}, std::pair{"隐私政策", "Zuvio 隐私政策"}}) {
        tap(text(link));
        EXPECT_TRUE(waitFor(
            [&, title = title] {
                auto view = widgets::WebViewManager::instance().getWebView();
                return view && view->visible() && !view->loading() && view->findText(title);
            },
            10, std::string("the page ") + title));
        seconds(0.6);
        screenshot(link);
        back();
        EXPECT_TRUE(waitFor(
            [&] {
                auto view = widgets::WebViewManager::instance().getWebView();
                return (!view || !view->visible()) && shows(text("服务条款"));
            },
            5, "the about page again"));
    }
    back();
    EXPECT_TRUE(waitFor([&] { return !shows(text("服务条款")) && shows(text("设置")); }, 5,
                        "the about page closing"));

    // The back-swipe from the left edge closes the settings.
    seconds(1);
    drag({2, 420}, {300, 0});
    EXPECT_TRUE(waitFor([&] { return !shows(text("设置")); }, 5, "the settings closing under the swipe"));
    EXPECT_TRUE(shows(icon("account_circle")));

    // Turning the phone lays the main screen out on its side, and back again.
    turn();
    EXPECT_TRUE(waitFor([] { return !upright(); }, 5, "the screen turning"));
    const ui::Rect settings =
        ui::rectOf(*ui::findIn(app().shell().interface(), icon("account_circle")).front());
    EXPECT_LT(settings.left, 60) << "the bar stands at the left edge";
    screenshot("landscape");
    // The back button does nothing on its side.
    tap(icon("account_circle"));
    ASSERT_TRUE(waitToShow(text("设置")));
    EXPECT_TRUE(waitFor(upright, 5, "the settings holding the phone upright"));
    // The turn rebuilds the avatar behind its loading box; a back press would close the box first.
    EXPECT_TRUE(waitFor([&] { return avatarShown(); }, 30, "the avatar showing again"));
    frames(3);
    back();
    EXPECT_TRUE(waitFor([&] { return !shows(text("设置")); }, 5, "the settings closing"));
    turn();
    EXPECT_TRUE(waitFor(upright, 5, "the screen turning back"));
}

TEST_F(Journey, TheCountryCodeOfTheLoginPageAndItsBackButton) {
    start();
    ASSERT_TRUE(waitToShow(ui::find::picture("Images/btn_vexil")));
    tap(ui::find::picture("Images/btn_vexil"));
    tap(icon("list"));
    ASSERT_TRUE(waitToShow(text("+86")));
    tap(text("+86"));
    ASSERT_TRUE(waitToShow(text("选择区号")));
    ASSERT_TRUE(waitToShow(text("日本")));
    seconds(0.5);
    screenshot("country_codes");
    tap(text("日本"));
    EXPECT_TRUE(waitFor([&] { return !shows(text("选择区号")); }, 5, "the country codes closing"));
    EXPECT_TRUE(waitToShow(text("+81"))) << "the login page takes the code chosen";
    // The back button closes the whole login flow.
    back();
    EXPECT_TRUE(waitFor([&] { return !shows(text("+81")); }, 5, "the login page closing"));
    EXPECT_TRUE(shows(icon("list")));
}

} // namespace
} // namespace pelmora::journeys
