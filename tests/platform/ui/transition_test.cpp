#include <gtest/gtest.h>

#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/effects.h"
#include "platform/ui/flex.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/transitions.h"
#include "platform/ui/widget_tester.h"

namespace pelmora::ui {
namespace {

using namespace std::chrono_literals;

Widget square(Key key, std::function<void()> onTap = {}) {
    return GestureDetector{.onTap = std::move(onTap),
                           .child = Container{.color = Color(0xFFFF0000), .width = 40.0, .height = 40.0},
                           .key = std::move(key)};
}

TEST(Transitions, FollowTheirAnimationInPixelsAndTouches) {
    WidgetTester tester({.size = {200, 100}});
    auto controller = std::make_shared<AnimationController>(AnimationOptions{.duration = 100ms});
    int taps = 0;
    tester.pumpWidget(
        Align{.alignment = Alignment::topLeft(),
              .child = Flex{.children = {
                                FadeTransition{.opacity = controller, .child = square("fade")},
                                SizedBox{.width = 20.0},
                                SlideTransition{.position = Tween<Offset>{{1, 0}, {0, 0}}.animate(controller),
                                                .child = square("slide", [&] { ++taps; })},
                            }}});
    Picture start = tester.window().snapshot();
    EXPECT_EQ(start.pixel(20, 20).alpha(), 0) << "faded out";
    EXPECT_EQ(tester.rectOf(find::key(Key("slide"))).left, 100) << "laid out at 60, moved by its width";
    tester.tapAt({120, 20});
    EXPECT_EQ(taps, 1) << "the slid square takes touches where it is drawn";
    tester.tapAt({70, 20});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(start.pixel(120, 20).alpha(), 255);
    EXPECT_EQ(start.pixel(70, 20).alpha(), 0);

    controller->forward();
    tester.pump();
    tester.pump(50ms);
    Picture half = tester.window().snapshot();
    EXPECT_NEAR(half.pixel(20, 20).alpha(), 127, 2);
    EXPECT_EQ(half.pixel(110, 20).alpha(), 255) << "half way back: at 80 to 120";
    EXPECT_EQ(half.pixel(70, 20).alpha(), 0);
}

struct PaddedBox {
    class State : public ui::State<PaddedBox> {
    public:
        double inset = 0;
        Widget build(BuildContext&) override {
            return Align{.alignment = Alignment::topLeft(),
                         .child = AnimatedPadding{
                             .padding = EdgeInsets::all(inset),
                             .duration = 100ms,
                             .child = SizedBox{.width = 10.0, .height = 10.0, .key = Key("box")}}};
        }
    };
};

TEST(Transitions, AnimatedPaddingEasesToItsNewPadding) {
    WidgetTester tester({.size = {200, 200}});
    tester.pumpWidget(PaddedBox{});
    auto& s = tester.state<PaddedBox::State>(find::type<PaddedBox>());
    s.setState([&] { s.inset = 40; });
    tester.pump(); // rebuilt: the animation starts
    tester.pump(); // its first frame
    tester.pump(50ms);
    double mid = tester.rectOf(find::key(Key("box"))).left;
    EXPECT_GT(mid, 5);
    EXPECT_LT(mid, 35);
    tester.pumpAndSettle();
    EXPECT_EQ(tester.rectOf(find::key(Key("box"))).left, 40);
}

} // namespace
} // namespace pelmora::ui
