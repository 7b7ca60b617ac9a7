// The in-app web page over the app's router, with the real web view loading the local server's
// user agreement.
#include "screens/web/web_view_screen.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/store/store_fixture.h"
#include "core/store/store_provider.h"
#include "core/util/config.h"
#include "core/util/open_url_util.h"
#include "platform/base/device_profile.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/screen.h"
#include "platform/net/web_request.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_tester.h"
#include "running_server.h"
#include "screens/app/app_navigation.h"
#include "screens/app/app_panel.h"
#include "screens/app/app_router.h"
#include "screens/setting/recording_page_scene.h"
#include "screens/setting/secondary_page_scene.h"
#include "widgets/basic/custom_progress.h"
#include "widgets/web/web_view_manager.h"

namespace pelmora::screens {
namespace {

using widgets::WebViewManager;

using RecordingScene = RecordingPageScene;

// Each test gets its own local server, store and panel. Pages are opened and closed by actions
// sent to the store, the router shows a real WebViewScreen for them, and the web view appears as a
// component on `panel`, where the tests look for it.
class WebViewScreenTest : public core::StoreTest {
protected:
    WebViewScreenTest() {
        ui::setResourceFolder(PELMORA_RESOURCES);
        // Both roots point at the local server, so Config::TermsOfService() gives an address below
        // server.root() and the page is loaded from there.
        core::Config::UseSettings({.apiRoot = server.root(),
                                   .webRoot = server.root(),
                                   .privateKey = "K0123456789abcdefghijklmnopqrstu",
                                   .deviceCode = "D0123456789ABCDEFGHIJKLMNOPQRSTU"});
        // Only a WebViewPage becomes the screen under test, with its options passed on unchanged.
        // A page of another kind is a plain text.
        services.navigation = std::make_shared<AppNavigation>([](const core::Page& page) -> ui::Widget {
            if (const auto* web = std::get_if<core::WebViewPage>(&page))
                return WebViewScreen{.url = web->url,
                                     .landscape = web->landscape,
                                     .fullScreen = web->fullScreen,
                                     .showOpenInBrowser = web->showOpenInBrowser};
            return ui::Text{.data = "other page"};
        });
        core::StoreProvider::reset();
        core::StoreProvider::configure(services);
        // From here on the recorder notes the calls that pages make as they open and close. The
        // destructor takes it out again, since it belongs to this one test.
        useSecondaryPageScene(pageScene);
        panel = engine::GameObject::create("Panel");
        // The manager is a single instance shared by the tests, so each test has to hand it its
        // own panel. Without this, view() would look at a panel the manager does not use.
        WebViewManager::instance().initWebView(panel);
    }
    ~WebViewScreenTest() override {
        useSecondaryPageScene(nullptr);
        core::StoreProvider::reset();
        engine::frame_loop::reset();
    }
    void dispatch(const core::Action& action) { core::StoreProvider::store().dispatch(action); }

    void start(ui::WidgetTester& tester) {
        auto routes = std::make_shared<AppRoutes>();
        routes->routes["/"] = [](ui::BuildContext&) -> ui::Widget { return ui::Text{.data = "main"}; };
        routes->routes["/setting"] = [](ui::BuildContext&) -> ui::Widget {
            return ui::Text{.data = "settings"};
        };
        tester.pumpWidget(makeAppRoot({.routes = routes}));
        settle(tester);
    }
    // Lets the routes finish moving and the engine destroy what was asked.
    static void settle(ui::WidgetTester& tester) {
        tester.pumpAndSettle();
        // Comes after the routes have settled, because a page that has left asks for its web view
        // to be destroyed and the engine carries that out in a frame. Without it a closed page's
        // view() could still be found.
        engine::frame_loop::frame();
    }
    void openAgreement(ui::WidgetTester& tester) {
        // Takes the way in that OpenUrl offers, which asks for neither landscape nor any other
        // option. Tests that need options dispatch the push action themselves.
        core::OpenUrlUtil::OpenUrl(core::Config::TermsOfService(), core::StoreProvider::store().dispatcher());
        settle(tester);
    }
    // Looks the component up anew on each call and gives null when the panel has none. The panel
    // owns it, so don't keep the pointer across a settle that may close the page.
    host::WebView* view() const { return panel->getComponent<host::WebView>().get(); }
    // Waits at most 20 seconds for a web view that exists and has stopped loading. Having stopped
    // is not the same as having succeeded, which is why the agreement test also checks failed().
    bool loaded() {
        return net::detail::pumpUntil([this] { return view() && !view()->loading(); },
                                      std::chrono::seconds(20));
    }

