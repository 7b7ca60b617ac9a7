// The web view against a real HTTP server on loopback: what it draws, the links it follows, how it
// scrolls and what it shows when a page does not come.
#include "platform/host/web_view.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "platform/base/clock.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/screen.h"
#include "platform/net/web_request.h"
#include "support/local_http_server.h"

namespace pelmora::host {
namespace {

using engine::Screen;

// Channels from 0 to 255, without the alpha.
struct Pixel {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// A PNG of one colour.
std::string solidPng(int width, int height, double red, double green, double blue) {
    // The channels come in as 0 to 1, so 0.8 ends up as 204 in the file.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, red, green, blue);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    std::string png;
    // Cairo hands over the file in pieces through a C callback. Such a callback cannot capture, so
    // the string travels as the closure pointer and each piece is appended to it.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(surface);
    return png;
}

// Puts a visible view on a screen of 720 by 1280 and gives the tests page loading, pointer input
// and pixel checks. Three measures meet here: findText, pixel and the pointer helpers use screen
// pixels from the view's upper left, scrollOffset and scrollRange use page pixels, and the
// engine's input counts from the screen's lower left. The frame loop's animations follow the
// manual clock, while replies from the server arrive in real time.
class WebViewTest : public ::testing::Test {
protected:
    // Screen pixels are two page pixels; the view sits below a bar 44 high.
    WebViewTest() {
        Screen::setSize(720, 1280, 320);
        holder = engine::GameObject::create("Holder");
        view = holder->addComponent<WebView>();
        // The bar's 44 page pixels are 88 on the screen, and 88 + 1192 = 1280 takes the view down
        // to the lower edge.
        view->setFrame({0, 88, 720, 1192});
        // Keeps the test of the stalled page short. It must stay well below both the three seconds
        // that page holds out and the 20 seconds until() waits.
        view->stallLimit = std::chrono::seconds(1);
        view->show();
    }
    ~WebViewTest() override { engine::frame_loop::reset(); }

    // Runs frames and the main queue until the condition holds (replies come on real time).
    bool until(const std::function<bool()>& condition) {
        // Each check of the condition runs a frame first, so the condition sees the state after
        // that frame. The result is false when the time runs out.
        return net::detail::pumpUntil(
            [&] {
                engine::frame_loop::frame();
                return condition();
            },
            std::chrono::seconds(20));
    }
    // True means that loading has ended, not that the page came: an error page counts as well, so
    // callers check failed() themselves.
    bool open(const std::string& url) {
        view->load(url);
        return until([&] { return !view->loading(); });
    }

    // The bytes of a pixel lie as blue, green, red, alpha, and rows follow each other without
    // padding. Pixel (1, 0) therefore starts at byte 4 and has its red at byte 6. Fractions are
    // cut off, and at() throws for a place past the end of the picture.
    static Pixel pixel(const WebViewPicture& picture, double x, double y) {
        const auto at = (static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)) * 4;
        return {picture.pixels.at(at + 2), picture.pixels.at(at + 1), picture.pixels.at(at)};
    }
    // Asks the view for its picture on each call, so loops over many pixels fetch it once and use
    // the static version.
    Pixel pixel(double x, double y) const { return pixel(view->picture(), x, y); }
    // The darkest pixel of a rectangle of the view, as a sum of its channels.
    int darkest(const WebViewFrame& rect) const {
        const auto picture = view->picture();
        // Starts at white, 765, which is also the answer for an empty rectangle. Black is 0.
        int darkest = 255 * 3;
        for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); ++y)
            for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width); ++x) {
                const Pixel p = pixel(picture, x, y);
                darkest = std::min(darkest, p.red + p.green + p.blue);
            }
        return darkest;
    }

    // A point of the view in the engine's screen coordinates (from the lower left).
    engine::Vector2 onScreen(double x, double y) const {
        // The view's y runs down and the engine's runs up. With the frame at 88, a point 100 down
        // the view lies at 1280 - (88 + 100) = 1092.
        return {static_cast<float>(view->frame().x + x),
                static_cast<float>(Screen::height() - (view->frame().y + y))};
    }
    // No frame runs between press and release, so the tests can check the effect of a tap right
    // after it.
    void tap(double x, double y) {
        engine::overlay_input::pointerDown(onScreen(x, y));
        engine::overlay_input::pointerUp(onScreen(x, y));
    }
    void tapText(const std::string& text) {
        const auto rect = view->findText(text);
        // The assertion leaves only this helper, so the calling test carries on after a text that
        // was not found.
        ASSERT_TRUE(rect) << text;
        tap(rect->x + rect->width / 2, rect->y + rect->height / 2);
    }
    void drag(double x, double y, double by) {
        engine::overlay_input::pointerDown(onScreen(x, y));
        // Ten equal moves, as a finger would make: a drag by -300 goes up 30 screen pixels at a
        // time and ends exactly where the release happens.
        for (int step = 1; step <= 10; ++step)
            engine::overlay_input::pointerMove(onScreen(x, y + by * step / 10));
        engine::overlay_input::pointerUp(onScreen(x, y + by));
    }
    void screenshot(const std::string& name) const {
        // Pictures are written only when this variable names a folder, so an ordinary run leaves
        // no files behind.
        const char* folder = std::getenv("PELMORA_SCREENSHOTS");
        if (!folder)
            return;
        // Cairo draws on these very bytes without copying them, so this local picture has to live
        // until the surface is destroyed.
        auto picture = view->picture();
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            picture.pixels.data(), CAIRO_FORMAT_ARGB32, picture.width, picture.height, picture.width * 4);
        cairo_surface_write_to_png(surface, (std::string(folder) + "/" + name + ".png").c_str());
        cairo_surface_destroy(surface);
    }

    ManualClock clock;
    testing::LocalHttpServer server;
    engine::Ref<engine::GameObject> holder;
    engine::Ref<WebView> view;
};

