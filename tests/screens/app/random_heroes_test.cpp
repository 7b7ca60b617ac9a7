/*
 * Drives an app of three routes through random navigation and checks that hero flights and a
 * globally keyed widget come through it. For each of five seeds a new app root is pumped, 150
 * steps push, pop, swipe or move the counter with a random slice of time after each, and then
 * everything settles and the element tree is searched for leftovers. The first page and the test
 * body share one notifier and one global key, so setting the notifier is what moves the counter.
 * The log capture spans all seeds and is read once at the end.
 */
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "core/store/store_provider.h"
#include "platform/base/app_paths.h"
#include "platform/base/log.h"
#include "platform/base/preferences.h"
#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/hero.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/ui/value_notifier.h"
#include "platform/ui/widget_tester.h"
#include "screens/app/app_panel.h"
#include "support/temporary_folder.h"

namespace pelmora::screens {
namespace {

using namespace std::chrono_literals;

struct Counter {
    ui::Key key;
    class State : public ui::State<Counter> {
    public:
        // Kept in the state and not in the widget, so it lasts only while the state is carried
        // along with its global key. A state built anew starts at 0.
        int count = 0;
        ui::Widget build(ui::BuildContext&) override {
            return ui::GestureDetector{
                .onTap = [this] { setState([this] { ++count; }); },
                .child = ui::SizedBox{
                    .width = 60.0, .height = 40.0, .child = ui::Text{.data = std::to_string(count)}}};
        }
    };
};

ui::Widget hero(std::string tag, ui::Rect at) {
    return ui::Positioned{
        .left = at.left,
        .top = at.top,
        .width = at.width(),
        .height = at.height(),
        .child = ui::Hero{.tag = std::move(tag), .child = ui::ColoredBox{.color = ui::Color(0xFF4466AA)}}};
}

// The first page moves a keyed counter between a column, a padded box, a lazy list's row and
// nowhere, as `place` says; every page holds heroes, some of them with a partner elsewhere.
ui::Widget page(int number, std::shared_ptr<ui::ValueNotifier<int>> place,
                ui::GlobalKey<Counter::State> key) {
    std::vector<ui::Widget> children{ui::ColoredBox{.color = ui::Color(0xFFFFFFFF)}};
    // This tag is on every page, at another place and width: left 20, 90, 160, top 40, 130, 220
    // and width 50, 70, 90 for pages 0, 1 and 2.
    children.push_back(
        hero("shared", ui::Rect::fromLTWH(20.0 + 70 * number, 40.0 + 90 * number, 50.0 + 20 * number, 50)));
    // Pages 0 and 2 hold "even" and page 1 holds "odd", so going from 0 to 2 finds a partner while
    // going from 0 to 1 finds none.
    children.push_back(
        hero(number % 2 ? "odd" : "even", ui::Rect::fromLTWH(200, 500.0 - 30 * number, 80, 40)));
    if (number == 0)
        children.emplace_back(ui::Positioned{
            .left = 0,
            .top = 200,
            .width = 360,
            .height = 200,
            .child = ui::ValueListenableBuilder<int>{
                .valueListenable = std::move(place),
                .builder = [key](ui::BuildContext&, const int& where, const ui::Widget&) -> ui::Widget {
                    // Gives an empty widget where the counter is not, so the global key stands in
                    // one place at most. With -1 no place matches and the counter leaves the tree.
                    auto counterAt = [&](int here) -> ui::Widget {
                        return where == here ? ui::Widget(Counter{.key = key}) : ui::Widget{};
                    };
                    return ui::Row{
                        .children = {
                            ui::SizedBox{.width = 100.0, .child = ui::Column{.children = {counterAt(0)}}},
                            ui::SizedBox{.width = 100.0,
                                         .child = ui::Padding{.padding = ui::EdgeInsets::all(6),
                                                              .child = ui::Center{.child = counterAt(1)}}},
                            ui::Expanded{
                                .child = ui::ListView{
                                    .itemCount = 50,
                                    .itemBuilder = [where, key](ui::BuildContext&, int i) -> ui::Widget {
                                        // Row 2 starts 60 down, after two rows of 30, within a
                                        // strip 200 high, so the lazy list builds it in the frame
                                        // of the move.
                                        if (where == 2 && i == 2)
                                            return Counter{.key = key};
                                        return ui::SizedBox{.height = 30.0};
                                    }}}}};
                }}});
    return ui::Stack{.fit = ui::StackFit::Expand, .children = children};
}

// Pushes, pops, back swipes (let go at any point, with pushes and pops under the finger) and
// moves of the keyed counter, with time stepping between them: no flight may stay in the air, no
// hero may stay hidden, and a counter moved within a frame keeps its state.
TEST(RandomHeroes, PushesPopsSwipesAndMovesBreakNothing) {
    testing::TemporaryFolder folder;
    // Paths and preferences point into the temporary folder before the first app root is pumped.
    app_paths::set({.persistentData = folder / "data", .temporaryCache = folder / "data" / "cache"});
    Preferences::openShared(folder / "data" / "preferences.json");
    core::StoreProvider::reset();
    log::Capture logged;
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Gives 0 to n - 1. The standard fixes the generator's stream for a seed, and a plain
        // remainder keeps it so, where a library distribution may map it differently.
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        auto place = std::make_shared<ui::ValueNotifier<int>>(0);
        ui::GlobalKey<Counter::State> key{"moving counter"};
        auto routes = std::make_shared<AppRoutes>();
        for (int number = 0; number < 3; ++number)
            routes->routes[number ? "/" + std::to_string(number) : "/"] = [=](ui::BuildContext&) {
                // Captured by value, because the route is built long after this pass of the loop;
                // the copied pointer still leads to the one notifier.
                return page(number, place, key);
            };
        routes->fullScreenRoutes = {"/2"};
        ui::WidgetTester tester;
        tester.pumpWidget(makeAppRoot({.routes = routes}));
        tester.pumpAndSettle();
        for (int step = 0; step < 150; ++step) {
            ui::NavigatorState* navigator = AppRouter::navigator();
            ASSERT_NE(navigator, nullptr);
            // Of seven outcomes two push, one pops, one swipes, one swipes with an interruption,
            // and 5 and 6 fall to the default, which moves the counter.
            switch (pick(7)) {
            case 0:
            case 1:
                // Only "/1" or "/2", never "/": a second first page would put the same global key
                // into the tree twice.
                navigator->pushNamed("/" + std::to_string(1 + pick(2)));
                break;
            case 2:
                if (navigator->canPop())
                    navigator->pop();
                break;
            case 3:
                // Starts within 30 of the left edge and travels from -40 to 319 in 20 to 519 ms,
                // so some swipes go far, some fall short and some run the wrong way.
                tester.dragFrom({double(pick(30)), 300}, {double(pick(360)) - 40, 0},
                                std::chrono::milliseconds(20 + pick(500)), 2 + pick(8));
                break;
            case 4: {
                // A swipe in pieces, so that navigation can happen while the finger is down: a
                // push one time in three, else a pop in a third of the rest. The finger is lifted
                // in every case, or the gesture would still be in progress at the end.
                const int finger = tester.pointerDown({5, 150});
                tester.pump(16ms);
                tester.pointerMove(finger, {40.0 + pick(280), 150});
                tester.pump(std::chrono::milliseconds(pick(100)));
                if (pick(3) == 0)
                    navigator->pushNamed("/1");
                else if (pick(3) == 0 && navigator->canPop())
                    navigator->pop();
                tester.pointerUp(finger);
                break;
            }
            default: {
                Counter::State* before = key.currentState();
                // The target is -1 to 2 and may equal the present place, in which case nothing
                // moves.
                int from = place->value(), to = pick(4) - 1;
                // Half the time the state changes in the same frame as the move. The count is read
                // afterwards, so the expected value includes the increment.
                if (before && pick(2))
                    before->setState([before] { ++before->count; });
                int count = before ? before->count : 0;
                place->setValue(to);
                tester.pump();
                // The state must last only from one place to another. From 0 to 2 with a count of
                // 3, one frame later the key must give the same state, still at 3; by way of -1 it
                // is lost.
                if (from >= 0 && to >= 0 && before) {
                    EXPECT_EQ(key.currentState(), before) << from << " to " << to;
                    EXPECT_EQ(key.currentState() ? key.currentState()->count : -1, count);
                }
                if (to < 0) {
                    EXPECT_EQ(key.currentState(), nullptr);
                }
            }
            }
            // From 0 to 299 ms, so the next step can begin while a transition is still running.
            tester.pump(std::chrono::milliseconds(pick(300)));
        }
        tester.pumpAndSettle();
        EXPECT_TRUE(AppRouter::heroController()->flying().empty());
        int hidden = 0;
        // A std::function, since the lambda calls itself by name to go down through the children.
        std::function<void(ui::Element&)> visit = [&](ui::Element& e) {
            if (auto* hero = dynamic_cast<ui::Hero::State*>(e.state()))
                hidden += hero->hidden();
            e.visitChildren(visit);
        };
        visit(*tester.window().rootElement());
        EXPECT_EQ(hidden, 0);
        EXPECT_FALSE(AppRouter::navigator()->userGestureInProgress());
    }
    EXPECT_FALSE(logged.contains("global key is used by two"));
    EXPECT_FALSE(logged.contains("two heroes"));
}

} // namespace
} // namespace pelmora::screens
