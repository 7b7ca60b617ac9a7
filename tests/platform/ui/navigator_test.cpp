/*
 * Drives the navigator, overlay entries and animation classes through a WidgetTester, whose pump
 * calls advance a frame clock so that motion can be checked partway. The navigation tests mount a
 * Navigator under a GlobalKey, take its NavigatorState from that key once it is mounted, and push
 * and pop on it directly. A push, pop or removal shows in the tree after later frames, so the
 * tests pump or settle before they look for page text. Pages are told apart by the title they
 * display.
 */
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/navigator.h"
#include "platform/ui/text.h"
#include "platform/ui/transitions.h"
#include "platform/ui/widget_tester.h"

namespace pelmora::ui {
namespace {

using namespace std::chrono_literals;

Widget page(std::string title) {
    return Container{.color = Color(0xFFFFFFFF), .child = Center{.child = Text{.data = std::move(title)}}};
}

// A centred box over a dimmed page. The dismissible flag is fixed at construction, so one class
// serves both the dialog that must ignore outside taps and the one that must close on them.
class DialogRoute : public PopupRoute {
public:
    DialogRoute(std::string text, bool dismissible) : text_(std::move(text)), dismissible_(dismissible) {}
    // Alpha 0x80 is about half, so the page below shows through darkened.
    std::optional<Color> barrierColor() const override { return Color(0x80000000); }
    bool barrierDismissible() const override { return dismissible_; }
    Duration transitionDuration() const override { return 150ms; }
    Widget buildPage(BuildContext&, std::shared_ptr<Animation<double>>,
                     std::shared_ptr<Animation<double>>) override {
        // Center lets the box keep its 100 by 60 size instead of being stretched over the screen,
        // which leaves the corner at (10, 10) to the barrier.
        return Center{.child = SizedBox{.width = 100.0, .height = 60.0, .child = page(text_)}};
    }
    Widget buildTransitions(BuildContext&, std::shared_ptr<Animation<double>> animation,
                            std::shared_ptr<Animation<double>>, const Widget& child) override {
        return FadeTransition{.opacity = animation, .child = child};
    }

private:
    std::string text_;
    bool dismissible_;
};

struct Recorder : RouteObserver {
    std::vector<std::string> events;
    void didPush(Route& r, Route* previous) override {
        // Noted before the base class is told, and by name alone: pushing "/settings" adds "push
        // /settings".
        events.push_back("push " + r.settings.name);
        RouteObserver::didPush(r, previous);
    }
    void didPop(Route& r, Route* previous) override {
        events.push_back("pop " + r.settings.name);
        RouteObserver::didPop(r, previous);
    }
};

// Key and observer live beside the widget, so a test can still reach the navigator's state and the
// event list after the widget has been handed over.
struct App {
    GlobalKey<NavigatorState> key{"app"};
    std::shared_ptr<Recorder> observer = std::make_shared<Recorder>();
    Widget widget() const {
        return Navigator{.routes = {{"/", [](BuildContext&) { return page("home"); }},
                                    {"/settings", [](BuildContext&) { return page("settings"); }}},
                         .observers = {observer},
                         .key = key};
    }
};

TEST(Navigator, PushesAndPopsNamedRoutesWithTheirTransitionsAndResults) {
    WidgetTester tester;
    App app;
    tester.pumpWidget(app.widget());
    NavigatorState& nav = *app.key.currentState();
    EXPECT_FALSE(nav.canPop());
    EXPECT_TRUE(tester.exists(find::text("home")));

    std::any result;
    // The callback writes to result when the route completes, so result has to outlive the route.
    nav.pushNamed("/settings").then([&](const std::any& r) { result = r; });
    // This pump gives the transition its starting frame; the 150 ms of the next one count from
    // there.
    tester.pump();
    tester.pump(150ms);
    Rect midway = tester.rectOf(find::text("settings"));
    // The window is 360 wide and a settled title is centred on 180, so its left edge would lie
    // below 180. A left edge beyond the middle proves the page is still displaced.
    EXPECT_GT(midway.left, 180) << "sliding in from the right";
    tester.pumpAndSettle();
    EXPECT_NEAR(tester.rectOf(find::text("settings")).center().x, 180, 1);
    EXPECT_FALSE(tester.exists(find::text("home"))) << "an opaque page hides the one below once in";
    EXPECT_TRUE(nav.canPop());

    // Passed as std::string because std::any keeps the exact type: a bare literal would be stored
    // as a char pointer and the any_cast below would throw.
    EXPECT_TRUE(nav.pop(std::string("saved")));
    tester.pumpAndSettle();
    EXPECT_EQ(std::any_cast<std::string>(result), "saved");
    EXPECT_TRUE(tester.exists(find::text("home")));
    EXPECT_FALSE(tester.exists(find::text("settings")));
    EXPECT_FALSE(nav.pop()) << "the first route stays";
    // There is no "push /" in the list: the observer is not told of the initial route. The refused
    // pop leaves no event either.
    EXPECT_EQ(app.observer->events, (std::vector<std::string>{"push /settings", "pop /settings"}));

    log::Capture logged;
    bool failed = false;
    // An unknown name fails through the returned future and a log line. No pump follows, so the
    // handler must run at once.
    nav.pushNamed("/nowhere").catch_([&](const std::exception_ptr&) { failed = true; });
    EXPECT_TRUE(failed);
    EXPECT_TRUE(logged.contains("/nowhere"));
}

TEST(Navigator, ADialogRouteKeepsThePageBelowAndItsBarrierBlocksTouches) {
    WidgetTester tester;
    App app;
    int homeTaps = 0;
    tester.pumpWidget(
        Navigator{.onGenerateRoute = [&](const RouteSettings& s) -> std::shared_ptr<Route> {
                      return PageRouteBuilder::make(
                          {.settings = s, .pageBuilder = [&](BuildContext&, auto, auto) -> Widget {
                               // Opaque makes the detector take hits over its whole area, so a tap
                               // in the corner, far from the text, would count if the barrier let
                               // it through.
                               return GestureDetector{.onTap = [&] { ++homeTaps; },
                                                      .behavior = HitTestBehavior::Opaque,
                                                      .child = page("home")};
                           }});
                  },
                  .key = app.key});
    NavigatorState& nav = *app.key.currentState();
    nav.push(std::make_shared<DialogRoute>("sure?", false));
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(find::text("home")));
    EXPECT_TRUE(tester.exists(find::text("sure?")));
    tester.tapAt({10, 10});
    EXPECT_EQ(homeTaps, 0);
    EXPECT_TRUE(tester.exists(find::text("sure?"))) << "not dismissible";