// The checks right after open() rely on the style sheet being applied by the time loading ends.
// The picture may come later, so it is waited for separately.
TEST_F(WebViewTest, DrawsThePageWithItsStyleSheetAndPicture) {
    int styleRequests = 0;
    server->Get("/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"(<!DOCTYPE html><html><head><title>条款</title>
            <link rel="stylesheet" href="style/page.css"></head>
            <body><h1 class="title">Terms 用户协议</h1>
            <p>First paragraph of the page, long enough to wrap onto a second line of the view.</p>
            <img src="/green.png" width="100" height="50"></body></html>)",
                             "text/html; charset=utf-8");
    });
    server->Get("/style/page.css", [&](const httplib::Request&, httplib::Response& response) {
        ++styleRequests;
        response.set_content("body { margin: 20px; } .title { color: rgb(220, 0, 0); font-size: 30px; }",
                             "text/css");
    });
    const std::string png = solidPng(10, 5, 0, 0.8, 0);
    server->Get("/green.png", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(png, "image/png");
    });
    const std::string root = server.start();

    ASSERT_TRUE(open(root + "/page"));
    EXPECT_FALSE(view->failed()) << view->failure();
    EXPECT_EQ(view->title(), "条款");
    EXPECT_EQ(styleRequests, 1);

    // The heading is red, starts at the body's margin (20 page pixels, 40 of the screen) and holds
    // both scripts.
    const auto heading = view->findText("Terms 用户协议");
    ASSERT_TRUE(heading);
    EXPECT_NEAR(heading->x, 40, 2);
    EXPECT_GT(heading->height, 50) << "30 page pixels, and more with the line";
    // The edges of letters blend into the white page, so one clearly red pixel anywhere in the
    // heading is enough.
    bool red = false;
    const auto shown = view->picture();
    for (int y = static_cast<int>(heading->y); y < heading->y + heading->height && !red; ++y)
        for (int x = static_cast<int>(heading->x); x < heading->x + heading->width && !red; ++x) {
            const Pixel p = pixel(shown, x, y);
            red = p.red > 150 && p.green < 80 && p.blue < 80;
        }
    EXPECT_TRUE(red);
    const auto paragraph = view->findText("First");
    ASSERT_TRUE(paragraph);
    EXPECT_GT(paragraph->y, heading->y + heading->height);
    EXPECT_LT(darkest(*paragraph), 200) << "black text";

    // The picture comes after the page and is drawn at the size the page gives it.
    ASSERT_TRUE(until([&] {
        // The text is looked up anew on each pass, because the layout may still change while the
        // picture is on its way.
        const auto below = view->findText("view.");
        return below && pixel(60, below->y + below->height + 50).green > 150;
    }));
    const auto lastLine = view->findText("view.");
    // At 100 by 50 page pixels the picture covers 200 by 100 on the screen, from x = 40 to 240. So
    // 230 is inside and 260 beside it. At the file's own 10 by 5 it would end at 60, and the first
    // of these checks would fail.
    const Pixel inside = pixel(40 + 190, lastLine->y + lastLine->height + 60);
    EXPECT_GT(inside.green, 150);
    EXPECT_LT(inside.red, 60);
    EXPECT_GT(pixel(40 + 220, lastLine->y + lastLine->height + 60).red, 200) << "white beside the picture";
    screenshot("web_view_page");
}