    // The interface with the web view over it, as the phone shows them.
    void screenshot(ui::WidgetTester& tester, const std::string& name) {
        // Without this variable no picture is written and the tests run just the same.
        const char* folder = std::getenv("PELMORA_SCREENSHOTS");
        if (!folder)
            return;
        auto& window = tester.window();
        // Works on a copy, since the web view is painted into these pixels. The size comes from
        // the stride, as a row may be longer than its visible pixels.
        std::vector<std::uint8_t> pixels(
            window.pixels(),
            window.pixels() + static_cast<std::size_t>(window.stride()) * window.pixelHeight());
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            pixels.data(), CAIRO_FORMAT_ARGB32, window.pixelWidth(), window.pixelHeight(), window.stride());
        cairo_t* cairo = cairo_create(surface);
        if (view() && view()->visible()) {
            auto picture = view()->picture();
            // Cairo uses the picture's memory without copying it, so `picture` has to live until
            // this surface is destroyed. Its rows are packed, four bytes to a pixel.
            cairo_surface_t* web = cairo_image_surface_create_for_data(
                picture.pixels.data(), CAIRO_FORMAT_ARGB32, picture.width, picture.height, picture.width * 4);
            cairo_set_source_surface(cairo, web, view()->frame().x, view()->frame().y);
            cairo_paint(cairo);
            cairo_surface_destroy(web);
        }
        cairo_destroy(cairo);
        cairo_surface_write_to_png(surface, (std::string(folder) + "/" + name + ".png").c_str());
        cairo_surface_destroy(surface);
    }

    // Declared first, so that its address is ready for the constructor's body and it is destroyed
    // after the panel member.
    testing::RunningServer server;
    std::shared_ptr<RecordingScene> pageScene = std::make_shared<RecordingScene>();
    engine::Ref<engine::GameObject> panel;
};

TEST_F(WebViewScreenTest, TheWebViewCoversTheScreenBelowTheBar) {
    // The frame is in device pixels below a bar of 44 logical ones. At ratio 3 the bar takes 44 *
    // 3 = 132 and leaves 2340 - 132 = 2208. At 2.625 it takes 115.5, and the remaining 2224.5 is
    // expected as 2224.
    const struct {
        double ratio;
        double y;
        double height;
    } cases[] = {{3, 132, 2208}, {2.625, 115.5, 2224}, {1, 44, 800}};
    for (const auto& each : cases) {
        const double width = each.ratio == 1 ? 390 : 1080, height = each.ratio == 1 ? 844 : 2340;
        // The tester wants a logical size, so the device pixels are divided by the ratio: 1080 / 3
        // = 360 wide.
        ui::WidgetTester tester(
            {.size = {width / each.ratio, height / each.ratio}, .pixelRatio = each.ratio});
        start(tester);
        openAgreement(tester);
        ASSERT_TRUE(view()) << each.ratio;
        EXPECT_EQ(view()->frame(), (host::WebViewFrame{0, each.y, width, each.height})) << each.ratio;
        EXPECT_TRUE(view()->visible());
        // The panel and the store are shared by the three cases, so the page is closed before the
        // next one opens its own.
        dispatch(core::MainNavigatorPopAction{});
        settle(tester);
    }
}

TEST_F(WebViewScreenTest, TheUserAgreementOpensInTheWebViewAndTheBackArrowClosesIt) {
    // The engine's screen is given the same 780 x 1688 device pixels as the tester's 390 x 844 at
    // ratio 2, because the drag below is computed from the engine's height.
    engine::Screen::setSize(390 * 2, 844 * 2, 320);
    // Set beforehand so that the last check can tell whether closing the page changed it.
    engine::Screen::setFullScreen(true);
    ui::WidgetTester tester({.size = {390, 844}, .pixelRatio = 2});
    start(tester);
    openAgreement(tester);
    EXPECT_EQ(pageScene->calls, (std::vector<std::string>{"blur", "hidePreview", "portrait"}));
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->url(), server.root() + "/useragreement/");
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(view()->failed()) << view()->failure();
    const auto title = view()->findText("Zuvio 用户协议");
    ASSERT_TRUE(title);
    EXPECT_LT(title->y, 100) << "at the top of the view";
    EXPECT_TRUE(view()->findText("一、服务内容"));
    EXPECT_GT(view()->scrollRange(), 0) << "longer than the screen";
    // Five seconds pass without the line moving, as opening a page does not start its progress.
    // The last test starts it by hand.
    tester.pump(std::chrono::seconds(5));
    EXPECT_EQ(tester.findOne(ui::find::type<widgets::CustomProgress>())
                  .widget()
                  .as<widgets::CustomProgress>()
                  ->value,
              0.0)
        << "the progress line stays at its start";
    screenshot(tester, "web_page_agreement");

