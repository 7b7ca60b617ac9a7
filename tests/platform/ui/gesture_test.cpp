/*
 * Checks how competing gesture detectors agree on one winner and how raw pointer events reach a
 * listener. The tests build a small tree, feed it presses, moves and releases through
 * WidgetTester, and compare what the callbacks recorded. The callbacks write to locals captured by
 * reference, so those locals have to live as long as the input is being sent.
 */
#include <gtest/gtest.h>

#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/stack.h"
#include "platform/ui/widget_tester.h"

namespace pelmora::ui {
namespace {

using namespace std::chrono_literals;

// One detector that wants everything; each way of touching it must settle on one gesture.
TEST(GestureArena, TapLongPressAndDragsSettleAgainstEachOther) {
    // One way of touching: how far the pointer moves, how long it stays down in total, and the
    // gesture that has to win.
    struct Case {
        const char* name;
        Offset move;
        Duration hold;
        std::string expected;
    };
    // The jitter case moves about 7 pixels in a diagonal and must still count as a tap, while 60
    // pixels along one axis must become a drag on that axis.
    for (const Case& c : {Case{"tap", {0, 0}, 50ms, "tap"}, Case{"jitter", {5, 5}, 50ms, "tap"},
                          Case{"hold", {0, 0}, 700ms, "long"}, Case{"sideways", {60, 4}, 100ms, "horizontal"},
                          Case{"down", {3, 60}, 100ms, "vertical"}}) {
        // A new tester per case keeps gesture state from one case out of the next.
        WidgetTester tester;
        // Callbacks append instead of assigning, so two winners would show up as "tapvertical" and
        // fail the comparison.
        std::string got;
        tester.pumpWidget(GestureDetector{.onTap = [&] { got += "tap"; },
                                          .onLongPress = [&] { got += "long"; },
                                          .onHorizontalDragStart = [&](const DragStartDetails&) { got += "horizontal"; },
                                          .onVerticalDragStart = [&](const DragStartDetails&) { got += "vertical"; },
                                          .behavior = HitTestBehavior::Opaque,
                                          .child = SizedBox::expand()});
        int p = tester.pointerDown({100, 100});
        // The hold is split around the move: the 700 ms case waits 350 ms, moves by zero, and
        // waits 350 ms more before the release.
        tester.pump(c.hold / 2);
        tester.pointerMove(p, Offset{100, 100} + c.move);
        tester.pump(c.hold / 2);
        tester.pointerUp(p);
        tester.pump();
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(GestureArena, TheInnerTapWinsOverTheOuterAndTranslucentListenersSeeThrough) {
    WidgetTester tester({.size = {200, 200}});
    std::string got;
    int below = 0;
    tester.pumpWidget(Stack{.children = {
                                GestureDetector{.onTap = [&] { ++below; }, .behavior = HitTestBehavior::Opaque,
                                                .child = SizedBox::expand()},
                                GestureDetector{.onTap = [&] { got += "outer"; },
                                                .behavior = HitTestBehavior::Translucent,
                                                .child = Center{.child = GestureDetector{
                                                                    .onTap = [&] { got += "inner"; },
                                                                    .child = Container{.color = Color(0xFF000000),
                                                                                       .width = 50.0,
                                                                                       .height = 50.0}}}}}});
    // The inner box covers 75 to 125 on both axes, so this tap hits the inner and the outer
    // detector, and one of them has to give way.
    tester.tapAt({100, 100});
    EXPECT_EQ(got, "inner");
    EXPECT_EQ(below, 0);
    // Outside the inner box. got is not cleared between the taps, so the outer callback adds to
    // the earlier "inner".
    tester.tapAt({10, 10});
    EXPECT_EQ(got, "innerouter") << "the translucent detector takes the tap outside the box";
}

TEST(Listener, ReportsRawPointerEventsInLocalCoordinates) {
    WidgetTester tester({.size = {200, 200}});
    std::vector<Offset> downs;
    int moves = 0, ups = 0;
    tester.pumpWidget(Padding{.padding = EdgeInsets::all(50),
                              .child = Listener{.onPointerDown = [&](const PointerEvent& e) { downs.push_back(e.localPosition); },
                                                .onPointerMove = [&](const PointerEvent&) { ++moves; },
                                                .onPointerUp = [&](const PointerEvent&) { ++ups; },
                                                .behavior = HitTestBehavior::Opaque,
                                                .child = SizedBox::expand()}});
    // The padding puts the listener's origin at (50, 50), so the press at (60, 70) is (10, 20)
    // locally. The drag ends at x 160, past the box's right edge at 150.
    tester.dragFrom({60, 70}, {100, 0}, 100ms, 4);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], (Offset{10, 20}));
    EXPECT_EQ(moves, 4) << "moves outside the box still reach the one it went down on";
    EXPECT_EQ(ups, 1);
    tester.tapAt({20, 20});
    EXPECT_EQ(downs.size(), 1u) << "outside the padding";
}

} // namespace
} // namespace pelmora::ui