TEST_F(WebViewTest, FollowsTappedWebLinksOnly) {
    int secondRequests = 0;
    server->Get("/", [](const httplib::Request&, httplib::Response& response) {
        // The literal needs its own delimiter, because the script link contains a closing
        // parenthesis followed by a quote, which would end a plain raw string.
        response.set_content(R"html(<html><body style="font-size: 24px">
            <p><a href="second?from=first">Next page</a></p>
            <p><a href="mailto:someone@example.com">Mail</a></p>
            <p><a href="javascript:alert(1)">Script</a></p>
            <p><a href="file:///etc/passwd">File</a></p>
            <p><a href="#end">Jump</a></p>
            <div style="height: 3000px"></div><h2 id="end">The end</h2><div style="height: 3000px"></div>
            </body></html>)html",
                             "text/html");
    });
    server->Get("/second", [&](const httplib::Request& request, httplib::Response& response) {
        ++secondRequests;
        response.set_content(
            "<html><body><h1>Second " + request.get_param_value("from") + "</h1></body></html>", "text/html");
    });
    const std::string root = server.start();
    ASSERT_TRUE(open(root + "/"));

    // Links with other schemes are ignored: the address stays and no load begins, not even one
    // that ends in an error page.
    for (const char* other : {"Mail", "Script", "File"}) {
        tapText(other);
        EXPECT_FALSE(view->loading()) << other;
        EXPECT_EQ(view->url(), root + "/") << other;
    }
    tapText("Jump");
    EXPECT_FALSE(view->loading());
    // The block of 3000 page pixels above the target has to be passed, and the one below it leaves
    // enough page for the target to reach the top of the view.
    EXPECT_GT(view->scrollOffset(), 3000) << "a link within the page scrolls to its target";
    ASSERT_TRUE(view->findText("The end"));
    EXPECT_LT(view->findText("The end")->y, 100);

    // Loads the page afresh, so that the first link is back in view after the jump.
    view->load(root + "/");
    ASSERT_TRUE(until([&] { return !view->loading(); }));
    tap(5, 5);
    EXPECT_FALSE(view->loading()) << "beside the link";
    tapText("Next");
    // Loading is already under way when the tap returns, before any frame has run.
    EXPECT_TRUE(view->loading());
    ASSERT_TRUE(until([&] { return !view->loading(); }));
    // The relative link is resolved against the page's address and keeps its query, which the
    // server reads back into the heading.
    EXPECT_EQ(view->url(), root + "/second?from=first");
    EXPECT_EQ(secondRequests, 1);
    EXPECT_TRUE(view->findText("Second first"));
    EXPECT_EQ(view->scrollOffset(), 0);
}

TEST_F(WebViewTest, DragAndWheelScrollTheContentWithinThePage) {
    server->Get("/long", [](const httplib::Request&, httplib::Response& response) {
        std::string html = "<html><body>";
        for (int line = 1; line <= 80; ++line)
            html += "<p>Line " + std::to_string(line) + "</p>";
        response.set_content(html + "</body></html>", "text/html");
    });
    const std::string root = server.start();
    ASSERT_TRUE(open(root + "/long"));
    const auto first = view->findText("Line 1");
    ASSERT_TRUE(first);
    // Leaves room for the drags below, so that the limits of the page do not cut them short.
    ASSERT_GT(view->scrollRange(), 1000);

    // A finger moving up by 300 screen pixels moves the page up by as much.
    drag(300, 900, -300);
    // 300 screen pixels are 150 page pixels. The full distance counts, with nothing lost at the
    // start of the drag.
    EXPECT_DOUBLE_EQ(view->scrollOffset(), 150);
    const auto moved = view->findText("Line 10");
    ASSERT_TRUE(moved);
    drag(300, 300, 300);
    EXPECT_DOUBLE_EQ(view->scrollOffset(), 0);
    EXPECT_NEAR(view->findText("Line 1")->y, first->y, 1);
    EXPECT_NEAR(view->findText("Line 10")->y, moved->y + 300, 1);

    // The wheel counts in screen pixels too, so 200 scrolls by 100. A true result says that the
    // view took the event.
    EXPECT_TRUE(engine::overlay_input::scroll(onScreen(300, 300), {0, 200}));
    EXPECT_DOUBLE_EQ(view->scrollOffset(), 100);
    // From 100 this would lead to 100 - 500 = -400, which is held at 0.
    engine::overlay_input::scroll(onScreen(300, 300), {0, -1000});
    EXPECT_DOUBLE_EQ(view->scrollOffset(), 0) << "not above the top";
    engine::overlay_input::scroll(onScreen(300, 300), {0, 100000});
    EXPECT_DOUBLE_EQ(view->scrollOffset(), view->scrollRange()) << "nor below the end";
    EXPECT_TRUE(view->findText("Line 80"));
    EXPECT_FALSE(view->findText("Line 1 "));
    // 50 above the view is 38 below the top of the screen, within the bar's 88, so the event is
    // left to others.
    EXPECT_FALSE(engine::overlay_input::scroll(onScreen(300, -50), {0, 10})) << "above the frame: the bar";
}

