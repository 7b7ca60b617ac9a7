/*
 * Throws a repeatable stream of pointer, wheel, key, text and navigation input at a widget tree
 * and checks that the navigator comes through it intact. fuzzPage builds pages whose rows open a
 * Popup, push another fuzzPage one level deeper, or pop, so random taps reshape the same route
 * stack that the test also pushes and pops directly. The test tracks the pointers it has pressed
 * and pumps a frame after each step. At the end it releases them, settles, and unwinds the stack
 * to the first page.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/buttons.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"
#include "platform/ui/transitions.h"
#include "platform/ui/widget_tester.h"

namespace pelmora::ui {
namespace {

using namespace std::chrono_literals;

// Gives the run a route that can leave by its barrier or its button as well as by the navigator's
// own pops.
class Popup : public PopupRoute {
public:
    std::optional<Color> barrierColor() const override { return Color(0x80000000); }
    bool barrierDismissible() const override { return true; }
    Widget buildPage(BuildContext& context, std::shared_ptr<Animation<double>>,
                     std::shared_ptr<Animation<double>>) override {
        // The callback holds the context by reference, so it must not run once that context is
        // gone. The navigator is looked up at tap time, not at build time.
        return Center{.child = FlatButton{.onPressed = [&context] { Navigator::of(context).maybePop(); },
                                          .child = Text{.data = "close"}}};
    }
};

// A page with a bit of everything: a list of tappable rows that push pages, a field and a page view.
Widget fuzzPage(int depth) {
    return Column{
        .children = {
            TextField{.decoration = {.hintText = "type"}},
            Expanded{.child =
                         ListView{.itemCount = 200,
                                  .itemBuilder = [depth](BuildContext&, int i) -> Widget {
                                      // depth and i are copied because the builder runs after
                                      // fuzzPage has returned.
                                      return Builder{.builder = [depth, i](BuildContext& context) -> Widget {
                                          return GestureDetector{
                                              .onTap =
                                                  [&context, depth, i] {
                                                      auto& nav = Navigator::of(context);
                                                      // The remainder picks the action: row 6 opens a
                                                      // popup, row 7 pushes a page, row 8 pops.
                                                      if (i % 3 == 0)
                                                          nav.push(std::make_shared<Popup>());
                                                      else if (i % 3 == 1)
                                                          nav.push(PageRouteBuilder::simple(
                                                              [depth](BuildContext&) {
                                                                  // Built when the route asks for it, so the recursion
                                                                  // goes one level per push instead of running on
                                                                  // without end.
                                                                  return fuzzPage(depth + 1);
                                                              }));
                                                      else
                                                          nav.maybePop();
                                                  },
                                              .onLongPress = [] {},
                                              .child = SizedBox{.height = 40.0,
                                                                .child = Text{
                                                                    .data = "row " + std::to_string(i) +
                                                                            " of " + std::to_string(depth)}}};
                                      }};
                                  }}},
            SizedBox{
                .height = 80.0,
                .child = PageView{.children = {Text{.data = "a"}, Text{.data = "b"}, Text{.data = "c"}}}},
        }};
}

TEST(Fuzz, RandomInputAndNavigationBreakNothing) {
    // Nothing reads this capture, so messages logged along the way do not decide the result.
    log::Capture quiet;
    WidgetTester tester({.size = {320, 480}, .pixelRatio = 2});
    GlobalKey<NavigatorState> nav{"fuzz"};
    tester.pumpWidget(Navigator{.routes = {{"/", [](BuildContext&) { return fuzzPage(0); }}}, .key = nav});
    // The fixed seed repeats the same numbers on each run, so a failure can be replayed.
    std::mt19937 random(20261229);
    // Gives 0 to n - 1. n must be positive, which is why the cases below check down for emptiness
    // before they pick from it.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // x runs from -10 to 329 and y from -10 to 489, so some points fall just outside the 320 by
    // 480 window.
    auto somewhere = [&] { return Offset{double(pick(340)) - 10, double(pick(500)) - 10}; };
    // Pointers pressed and not yet released; several can be down at once, next to the complete
    // taps of case 4.
    std::vector<int> down;
    for (int step = 0; step < 3000; ++step) {
        switch (pick(12)) {
        case 0:
            down.push_back(
                tester.pointerDown(somewhere(), pick(2) ? PointerKind::Mouse : PointerKind::Touch));
            break;
        case 1:
        case 2:
            if (!down.empty())
                tester.pointerMove(down[std::size_t(pick(int(down.size())))], somewhere());
            break;
        case 3:
            if (!down.empty()) {
                // The index is kept because the same entry must be released and then erased; a
                // released pointer left in the list could be moved or released again.
                std::size_t i = std::size_t(pick(int(down.size())));
                tester.pointerUp(down[i]);
                down.erase(down.begin() + long(i));
            }
            break;
        case 4:
            tester.tapAt(somewhere());
            break;
        case 5:
            tester.wheel(somewhere(), {0, double(pick(400)) - 200});
            break;
        case 6:
            tester.sendKey(KeyCode(pick(20)), {.shift = bool(pick(2)), .control = bool(pick(2))});
            break;
        case 7:
            tester.typeText(pick(2) ? "x" : "字");
            break;
        case 8:
            tester.compose(pick(2) ? std::string("pin") : std::string());
            break;
        case 9:
            tester.back();
            break;
        case 10:
            if (pick(2))
                nav.currentState()->push(std::make_shared<Popup>());
            else
                nav.currentState()->pop();
            break;
        default:
            // Reached for 11 alone; lets up to 599 ms pass, so that transitions are interrupted at
            // varied points.
            tester.pump(std::chrono::milliseconds(pick(600)));
            break;
        }
        tester.pump();
    }
    // Ends the gestures still open, so that none is pending when the tree settles.
    for (int p : down)
        tester.pointerUp(p);
    tester.pumpAndSettle();
    ASSERT_NE(nav.currentState(), nullptr);
    EXPECT_GE(nav.currentState()->history().size(), 1u);
    // pop reports false once it has nothing more to remove, which ends the loop on the first
    // route.
    while (nav.currentState()->pop())
        tester.pumpAndSettle();
    // Rows name their depth, so this text belongs to the first page; a page ten levels down says "
    // of 10", which does not match.
    EXPECT_TRUE(tester.exists(find::textContaining(" of 0"))) << "back on the first page";
}

} // namespace
} // namespace pelmora::ui