    nav.pop();
    // Pushed while the first dialog is still leaving; the settle below finishes both transitions.
    nav.push(std::make_shared<DialogRoute>("dismiss me", true));
    tester.pumpAndSettle();
    tester.tapAt({10, 10});
    tester.pumpAndSettle();
    EXPECT_FALSE(tester.exists(find::text("dismiss me")));
    // The tap that closes the dialog is used up by the barrier. The next tap at the same point
    // reaches the page and makes the count 1.
    EXPECT_EQ(homeTaps, 0);
    tester.tapAt({10, 10});
    EXPECT_EQ(homeTaps, 1);
}

TEST(Navigator, TheBackButtonPopsUnlessAWillPopScopeRefuses) {
    WidgetTester tester;
    App app;
    bool allow = false;
    int asked = 0;
    tester.pumpWidget(app.widget());
    NavigatorState& nav = *app.key.currentState();
    nav.push(PageRouteBuilder::simple([&](BuildContext&) -> Widget {
        // allow is captured by reference and read at each back press, so changing it later needs
        // no rebuild.
        return WillPopScope{.onWillPop =
                                [&] {
                                    ++asked;
                                    return allow;
                                },
                            .child = page("form")};
    }));
    tester.pumpAndSettle();
    tester.back();
    tester.pumpAndSettle();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(tester.exists(find::text("form")));
    allow = true;
    tester.back();
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(find::text("home")));

    bool exited = false;
    // Set when the home page alone remains: a back press the navigator has no use for goes on to
    // the window.
    tester.window().onUnhandledBack = [&] { exited = true; };
    tester.back();
    EXPECT_TRUE(exited) << "nothing left to pop";
}

TEST(Navigator, NestedNavigatorsAreFoundFromTheirPages) {
    WidgetTester tester;
    App app;
    GlobalKey<NavigatorState> inner{"inner"};
    NavigatorState* foundInner = nullptr;
    NavigatorState* foundRoot = nullptr;
    tester.pumpWidget(Navigator{
        .routes = {{"/",
                    [&](BuildContext&) -> Widget {
                        return Navigator{
                            .routes = {{"/",
                                        [&](BuildContext&) -> Widget {
                                            return Builder{.builder = [&](BuildContext& c) -> Widget {
                                                // Builder supplies a context below the inner
                                                // navigator. The plain lookup stops at the nearest
                                                // navigator, and passing true goes on to the
                                                // outermost one. Both pointers are filled during the
                                                // build.
                                                foundInner = &Navigator::of(c);
                                                foundRoot = &Navigator::of(c, true);
                                                return page("inner home");
                                            }};
                                        }}},
                            .key = inner};
                    }}},
        .key = app.key});
    EXPECT_EQ(foundInner, inner.currentState());
    EXPECT_EQ(foundRoot, app.key.currentState());
    inner.currentState()->push(PageRouteBuilder::simple([](BuildContext&) { return page("step two"); }));
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(find::text("step two")));
    // The root holds a single route, so this press leaves the inner stack of two alone.
    tester.back();
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(find::text("step two"))) << "the back button goes to the root navigator";
    EXPECT_TRUE(inner.currentState()->maybePop());
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(find::text("inner home")));
}