TEST_F(WebViewTest, APageThatDoesNotComeShowsTheErrorPage) {
    server->Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("gone", "text/plain");
    });
    server->Get("/slow", [](const httplib::Request&, httplib::Response& response) {
        // The provider is called after this handler has returned, so it shares ownership of the
        // counter instead of pointing at a local.
        auto waited = std::make_shared<int>(0);
        response.set_chunked_content_provider("text/html",
                                              [waited](std::size_t offset, httplib::DataSink& sink) {
                                                  if (offset == 0) {
                                                      sink.write("<html>", 6);
                                                      return true;
                                                  }
                                                  // Says nothing more for three seconds, long after the view
                                                  // has given up.
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                                  // Thirty waits of 100 ms make the three seconds. The
                                                  // stream ends sooner when the view has closed its
                                                  // side.
                                                  return ++*waited < 30 && sink.is_writable();
                                              });
    });
    server->Get("/huge", [](const httplib::Request&, httplib::Response& response) {
        // 3 << 20 is 3,145,728 letters, more than the view accepts for a page.
        response.set_content("<html><body>" + std::string(3 << 20, 'a') + "</body></html>", "text/html");
    });
    server->Get("/picture", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(solidPng(4, 4, 1, 0, 0), "image/png");
    });
    const std::string root = server.start();
    // A server started and stopped again yields an address where nothing listens any more. It
    // starts while the other one is running, so the two have different ports.
    testing::LocalHttpServer closed;
    const std::string refused = closed.start();
    closed.stop();

    const struct {
        std::string url;
        std::string reason;
    } cases[] = {
        {root + "/missing", "服务器返回了错误（404）。"},
        {refused + "/", "无法连接到服务器，请检查网络后重试。"},
        {root + "/slow", "连接超时，请稍后重试。"},
        {root + "/huge", "页面过大，无法显示。"},
        {root + "/picture", "无法显示此类内容。"},
        {"ftp://127.0.0.1/file", "此地址无法在应用内打开。"},
        {"javascript:alert(1)", "此地址无法在应用内打开。"},
        {"", "此地址无法在应用内打开。"},
    };
    // All cases run in the same view, so each load also has to replace the error page of the one
    // before.
    for (const auto& each : cases) {
        ASSERT_TRUE(open(each.url)) << each.url;
        EXPECT_TRUE(view->failed()) << each.url;
        EXPECT_EQ(view->failure(), each.reason) << each.url;
        // The view keeps the address that was asked for, even one it refuses to open or an empty
        // one.
        EXPECT_EQ(view->url(), each.url);
        const auto heading = view->findText("网页无法打开");
        ASSERT_TRUE(heading) << each.url;
        EXPECT_LT(darkest(*heading), 200);
        EXPECT_TRUE(view->findText(each.reason));
        // Compares addresses, which works because the loop goes by reference. Only the first case
        // is saved.
        if (&each == &cases[0])
            screenshot("web_view_error");
    }
}