    // Scrolled by a drag of the finger, through the same overlay input as the phone's.
    const float x = 300, y = static_cast<float>(engine::Screen::height() - 1200);
    // The drag starts at 1688 - 1200 = 488 and ends at 1288, in device pixels.
    engine::overlay_input::pointerDown({x, y});
    for (int step = 1; step <= 10; ++step)
        engine::overlay_input::pointerMove({x, y + 80.0f * step});
    engine::overlay_input::pointerUp({x, y + 800});
    // A drag of 800 device pixels at ratio 2 scrolls by 400, or to the end of the page if that
    // comes sooner.
    EXPECT_DOUBLE_EQ(view()->scrollOffset(), std::min(400.0, view()->scrollRange()));
    screenshot(tester, "web_page_agreement_scrolled");

    // Forgets the calls made while opening, so that the list below holds those of closing alone.
    pageScene->calls.clear();
    tester.tap(ui::find::icon(ui::IconData::code(0xE5E0)));
    // One pump only: the closing text is shown while the page leaves, and settling here would go
    // past it.
    tester.pump();
    EXPECT_TRUE(tester.exists(ui::find::text("正在关闭...")));
    settle(tester);
    EXPECT_FALSE(view()) << "destroyed";
    EXPECT_FALSE(tester.exists(ui::find::type<WebViewScreen>()));
    EXPECT_TRUE(tester.exists(ui::find::text("main")));
    EXPECT_EQ(pageScene->calls, (std::vector<std::string>{"unblur", "showPreview", "autoRotate"}))
        << "opened as OpenUrl opens it: no turn to portrait";
    EXPECT_TRUE(engine::Screen::fullScreen()) << "nor a change of full-screen mode";
}

TEST_F(WebViewScreenTest, APageAboveHidesTheWebViewAndAPopClosesIt) {
    ui::WidgetTester tester({.size = {390, 844}});
    start(tester);
    openAgreement(tester);
    ASSERT_TRUE(view());
    // The web view lies over the interface rather than in the widget tree, so a route pushed above
    // the page does not cover it by itself. It has to be hidden, and shown again when that route
    // is popped.
    dispatch(core::MainNavigatorPushToAction{.routeName = "/setting"});
    settle(tester);
    EXPECT_FALSE(view()->visible());
    dispatch(core::MainNavigatorPopAction{});
    settle(tester);
    EXPECT_TRUE(view()->visible());

    // The back button's policy pops the app navigator.
    dispatch(core::MainNavigatorPopAction{});
    settle(tester);
    EXPECT_FALSE(view());
    EXPECT_TRUE(tester.exists(ui::find::text("main")));

    // The next page gets a web view of its own, and loads its address again.
    openAgreement(tester);
    ASSERT_TRUE(view());
    EXPECT_TRUE(view()->visible());
    EXPECT_EQ(view()->url(), core::Config::TermsOfService());
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(view()->findText("Zuvio 用户协议"));
}