TEST(Overlay, EntriesShowAboveThePagesAndGoWhenRemoved) {
    WidgetTester tester;
    App app;
    tester.pumpWidget(app.widget());
    // The test shares ownership of the entry, since removal goes through the entry itself and not
    // through the overlay.
    auto toast = std::make_shared<OverlayEntry>([](BuildContext&) -> Widget {
        return Align{.alignment = Alignment::bottomCenter(), .child = Text{.data = "saved"}};
    });
    app.key.currentState()->overlay()->insert(toast);
    tester.pump();
    EXPECT_TRUE(tester.exists(find::text("saved")));
    EXPECT_GT(tester.rectOf(find::text("saved")).top, 600);
    toast->remove();
    tester.pump();
    EXPECT_FALSE(tester.exists(find::text("saved")));
    toast->remove(); // twice is harmless
}

TEST(Animation, ControllerRunsForwardReverseAndRepeatsOnTheFrameClock) {
    WidgetTester tester;
    tester.pumpWidget(SizedBox{});
    AnimationController c({.duration = 200ms});
    std::vector<AnimationStatus> statuses;
    c.addStatusListener([&](AnimationStatus s) { statuses.push_back(s); });
    c.forward();
    tester.pump();
    tester.pump(100ms);
    // 100 of 200 ms gives 0.5.
    EXPECT_NEAR(c.value(), 0.5, 1e-9);
    tester.pump(100ms);
    EXPECT_EQ(c.value(), 1);
    c.reverse();
    tester.pump();
    tester.pump(50ms);
    // Going back from 1, 50 of 200 ms takes off 0.25.
    EXPECT_NEAR(c.value(), 0.75, 1e-9);
    // More than the 150 ms left: the value stops at the lower end and Dismissed is reported once.
    tester.pump(200ms);
    EXPECT_EQ(statuses, (std::vector<AnimationStatus>{AnimationStatus::Forward, AnimationStatus::Completed,
                                                      AnimationStatus::Reverse, AnimationStatus::Dismissed}));
    c.repeat();
    tester.pump();
    tester.pump(250ms);
    // 250 ms is one full 200 ms round plus 50 ms, hence 0.25.
    EXPECT_NEAR(c.value(), 0.25, 1e-9);
    EXPECT_TRUE(c.isAnimating());
    // A repeating controller would go on asking for frames; after disposal the window has to fall
    // idle.
    c.dispose();
    tester.pump(16ms);
    EXPECT_FALSE(tester.window().needsFrame());
}

TEST(Animation, CurvesMatchTheirDefinitions) {
    struct Case {
        const Curve& curve;
        double at, expected;
    };
    for (const Case& c : {Case{Curves::linear, 0.3, 0.3}, Case{Curves::decelerate, 0.5, 0.75},
                          Case{Curves::easeIn, 0.0, 0.0}, Case{Curves::easeOut, 1.0, 1.0},
                          Case{Curves::fastOutSlowIn, 0.5, 0.77}, Case{Curves::easeInOut, 0.5, 0.5}})
        EXPECT_NEAR(c.curve(c.at), c.expected, 0.01) << c.at;
    // Flipping turns f(t) into 1 - f(1 - t), so 0.25 is answered from the value at 0.75.
    EXPECT_NEAR(Curves::linearToEaseOut.flipped()(0.25), 1 - Curves::linearToEaseOut(0.75), 1e-12);
    // The cubic is squeezed into the first 0.41666666 of the time. Beyond that the result is
    // exactly 1, and half of it gives about 0.5 because these control points are symmetric.
    Curve head = interval(0, 0.41666666, cubic(0.2, 0, 0.8, 1));
    EXPECT_EQ(head(0.5), 1);
    EXPECT_NEAR(head(0.41666666 / 2), 0.5, 0.01);
    Tween<Offset> slide{{1, 0}, {0, 0}};
    EXPECT_EQ(slide.transform(0.25), (Offset{0.75, 0}));
}

} // namespace
} // namespace pelmora::ui
