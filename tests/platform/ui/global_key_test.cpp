/*
 * Checks that a state held by a global key survives a move to another parent, and that it is
 * disposed when no place claims it in a frame. Counter reports its lifecycle to a shared Events
 * record and shows the name of the nearest Place together with its count, so one text tells both
 * where it sits and what it remembers. Host moves the counter between parents, Fixture drives Host
 * through one setState and one frame per move, and Twice puts the same key into the tree two
 * times.
 */
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/flex.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_tester.h"

namespace pelmora::ui {
namespace {

// Tallies of the lifecycle calls. They live outside the state behind a shared pointer, so they can
// still be read after the state is disposed.
struct Events {
    int inits = 0, activations = 0, deactivations = 0, disposals = 0, updates = 0;
};

// Reads the name of the place it sits in, so that a move shows whether its dependencies follow.
struct Place {
    std::string name;
    Widget child;
    bool updateShouldNotify(const Place& old) const { return name != old.name; }
};

// The events pointer travels in the widget, so every new Counter has to be given the same record
// for the tallies to add up.
struct Counter {
    std::shared_ptr<Events> events;
    Key key;

    // The hooks reach the record through widget(), dispose included, so the widget has to be
    // available for the state's whole life.
    class State : public ui::State<Counter> {
    public:
        // Lives in the state and not in the widget: a kept state shows its old number after a
        // move, and a newly made one starts at 0.
        int count = 0;
        void initState() override { ++widget().events->inits; }
        void activate() override { ++widget().events->activations; }
        void deactivate() override { ++widget().events->deactivations; }
        void dispose() override { ++widget().events->disposals; }
        void didUpdateWidget(const Counter&) override { ++widget().events->updates; }
        Widget build(BuildContext& context) override {
            // Registers a dependency on the nearest Place, so the label is rebuilt when the
            // ancestor changes; without a Place above it the pointer is null and the label says
            // "nowhere".
            const Place* place = context.dependOn<Place>();
            return GestureDetector{
                .onTap = [this] { setState([this] { ++count; }); },
                .child = SizedBox{.width = 100.0,
                                  .height = 40.0,
                                  .child = Text{.data = (place ? place->name : std::string("nowhere")) + " " +
                                                        std::to_string(count)}}};
        }
    };
};

// Puts the keyed counter in one of its places, or in none; each place is a different kind of parent.
struct Host {
    std::shared_ptr<Events> events;
    GlobalKey<Counter::State> counterKey;

    class State : public ui::State<Host> {
    public:
        int where = 0; // 0 left, 1 right, 2 the list, -1 nowhere
        // Gives the counter to the one place that matches where and an empty widget to the others,
        // so the key is used at most once per frame.
        Widget counterIf(int here) {
            return where == here ? Widget(Counter{.events = widget().events, .key = widget().counterKey})
                                 : Widget{};
        }
        Widget build(BuildContext&) override {
            std::vector<Widget> column;
            // The padding exists just while the counter is here, so arriving and leaving also
            // change the number of children in the column.
            if (where == 1)
                column.emplace_back(Padding{.padding = EdgeInsets::all(4), .child = counterIf(1)});
            column.emplace_back(Text{.data = "right"});
            return Row{
                .children = {
                    SizedBox{.width = 120.0,
                             .child = Place{.name = "left", .child = Center{.child = counterIf(0)}}},
                    SizedBox{.width = 120.0,
                             .child = Place{.name = "right", .child = Column{.children = column}}},
                    Expanded{
                        .child =
                            Place{.name = "list",
                                  .child = ListView{.itemCount = 30,
                                                    .itemBuilder = [this](BuildContext&, int i) -> Widget {
                                                        // The counter takes the place of row 3, near enough
                                                        // to the top to be built without scrolling; "row 3"
                                                        // is missing while it is there.
                                                        if (i == 3 && where == 2)
                                                            return Counter{.events = widget().events,
                                                                           .key = widget().counterKey};
                                                        return SizedBox{
                                                            .height = 40.0,
                                                            .child =
                                                                Text{.data = "row " + std::to_string(i)}};
                                                    }}}},
                }};
        }
    };
};

// The tester is declared last and so is destroyed first, while the key and the events its tree
// uses still exist.
struct Fixture {
    std::shared_ptr<Events> events = std::make_shared<Events>();
    GlobalKey<Counter::State> key{"counter"};
    WidgetTester tester{{.size = {400, 400}}};