TEST_F(WebViewTest, BrokenAndOddPagesShowWhatTheyCan) {
    server->Get("/broken", [](const httplib::Request&, httplib::Response& response) {
        // Unclosed and wrongly nested tags, bytes that are not UTF-8, pictures that cannot be
        // decoded, a style sheet the server does not have and broken CSS, all in one page. None of
        // it may keep the load from ending or the words from being shown.
        response.set_content(
            "<html><body><div><p>Unclosed <b>bold <i>both</div><table><tr><td>Cell"
            "<p>Bad \xff\xfe bytes</p><img src=\"broken.png\"><img src=\"data:x\">"
            "<link rel=stylesheet href=\"missing.css\"><style>p { color: }} {{</style>",
            "text/html");
    });
    server->Get("/broken.png", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("not a picture", "image/png");
    });
    server->Get("/deep", [](const httplib::Request&, httplib::Response& response) {
        std::string html;
        // Makes 4000 elements nested in each other, none of them closed, with the only text at the
        // very bottom.
        for (int depth = 0; depth < 2000; ++depth)
            html += "<div><span>";
        response.set_content(html + "Deep", "text/html");
    });
    server->Get("/plain", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("Just <text>, not HTML", "text/plain");
    });
    const std::string root = server.start();

    ASSERT_TRUE(open(root + "/broken"));
    EXPECT_FALSE(view->failed());
    EXPECT_TRUE(view->findText("Unclosed"));
    EXPECT_TRUE(view->findText("Cell"));
    EXPECT_TRUE(view->findText("bytes"));
    ASSERT_TRUE(open(root + "/deep"));
    EXPECT_TRUE(view->findText("Deep"));
    ASSERT_TRUE(open(root + "/plain"));
    // The brackets are found as text, whereas HTML would have taken them for a tag and dropped
    // them.
    EXPECT_TRUE(view->findText("<text>,"));
}

TEST_F(WebViewTest, ShowsAndHidesOverTheInterfaceWithOrWithoutMovement) {
    const auto canvas = [&] { return static_cast<bool>(engine::overlay_input::hit(onScreen(100, 100))); };
    EXPECT_TRUE(view->visible());
    EXPECT_TRUE(canvas()) << "shown at once without fade or edge";
    view->hide();
    // A second hide on a hidden view changes nothing.
    view->hide();
    EXPECT_FALSE(view->visible());
    EXPECT_FALSE(canvas());

    // Sliding in from the left over 0.4 s: off the screen at first, in its frame at the end.
    view->show(false, WebViewEdge::Left, 0.4);
    // Time moves only through the manual clock, so each step advances it and then runs a frame.
    // Two steps are 0.2 of the 0.4 seconds.
    for (int step = 0; step < 2; ++step) {
        clock.advance(std::chrono::milliseconds(100));
        engine::frame_loop::frame();
    }
    EXPECT_TRUE(view->visible());
    EXPECT_FALSE(engine::overlay_input::hit(onScreen(700, 100))) << "at most half way in";
    // Brings the total to 0.8 seconds, well past the end of the movement.
    for (int step = 0; step < 6; ++step) {
        clock.advance(std::chrono::milliseconds(100));
        engine::frame_loop::frame();
    }
    // Coming from the left, the view reaches the right side of the screen last, so a hit at 700
    // shows that it has arrived.
    const auto image = engine::overlay_input::hit(onScreen(700, 100));
    ASSERT_TRUE(image);
    // Positions count from the lower left, and the frame ends at the lower edge of the screen:
    // 1280 - (88 + 1192) = 0.
    EXPECT_EQ(image->transform().position().x, 0);
    EXPECT_EQ(image->transform().position().y, 0);
    EXPECT_EQ(image->size.x, 720);
    EXPECT_EQ(image->size.y, 1192);

    // The view's layer goes with it, and the reply to a load it started finds nothing to do.
    bool answered = false;
    server->Get("/", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content("<p>late</p>", "text/html");
        answered = true;
    });
    const std::string root = server.start();
    view->load(root + "/");
    // Worked out beforehand, because onScreen reads the view's frame and the view is about to go.
    const auto inside = onScreen(100, 100);
    engine::destroy(*view);
    // The frame lets the destruction take effect, after which the reference to the view tests
    // false.
    engine::frame_loop::frame();
    EXPECT_FALSE(view);
    EXPECT_FALSE(engine::overlay_input::hit(inside));
    // A second request to the same address gives the first load's reply time to come in while
    // there is no view to receive it.
    auto after = net::send({.url = root + "/"});
    EXPECT_TRUE(net::waitFor(after));
    EXPECT_TRUE(answered);
}

} // namespace
} // namespace pelmora::host
