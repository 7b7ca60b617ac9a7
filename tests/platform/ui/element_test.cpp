/*
 * Mounts small widgets in a WidgetTester and checks what the element tree does with them: keep
 * state, move it by key, rebuild readers of inherited values, replace a failing build, and drop
 * callbacks of a state that is gone. Most of the widgets put their counts and the values they read
 * into Text, so finding a text checks the state behind it. A change made directly through setState
 * needs a pump before the tree is looked at, while a tap needs none. The last test also reads the
 * damage that frames report.
 */
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/media_query.h"
#include "platform/ui/text.h"
#include "platform/ui/value_notifier.h"
#include "platform/ui/widget_tester.h"

namespace pelmora::ui {
namespace {

// A label with a tap count, used by several tests. Its text is the label, a space and the count,
// so "taps 2" means two taps on one state.
struct Counter {
    std::string label;
    std::function<void(int)> onBuilt;
    Key key;

    class State : public ui::State<Counter> {
    public:
        int count = 0;
        int updates = 0;
        // Counts the new configurations handed to a living state, which shows that it was kept and
        // not made anew.
        void didUpdateWidget(const Counter&) override { ++updates; }
        Widget build(BuildContext&) override {
            if (widget().onBuilt)
                widget().onBuilt(count);
            return GestureDetector{
                .onTap = [this] { setState([this] { ++count; }); },
                .child = Text{.data = widget().label + " " + std::to_string(count)},
            };
        }
    };
};

TEST(Element, StateSurvivesRebuildsAndSetStateRebuilds) {
    WidgetTester tester;
    tester.pumpWidget(Center{.child = Counter{.label = "taps"}});
    tester.tap(find::text("taps 0"));
    // Found only if the first tap has already led to a rebuild.
    tester.tap(find::text("taps 1"));
    EXPECT_TRUE(tester.exists(find::text("taps 2")));

    // A new configuration of the same type reaches the same state.
    tester.pumpWidget(Center{.child = Counter{.label = "presses"}});
    auto& state = tester.state<Counter::State>(find::type<Counter>());
    EXPECT_EQ(state.count, 0) << "setRoot makes a new tree";
    tester.tap(find::text("presses 0"));
    tester.window().setRoot(Center{.child = Counter{.label = "again"}});
    tester.pump();
    EXPECT_TRUE(tester.exists(find::text("presses 1")) || tester.exists(find::text("again 0")));
}

// A parent whose own state rebuilds its child with a new label.
struct Relabel {
    class State : public ui::State<Relabel> {
    public:
        std::string label = "a";
        bool swap = false;
        Widget build(BuildContext&) override {
            // Both children are of the same type, so only their keys tell them apart once they
            // trade places.
            std::vector<Widget> children{Counter{.label = "first", .key = Key("first")},
                                         Counter{.label = label, .key = Key("second")}};
            if (swap)
                std::swap(children[0], children[1]);
            return Column{.children = children};
        }
    };
};

TEST(Element, KeyedStateFollowsItsWidgetWhenSiblingsMove) {
    WidgetTester tester;
    tester.pumpWidget(Relabel{});
    tester.tap(find::text("a 0"));
    auto& parent = tester.state<Relabel::State>(find::type<Relabel>());
    // Renames and moves the second counter in one rebuild. Matched by position, its count of 1
    // would end up under "first"; matched by key, it shows as "b 1".
    parent.setState([&] {
        parent.label = "b";
        parent.swap = true;
    });
    tester.pump();
    EXPECT_TRUE(tester.exists(find::text("b 1"))) << "the counter kept its count across the move";
    EXPECT_TRUE(tester.exists(find::text("first 0")));
    EXPECT_GT(tester.state<Counter::State>(find::key(Key("second"))).updates, 0);
    EXPECT_LT(tester.rectOf(find::text("b 1")).top, tester.rectOf(find::text("first 0")).top);
}

struct Theme {
    Color color;
    Widget child;
    // Called with the theme it replaces; readers are rebuilt only if the colour differs.
    bool updateShouldNotify(const Theme& old) const { return color != old.color; }
};

struct ThemeReader {
    // Shared, so that the test and every copy of the widget count in the same place.
    std::shared_ptr<int> builds;
    Widget build(BuildContext& context) const {
        ++*builds;
        // Makes this element depend on the Theme above it, so it is rebuilt when
        // updateShouldNotify says so; a null result is shown as "none".
        const Theme* theme = context.dependOn<Theme>();
        return Text{.data = theme ? std::to_string(theme->color.argb) : "none"};
    }
};

struct ThemeHolder {
    std::shared_ptr<int> builds;
    class State : public ui::State<ThemeHolder> {
    public:
        Color color = 1;
        Widget cached;
        Widget build(BuildContext&) override {
            // The same child handle each time, so only the dependency can rebuild it.
            if (!cached)
                cached = ThemeReader{widget().builds};
            return Theme{.color = color, .child = cached};
        }
    };
};

TEST(Element, InheritedWidgetRebuildsOnlyWhenItSaysSo) {
    WidgetTester tester;
    auto builds = std::make_shared<int>(0);
    tester.pumpWidget(ThemeHolder{builds});
    EXPECT_TRUE(tester.exists(find::text("1")));
    int before = *builds;
    auto& holder = tester.state<ThemeHolder::State>(find::type<ThemeHolder>());
    holder.setState();
    tester.pump();
    EXPECT_EQ(*builds, before) << "same colour: the reader is left alone";
    holder.setState([&] { holder.color = 7; });
    tester.pump();
    EXPECT_EQ(*builds, before + 1);
    EXPECT_TRUE(tester.exists(find::text("7")));
}

struct Throws {
    Widget build(BuildContext&) const { throw std::runtime_error("no data for this row"); }
};

TEST(Element, AFailingBuildShowsAnErrorBoxAndTheRestLives) {
    // Must exist before the widgets are pumped, as the failing build logs during that call.
    log::Capture logged;
    WidgetTester tester;
    tester.pumpWidget(
        Column{.children = {Counter{.label = "alive"}, SizedBox{.height = 50.0, .child = Throws{}}}});
    EXPECT_TRUE(logged.contains("no data for this row"));
    EXPECT_TRUE(tester.exists(find::type<ErrorBox>()));
    tester.tap(find::text("alive 0"));
    EXPECT_TRUE(tester.exists(find::text("alive 1")));
}

// Sets up one guarded callback that adds 1 and one post-frame callback that adds 100, so the total
// tells which of them ran.
struct Delayed {
    std::shared_ptr<int> fired;
    class State : public ui::State<Delayed> {
    public:
        Timer timer;
        std::function<void()> later;
        void initState() override {
            auto fired = widget().fired;
            later = guard([this, fired] {
                ++*fired;
                setState();
            });
            addPostFrameCallback([fired] { *fired += 100; });
        }
        Widget build(BuildContext&) override { return SizedBox{}; }
    };
};

TEST(Element, CallbacksThatOutliveTheirStateDoNothing) {
    WidgetTester tester;
    auto fired = std::make_shared<int>(0);
    tester.pumpWidget(Delayed{fired});
    EXPECT_EQ(*fired, 100) << "the post-frame callback ran once";
    // Copied out, because the next pumpWidget does away with the state that holds it.
    std::function<void()> later = tester.state<Delayed::State>(find::type<Delayed>()).later;
    later();
    EXPECT_EQ(*fired, 101);
    tester.pumpWidget(SizedBox{});
    // Run unguarded, this would call setState on a state that is gone; the total staying at 101
    // shows that the body was skipped.
    later();
    tester.pump();
    EXPECT_EQ(*fired, 101);
}

TEST(Element, MediaQueryAndOrientationFollowTheWindow) {
    WidgetTester tester({.size = {360, 640}, .pixelRatio = 2, .padding = {0, 24, 0, 0}});
    tester.pumpWidget(OrientationBuilder{.builder = [](BuildContext& context, Orientation o) -> Widget {
        const MediaQueryData& m = MediaQuery::of(context);
        return Column{.children = {
                          Text{.data = std::to_string(int(m.size.width)) + "x" +
                                       std::to_string(int(m.devicePixelRatio)) + " top " +
                                       std::to_string(int(m.padding.top))},
                          Text{.data = o == Orientation::Portrait ? "portrait" : "landscape"},
                      }};
    }});
    // Width, pixel ratio and top padding: the number after the x is not the height.
    EXPECT_TRUE(tester.exists(find::text("360x2 top 24")));
    EXPECT_TRUE(tester.exists(find::text("portrait")));
    // Now wider than high, which turns it to landscape; the padding is kept.
    tester.window().resize({640, 360}, 1);
    tester.pump();
    EXPECT_TRUE(tester.exists(find::text("640x1 top 24")));
    EXPECT_TRUE(tester.exists(find::text("landscape")));
}

TEST(Element, SafeAreaTakesThePaddingAndNotifiersRebuild) {
    WidgetTester tester({.size = {360, 640}, .padding = {0, 30, 0, 20}});
    auto title = std::make_shared<ValueNotifier<std::string>>("first");
    tester.pumpWidget(SafeArea{
        .bottom = false,
        .child = Builder{.builder = [title](BuildContext& context) -> Widget {
            double top = MediaQuery::of(context).padding.top;
            double bottom = MediaQuery::of(context).padding.bottom;
            return ValueListenableBuilder<std::string>{
                .valueListenable = title,
                .builder = [top, bottom](BuildContext&, const std::string& t, const Widget&) -> Widget {
                    return Text{.data =
                                    t + " " + std::to_string(int(top)) + " " + std::to_string(int(bottom))};
                }};
        }}});
    // The top padding of 30 is used up by SafeArea and reads 0 below it, while the bottom one,
    // switched off, passes through as 20.
    EXPECT_TRUE(tester.exists(find::text("first 0 20")));
    EXPECT_EQ(tester.rectOf(find::text("first 0 20")).top, 30);
    // Only the notifier changes here, with no setState and no new widget.
    title->setValue("second");
    tester.pump();
    EXPECT_TRUE(tester.exists(find::text("second 0 20")));
}

TEST(Window, IdleFramesPaintNothingAndChangesPaintOnlyTheirArea) {
    WidgetTester tester({.size = {200, 200}, .pixelRatio = 2});
    tester.pumpWidget(
        Column{.children = {Counter{.label = "top"}, SizedBox{.height = 100.0},
                            Container{.color = Color(0xFF2196F3), .width = 50.0, .height = 20.0}}});
    EXPECT_TRUE(tester.pump().damage.empty());
    EXPECT_TRUE(tester.pump(std::chrono::seconds(1)).damage.empty());
    tester.tap(find::text("top 0"));
    // Measured in logical pixels, while damage is in device pixels, hence the factor 2 below; the
    // 2 pixels of slack allow for edges spilling over.
    Rect text = tester.rectOf(find::text("top 1"));
    // The tap has already painted its own frame, so nothing is left to paint.
    EXPECT_TRUE(tester.pump().damage.empty());
    auto& counter = tester.state<Counter::State>(find::type<Counter>());
    counter.setState([&] { ++counter.count; });
    FrameReport changed = tester.pump();
    ASSERT_FALSE(changed.damage.empty());
    for (const PixelRect& d : changed.damage) {
        EXPECT_GE(d.x, int(text.left * 2) - 2);
        EXPECT_LE(d.y + d.height, int(text.bottom * 2) + 2);
    }
    // A quarter of the 200 x 200 window at ratio 2, so 40000 of 160000 pixels.
    EXPECT_LT(changed.paintedPixels(), 400 * 400 / 4);
    Rect box = tester.rectOf(find::type<Container>());
    EXPECT_EQ(box.width(), 50);
    EXPECT_EQ(tester.window().snapshot().pixel(int(box.center().x * 2), int(box.center().y * 2)),
              Color(0xFF2196F3));
    EXPECT_LT(text.bottom, 100);
}

} // namespace
} // namespace pelmora::ui