TEST_F(WebViewScreenTest, APageOpenedWhileTheLastOneLeavesKeepsItsWebView) {
    ui::WidgetTester tester({.size = {390, 844}});
    start(tester);
    openAgreement(tester);
    dispatch(core::MainNavigatorPopAction{});
    // Short of the full transition: the first page is still leaving when the second one is pushed.
    tester.pump(std::chrono::milliseconds(50));
    engine::frame_loop::frame();
    dispatch(core::MainNavigatorPushToWebViewAction{.url = core::Config::PrivacyPolicy()});
    // The first page is disposed of during this settle, after the second has opened. Both go
    // through the one manager, so a disposal that destroyed whatever web view is there would take
    // the new page's.
    settle(tester);
    ASSERT_TRUE(view()) << "the leaving page's disposal spared it";
    EXPECT_TRUE(view()->visible());
    EXPECT_EQ(view()->url(), core::Config::PrivacyPolicy());
}

TEST_F(WebViewScreenTest, ALandscapePageTurnsThePhoneUprightAndLeavesFullScreenAsItCloses) {
    engine::Screen::setFullScreen(true);
    ui::WidgetTester tester({.size = {844, 390}});
    start(tester);
    // Dispatched directly because OpenUrl leaves `landscape` unset.
    dispatch(
        core::MainNavigatorPushToWebViewAction{.url = core::Config::TermsOfService(), .landscape = true});
    settle(tester);
    ASSERT_TRUE(loaded());
    // The screen is 390 high here, and the bar leaves 390 - 44 = 346.
    EXPECT_EQ(view()->frame(), (host::WebViewFrame{0, 44, 844, 346}));
    screenshot(tester, "web_page_agreement_landscape");
    pageScene->calls.clear();
    dispatch(core::MainNavigatorPopAction{});
    settle(tester);
    // The turn to portrait comes before the three calls that closing any page makes.
    EXPECT_EQ(pageScene->calls,
              (std::vector<std::string>{"portrait", "unblur", "showPreview", "autoRotate"}));
    EXPECT_FALSE(engine::Screen::fullScreen());
}

TEST_F(WebViewScreenTest, InTheEditorThePageLeavesTheWebViewAlone) {
    // Has to be in place before the page opens, since the page acts on the platform it finds.
    ScopedDeviceProfile editor({.platform = Platform::Editor});
    ui::WidgetTester tester({.size = {390, 844}});
    start(tester);
    openAgreement(tester);
    EXPECT_TRUE(tester.exists(ui::find::type<WebViewScreen>()));
    EXPECT_FALSE(view());
    tester.tap(ui::find::icon(ui::IconData::code(0xE5E0)));
    settle(tester);
    EXPECT_TRUE(tester.exists(ui::find::text("main")));
    // The list was not cleared, so it holds opening and closing together: the calls are those of
    // the phone, although no web view is made.
    EXPECT_EQ(pageScene->calls, (std::vector<std::string>{"blur", "hidePreview", "portrait", "unblur",
                                                          "showPreview", "autoRotate"}));
}

TEST_F(WebViewScreenTest, TheProgressMethodsCreepTowardTheEndAndRemoveTheLine) {
    ui::WidgetTester tester({.size = {390, 844}});
    start(tester);
    openAgreement(tester);
    // The test reaches into the page's state because these methods have to be called by hand.
    auto& state = tester.state<WebViewScreen::State>(ui::find::type<WebViewScreen>());
    state.startProgress();
    tester.pump(std::chrono::seconds(3));
    for (int tick = 0; tick < 50; ++tick)
        tester.pump(std::chrono::milliseconds(60));
    // After six seconds in all, 3 at once and then 50 ticks of 60 ms, the line stands near 0.9,
    // still short of the end.
    EXPECT_NEAR(state.progress(), 0.9, 0.031);
    EXPECT_TRUE(tester.exists(ui::find::type<widgets::CustomProgress>()));
    state.stopProgress();
    // The line leaves the tree when the page is rebuilt, so one pump is needed before looking for
    // it.
    tester.pump();
    EXPECT_EQ(state.progress(), 1);
    EXPECT_FALSE(tester.exists(ui::find::type<widgets::CustomProgress>()));
}

} // namespace
} // namespace pelmora::screens
