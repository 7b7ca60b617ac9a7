/*
 * Checks where pages stand while they slide, when a swipe from the left edge takes the top page
 * away, and which title a route reports for the one below it. Pages are pushed through the app
 * navigator, and the position of a page is read from its centred label after stepping the clock.
 * Swipes are made with the pointer in most tests, while SwipeSettleTest drives the gesture object
 * directly to set exact positions and speeds. Both ways end in the same checks: the length of the
 * history and whether a gesture is still in progress.
 */
#include <gtest/gtest.h>

#include "kit_harness.h"

namespace pelmora::widgets {
namespace {

using namespace std::chrono_literals;
using testing::kitApp;

class RoutesTest : public ::testing::Test {
protected:
    RoutesTest() {
        tester.pumpWidget(kitApp());
        tester.pumpAndSettle();
    }
    // Valid only once the app has been built, as the build publishes the context; the constructor
    // sees to that.
    ui::NavigatorState& navigator() { return *GlobalContext::appNavigator(); }
    // A label sits in the middle of its page, so its distance from the window's middle is the
    // page's offset: 0 in place, 360 just off the right side, -120 a third to the left.
    double leftOf(const std::string& label) { return tester.rectOf(ui::find::text(label)).center().x - 180; }
    double topOf(const std::string& label) { return tester.rectOf(ui::find::text(label)).center().y - 320; }
    ui::WidgetTester tester;
};

TEST_F(RoutesTest, TheDefaultRouteSlidesInFromTheRightAndMovesThePageBelowAThird) {
    navigator().pushNamed("/second");
    tester.pump(16ms);
    // 200 ms in, both pages are on their way: the new one is still right of its place, the old one
    // already left of its own.
    tester.pump(184ms);
    EXPECT_GT(leftOf("/second"), 0);
    EXPECT_LT(leftOf("/second"), 360);
    EXPECT_LT(leftOf("/"), 0);
    // 416 ms in all, by which the slide must be over.
    tester.pump(200ms);
    tester.pump(16ms);
    EXPECT_NEAR(leftOf("/second"), 0, 0.5);
    EXPECT_FALSE(tester.exists(ui::find::text("/"))) << "an opaque page hides the one below";
    navigator().pop();
    tester.pump(16ms);
    tester.pump(200ms);
    EXPECT_NEAR(leftOf("/"), -120 * (1 - 0), 120); // on its way back from a third to the left
    tester.pumpAndSettle();
    EXPECT_NEAR(leftOf("/"), 0, 0.5);
}

TEST_F(RoutesTest, APushRouteSlidesAloneAndAFullScreenDialogRisesWithoutMovingThePageBelow) {
    navigator().pushNamed("/push");
    tester.pump(16ms);
    tester.pump(184ms);
    EXPECT_GT(leftOf("/push"), 0);
    EXPECT_NEAR(leftOf("/"), -120 * 0, 200);
    tester.pumpAndSettle();
    // Takes "/push" away again so that "/full" opens directly over "/".
    navigator().pop();
    tester.pumpAndSettle();

    navigator().pushNamed("/full");
    tester.pump(16ms);
    tester.pump(184ms);
    // Still below its place, so it is rising from the bottom edge.
    EXPECT_GT(topOf("/full"), 0);
    EXPECT_NEAR(leftOf("/"), 0, 0.5) << "a full-screen dialog does not slide the page below";
    tester.pumpAndSettle();
    EXPECT_NEAR(topOf("/full"), 0, 0.5);
}

// One swipe by pointer and its outcome. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits or underscores.
struct SwipeCase {
    const char* name;
    double drag; // fraction of the width
    bool fast;
    bool popped;
};

// WithParamInterface adds only the parameter, since RoutesTest already derives from Test.
class BackSwipeTest : public RoutesTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(BackSwipeTest, SettlesByHowFarAndHowFastTheFingerWent) {
    const SwipeCase c = GetParam();
    navigator().pushNamed("/second");
    tester.pumpAndSettle();
    // The fast case covers 0.15 × 360 = 54 in 60 ms, or 2.5 page widths per second, so speed
    // decides. The slow ones take 2 s, at most 0.3 widths per second, so distance decides.
    if (c.fast)
        tester.dragFrom({10, 300}, {c.drag * 360, 0}, 60ms, 4);
    else
        tester.dragFrom({10, 300}, {c.drag * 360, 0}, 2000ms, 40);
    tester.pumpAndSettle();
    EXPECT_EQ(navigator().history().size(), c.popped ? 1u : 2u);
    EXPECT_FALSE(navigator().userGestureInProgress());
}

INSTANTIATE_TEST_SUITE_P(Cases, BackSwipeTest,
                         ::testing::Values(SwipeCase{"SlowPastHalfPops", 0.6, false, true},
                                           SwipeCase{"SlowShortOfHalfStays", 0.3, false, false},
                                           SwipeCase{"FastFlingPopsEvenWhenShort", 0.15, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutesTest, AHalfFinishedSwipeHoldsThePageWhereTheFingerIs) {
    navigator().pushNamed("/second");
    tester.pumpAndSettle();
    const int pointer = tester.pointerDown({10, 300});
    // Eighteen moves of 10 bring the finger from 10 to 190 while it stays down, so nothing settles
    // yet.
    for (int step = 1; step <= 18; ++step) {
        tester.pointerMove(pointer, {10.0 + step * 10, 300});
        tester.pump(16ms);
    }
    EXPECT_TRUE(navigator().userGestureInProgress());
    // The finger moved 180 but the drag starts only once it passes the slop.
    EXPECT_GT(leftOf("/second"), 120);
    EXPECT_LT(leftOf("/second"), 181);
    EXPECT_LT(leftOf("/"), 0);
    testing::screenshot(tester, "back_swipe_half");
    // The shadow lies in the last tenth left of the page's edge, darkest at the edge.
    const int edge = int(leftOf("/second"));
    const ui::Picture shot = tester.window().snapshot();
    // The page below is white, so anything darker is shadow. A tenth of 360 is 36: the points 2
    // and 20 left of the edge lie inside the shadow, the one 60 left of it lies outside. The row
    // at 100 keeps clear of the labels.
    EXPECT_LT(shot.pixel(edge - 2, 100).red(), 250);
    EXPECT_LT(shot.pixel(edge - 2, 100).red(), shot.pixel(edge - 20, 100).red());
    EXPECT_EQ(shot.pixel(edge - 60, 100).red(), 255);
    tester.pointerUp(pointer);
    tester.pumpAndSettle();
    EXPECT_FALSE(navigator().userGestureInProgress());
}

TEST_F(RoutesTest, APagePushedDuringTheSwipeCallsTheSwipeOff) {
    navigator().pushNamed("/second");
    tester.pumpAndSettle();
    const int pointer = tester.pointerDown({10, 300});
    // Twenty moves of 12 make 240, two thirds of the width. Without the push, letting go here
    // would pop the page.
    for (int step = 1; step <= 20; ++step) {
        tester.pointerMove(pointer, {10.0 + step * 12, 300});
        tester.pump(16ms);
    }
    navigator().pushNamed("/push");
    tester.pump(16ms);
    tester.pointerUp(pointer);
    tester.pumpAndSettle();
    ASSERT_EQ(navigator().history().size(), 3u) << "neither page was popped";
    EXPECT_TRUE(tester.exists(ui::find::text("/push")));
    navigator().pop();
    tester.pumpAndSettle();
    EXPECT_NEAR(leftOf("/second"), 0, 1) << "the swiped page is back in full view";
}

TEST_F(RoutesTest, TheSwipeNeedsTheEdgeAndASecondPage) {
    // 250 is well past half the width, so in each of these three drags only the refusal to start a
    // swipe keeps the page.
    tester.dragFrom({10, 300}, {250, 0});
    tester.pumpAndSettle();
    EXPECT_EQ(navigator().history().size(), 1u) << "the first page has no swipe";
    navigator().pushNamed("/second");
    tester.pumpAndSettle();
    tester.dragFrom({60, 300}, {250, 0});
    tester.pumpAndSettle();
    EXPECT_EQ(navigator().history().size(), 2u) << "outside the 40 wide strip";
    navigator().pushNamed("/push");
    tester.pumpAndSettle();
    tester.dragFrom({10, 300}, {250, 0});
    tester.pumpAndSettle();
    EXPECT_EQ(navigator().history().size(), 3u) << "a push route has no swipe";
}

// A route keeps the title of the page route below it, through pushes, replacements and removals;
// a route of another kind below it has no title.
TEST_F(RoutesTest, ARouteKnowsTheTitleOfTheRouteBelowIt) {
    // Returns the shared pointer so that a route can still be asked about its title after it has
    // been pushed.
    auto titled = [](const std::string& title) {
        return CustomPageRoute::make(
            {.builder = [title](ui::BuildContext&) { return testing::page(title, ui::Color(0xFFB0BEC5)); },
             .settings = {.name = "/" + title},
             .title = title});
    };
    auto album = titled("Album");
    auto preview = titled("Preview");
    navigator().push(album);
    navigator().push(preview);
    tester.pumpAndSettle();
    EXPECT_EQ(album->previousTitle()->value(), "") << "the first page's title is empty";
    EXPECT_EQ(preview->previousTitle()->value(), "Album");

    int told = 0;
    preview->previousTitle()->addListener([&told] { ++told; });
    // Takes a route out from under the top one, which makes "/" the new neighbour of preview. Its
    // listener must hear of that change once.
    navigator().removeRoute(*album);
    EXPECT_EQ(preview->previousTitle()->value(), "");
    EXPECT_EQ(told, 1);

    auto settings = titled("Settings");
    // With album removed and preview replaced, "/" lies below settings. A title of "Preview" would
    // mean the old neighbour was kept.
    navigator().pushReplacement(settings);
    tester.pumpAndSettle();
    EXPECT_EQ(settings->previousTitle()->value(), "") << "the replaced page is no longer below";

    navigator().push(
        ui::PageRouteBuilder::simple([](ui::BuildContext&) { return testing::page("plain", {}); }));
    auto about = titled("About");
    navigator().push(about);
    tester.pumpAndSettle();
    // No value, unlike the empty string above: a plain route below has no title at all, while the
    // first page has one that is empty.
    EXPECT_EQ(about->previousTitle()->value(), std::nullopt);
    EXPECT_EQ(about->debugLabel(), "CustomPageRoute($/About)");
    EXPECT_TRUE(about->popGestureEnabled());
    EXPECT_FALSE(about->popGestureInProgress());
}

// Needs a tester of its own, because the padding is given when it is made. The drag starts at 50,
// outside the usual 40 but inside the left padding of 60, and goes far enough to pop.
TEST(RoutesSafeArea, TheStripIsAsWideAsTheSafeAreaOnTheLeadingEdge) {
    ui::WidgetTester tester({.padding = {60, 0, 0, 0}});
    tester.pumpWidget(kitApp());
    tester.pumpAndSettle();
    GlobalContext::appNavigator()->pushNamed("/second");
    tester.pumpAndSettle();
    tester.dragFrom({50, 300}, {250, 0}, 2000ms, 40);
    tester.pumpAndSettle();
    EXPECT_EQ(GlobalContext::appNavigator()->history().size(), 1u);
}

} // namespace
} // namespace pelmora::widgets

namespace pelmora::widgets {
namespace {

struct SettleCase {
    const char* name;
    // 1 is fully in view, 0 is fully gone to the right.
    double value;    // where the finger lets go
    // Positive to the right, towards closing the page.
    double velocity; // page widths per second
    bool popped;
    int milliseconds; // how long the settling runs
};

class SwipeSettleTest : public RoutesTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(SwipeSettleTest, StaysOrPopsAndSettlesInItsTime) {
    const SettleCase c = GetParam();
    navigator().pushNamed("/second");
    tester.pumpAndSettle();
    auto* route = dynamic_cast<CustomPageRoute*>(navigator().top());
    ASSERT_NE(route, nullptr);
    ASSERT_TRUE(CustomPageRoute::isPopGestureEnabled(*route));
    // Allowed only while the route accepts a swipe, hence the check before it.
    auto gesture = CustomPageRoute::startPopGesture(*route);
    EXPECT_TRUE(navigator().userGestureInProgress());
    // Taken before the release, because a pop may free the route that the raw pointer refers to.
    auto controller = route->controller();
    // The controller stands at 1 and a drag lowers it, so 1 - 0.9 = 0.1 of the width leaves it at
    // 0.9.
    gesture->dragUpdate(1 - c.value);
    EXPECT_NEAR(controller->value(), c.value, 1e-9);
    gesture->dragEnd(c.velocity);
    gesture.reset();
    tester.pump(std::chrono::milliseconds(1)); // the first frame starts the clock of the settling
    // Brackets the end to 2 ms: in a case of 300 the settling must still run 298 ms after its
    // first frame and be done at 300.
    tester.pump(std::chrono::milliseconds(c.milliseconds - 2));
    EXPECT_TRUE(controller->isAnimating()) << "still running just before its time";
    tester.pump(std::chrono::milliseconds(2));
    EXPECT_FALSE(controller->isAnimating()) << "done at its time";
    tester.pumpAndSettle();
    EXPECT_EQ(navigator().history().size(), c.popped ? 1u : 2u);
    EXPECT_FALSE(navigator().userGestureInProgress());
}

// The times fit 800 ms for a full width still to travel, capped at 300 when the page stays. From
// 0.9 back in: 0.1 × 800 = 80. From 0.51: 392, cut to 300. Popping from 0.25: 200, and from 0.95:
// 760, with no cap. At exactly half the page pops, and a speed of 1.5 either way outweighs the
// position.
INSTANTIATE_TEST_SUITE_P(Cases, SwipeSettleTest,
                         ::testing::Values(SettleCase{"JustPastHalfStaysCapped", 0.51, 0, false, 300},
                                           SettleCase{"NearlyInStaysQuickly", 0.9, 0, false, 80},
                                           SettleCase{"AtHalfPops", 0.5, 0, true, 400},
                                           SettleCase{"AQuarterPopsIn200", 0.25, 0, true, 200},
                                           SettleCase{"FlingRightPopsFromNearlyIn", 0.95, 1.5, true, 760},
                                           SettleCase{"FlingLeftKeepsANearlyGonePage", 0.05, -1.5, false,
                                                      300}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pelmora::widgets