    Fixture() { tester.pumpWidget(Host{.events = events, .counterKey = key}); }
    // Changes the place inside setState and pumps a single frame, so the removal from the old
    // parent and the arrival at the new one fall into the same frame. That is what lets the state
    // be kept.
    void moveTo(int where) {
        auto& host = tester.state<Host::State>(find::type<Host>());
        host.setState([&] { host.where = where; });
        tester.pump();
    }
    // The text has to be the full label, such as "left 0", so a tap also checks the current place
    // and count.
    void tap(const std::string& text) { tester.tap(find::text(text)); }
};

TEST(GlobalKey, AStateMovedToAnotherParentKeepsItsCountAndFollowsItsNewAncestors) {
    Fixture f;
    f.tap("left 0");
    f.tap("left 1");
    // Kept as a raw pointer for comparison: the key must go on returning this same object, not an
    // equal one.
    Counter::State* state = f.key.currentState();
    ASSERT_NE(state, nullptr);

    // The old place builds first here; going back, the new place does.
    for (auto [where, name] : {std::pair{1, "right"}, {0, "left"}, {1, "right"}}) {
        f.moveTo(where);
        EXPECT_EQ(f.key.currentState(), state) << name;
        EXPECT_TRUE(f.tester.exists(find::text(std::string(name) + " 2"))) << name;
    }
    // Three moves give three deactivations, each matched by an activation, with the single init
    // from the first frame and no disposal.
    EXPECT_EQ(f.events->inits, 1);
    EXPECT_EQ(f.events->disposals, 0);
    EXPECT_EQ(f.events->deactivations, 3);
    EXPECT_EQ(f.events->activations, 3);
    EXPECT_EQ(f.events->updates, 3) << "each move brings a new widget";

    // Its render object moved too: it takes the taps at its new place.
    Rect at = f.tester.rectOf(find::text("right 2"));
    // The left column is 120 wide and the right one spans 120 to 240, so these bounds place the
    // label in the right column.
    EXPECT_GE(at.left, 120);
    EXPECT_LT(at.left, 240);
    f.tap("right 2");
    EXPECT_TRUE(f.tester.exists(find::text("right 3")));
    EXPECT_EQ(f.tester.count(find::type<Counter>()), 1u);
}

TEST(GlobalKey, AStateMovedIntoAndOutOfALazyListKeepsItsCount) {
    Fixture f;
    f.tap("left 0");
    f.moveTo(2);
    EXPECT_EQ(f.key.currentState()->count, 1);
    EXPECT_TRUE(f.tester.exists(find::text("list 1")));
    EXPECT_FALSE(f.tester.exists(find::text("row 3")));
    // The second tap, made inside the list, raises the count from 1 to 2, which the label must
    // still show after the move out.
    f.tap("list 1");
    f.moveTo(1);
    EXPECT_TRUE(f.tester.exists(find::text("right 2")));
    EXPECT_TRUE(f.tester.exists(find::text("row 3")));
    EXPECT_EQ(f.events->inits, 1);
    EXPECT_EQ(f.events->disposals, 0);
}

TEST(GlobalKey, AStateRemovedForAFrameIsDisposedAtItsEndAndComesBackNew) {
    Fixture f;
    f.tap("left 0");
    // No place matches -1, so the key is not claimed again before the frame ends.
    f.moveTo(-1);
    EXPECT_EQ(f.key.currentState(), nullptr);
    EXPECT_EQ(f.events->deactivations, 1);
    EXPECT_EQ(f.events->disposals, 1) << "disposed at the end of the frame that removed it";
    f.moveTo(1);
    // The count of 1 went with the disposed state, so the new state starts at 0 and makes a second
    // init.
    EXPECT_TRUE(f.tester.exists(find::text("right 0")));
    EXPECT_EQ(f.events->inits, 2);
}

// Builds the same keyed counter twice: side by side, or under two different parents.
struct Twice {
    std::shared_ptr<Events> events;
    GlobalKey<Counter::State> counterKey;

    class State : public ui::State<Twice> {
    public:
        bool apart = false;
        Widget build(BuildContext&) override {
            // Two separate widgets that share one key; both are built on purpose in the same
            // frame.
            Widget a = Counter{.events = widget().events, .key = widget().counterKey};
            Widget b = Counter{.events = widget().events, .key = widget().counterKey};
            if (apart)
                return Column{.children = {Place{.name = "one", .child = a},
                                           Center{.child = Place{.name = "two", .child = b}}}};
            return Place{.name = "one", .child = Column{.children = {a, b}}};
        }
    };
};

TEST(GlobalKey, AKeyUsedTwiceInOneFrameIsAnErrorThatBreaksNothing) {
    log::Capture logged;
    auto events = std::make_shared<Events>();
    GlobalKey<Counter::State> key{"twice"};
    WidgetTester tester;
    tester.pumpWidget(Twice{.events = events, .counterKey = key});
    EXPECT_TRUE(logged.contains("global key is used by two widgets"));
    EXPECT_EQ(tester.count(find::type<Counter>()), 2u);
    ASSERT_NE(key.currentState(), nullptr);
    auto& twice = tester.state<Twice::State>(find::type<Twice>());
    // Toggles apart to true, false, true, false, so the clash is met in both layouts and while
    // changing in either direction.
    for (int step = 0; step < 4; ++step) {
        twice.setState([&] { twice.apart = !twice.apart; });
        tester.pump();
        EXPECT_EQ(tester.count(find::type<Counter>()), 2u) << step;
        EXPECT_NE(key.currentState(), nullptr) << step;
    }
    // Replacing the root drops both counters. The balance of inits and disposals then shows that
    // no state was left behind or disposed twice, however many were made on the way.
    tester.window().setRoot(SizedBox{});
    tester.pump();
    EXPECT_EQ(events->inits, events->disposals);
    EXPECT_EQ(key.currentState(), nullptr);
}

} // namespace
} // namespace pelmora::ui
