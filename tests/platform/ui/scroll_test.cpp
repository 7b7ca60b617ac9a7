#include <gtest/gtest.h>

#include "platform/base/device_profile.h"
#include "platform/ui/box.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_tester.h"

namespace pelmora::ui {
namespace {

Widget row(int i, double height = 50) {
    return SizedBox{.height = height, .child = Text{.data = "row " + std::to_string(i)}};
}

TEST(ListView, BuildsOnlyWhatIsNearTheScreen) {
    WidgetTester tester({.size = {200, 400}});
    auto built = std::make_shared<int>(0);
    tester.pumpWidget(ListView{.itemCount = 10000, .itemBuilder = [built](BuildContext&, int i) {
                                   ++*built;
                                   return row(i);
                               }});
    EXPECT_TRUE(tester.exists(find::text("row 0")));
    EXPECT_TRUE(tester.exists(find::text("row 7")));
    EXPECT_FALSE(tester.exists(find::text("row 30")));
    EXPECT_LT(*built, 20);
}

TEST(ListView, DragFlingAndWheelMoveItAndTheControllerSeesIt) {
    ScopedDeviceProfile android(DeviceProfile{});
    WidgetTester tester({.size = {200, 400}});
    auto controller = std::make_shared<ScrollController>();
    std::vector<ScrollNotification::Kind> kinds;
    tester.pumpWidget(
        NotificationListener{.onNotification =
                                 [&](const ScrollNotification& n) {
                                     if (kinds.empty() || kinds.back() != n.kind)
                                         kinds.push_back(n.kind);
                                     return false;
                                 },
                             .child = ListView{.controller = controller,
                                               .itemCount = 100,
                                               .itemBuilder = [](BuildContext&, int i) { return row(i); }}});
    tester.dragFrom({100, 300}, {0, -200});
    EXPECT_NEAR(controller->offset(), 200, 1.0) << "the drag takes the slop along once it wins";
    EXPECT_TRUE(tester.exists(find::text("row 5")));
    tester.pumpAndSettle();
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds.front(), ScrollNotification::Kind::Start);
    EXPECT_EQ(kinds.back(), ScrollNotification::Kind::End);

    double before = controller->offset();
    tester.dragFrom({100, 300}, {0, -100}, std::chrono::milliseconds(40), 4);
    double released = controller->offset();
    tester.pumpAndSettle();
    EXPECT_GT(controller->offset(), released + 100) << "a quick release flings on";
    EXPECT_GT(released, before);

    controller->jumpTo(0);
    tester.pump();
    tester.wheel({100, 100}, {0, 120});
    EXPECT_DOUBLE_EQ(controller->offset(), 120);
    // Clamped at the ends on Android.
    tester.dragFrom({100, 100}, {0, 400});
    EXPECT_DOUBLE_EQ(controller->offset(), 0);
    controller->jumpTo(1e9);
    tester.pump();
    EXPECT_DOUBLE_EQ(controller->offset(), 100 * 50 - 400);
    EXPECT_TRUE(tester.exists(find::text("row 99")));
}

TEST(ListView, BouncesBackOnIPhone) {
    DeviceProfile iphone;
    iphone.platform = Platform::IPhone;
    ScopedDeviceProfile scoped(iphone);
    WidgetTester tester({.size = {200, 400}});
    auto controller = std::make_shared<ScrollController>();
    tester.pumpWidget(ListView{.controller = controller,
                               .itemCount = 30,
                               .itemBuilder = [](BuildContext&, int i) { return row(i); }});
    int p = tester.pointerDown({100, 100});
    for (int y = 110; y <= 300; y += 10) {
        tester.pump(std::chrono::milliseconds(16));
        tester.pointerMove(p, {100, double(y)});
    }
    tester.pump();
    EXPECT_LT(controller->offset(), -20) << "pulled past the top";
    tester.pointerUp(p);
    tester.pumpAndSettle();
    EXPECT_NEAR(controller->offset(), 0, 0.5);
}

TEST(ListView, ATapOnARowIsATapAndADragIsNot) {
    WidgetTester tester({.size = {200, 400}});
    int tapped = -1;
    tester.pumpWidget(ListView{.itemCount = 50, .itemBuilder = [&](BuildContext&, int i) -> Widget {
                                   return GestureDetector{.onTap = [&tapped, i] { tapped = i; },
                                                          .child = row(i)};
                               }});
    tester.tap(find::text("row 3"));
    EXPECT_EQ(tapped, 3);
    tapped = -1;
    tester.drag(find::text("row 4"), {0, -100});
    EXPECT_EQ(tapped, -1);
}

struct Remembers {
    int index;
    class State : public ui::State<Remembers> {
    public:
        int taps = 0;
        bool wantKeepAlive() const override { return true; }
        Widget build(BuildContext&) override {
            return GestureDetector{.onTap = [this] { setState([this] { ++taps; }); },
                                   .child = row(widget().index, 100)};
        }
    };
};

TEST(ListView, KeptAliveRowsComeBackAsTheyWereLeft) {
    WidgetTester tester({.size = {200, 300}});
    auto controller = std::make_shared<ScrollController>();
    tester.pumpWidget(ListView{.controller = controller,
                               .itemCount = 40,
                               .itemBuilder = [](BuildContext&, int i) { return Remembers{i}; }});
    tester.tap(find::text("row 0"));
    controller->jumpTo(2000);
    tester.pump();
    EXPECT_FALSE(tester.exists(find::text("row 0")));
    controller->jumpTo(0);
    tester.pump();
    auto rows = tester.findAll(find::type<Remembers>());
    ASSERT_FALSE(rows.empty());
    auto* first = dynamic_cast<Remembers::State*>(rows.front()->state());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->widget().index, 0);
    EXPECT_EQ(first->taps, 1);
}

TEST(GridView, LaysOutCellsInColumnsWithSpacing) {
    WidgetTester tester({.size = {210, 400}});
    tester.pumpWidget(GridView{
        .crossAxisCount = 2,
        .mainAxisSpacing = 10,
        .crossAxisSpacing = 10,
        .padding = EdgeInsets::all(10),
        .itemCount = 9999,
        .itemBuilder = [](BuildContext&, int i) { return Text{.data = "cell " + std::to_string(i)}; }});
    Rect a = tester.rectOf(find::text("cell 0")), b = tester.rectOf(find::text("cell 1")),
         c = tester.rectOf(find::text("cell 2"));
    EXPECT_EQ(a.topLeft(), (Offset{10, 10}));
    EXPECT_EQ(b.left, 10 + 90 + 10);
    EXPECT_EQ(c.top, 10 + 90 + 10);
    EXPECT_FALSE(tester.exists(find::text("cell 40")));
}

TEST(PageView, SnapsToPagesAndReportsTheChange) {
    WidgetTester tester({.size = {300, 200}});
    auto controller = std::make_shared<PageController>();
    std::vector<int> pages;
    tester.pumpWidget(
        PageView{.controller = controller,
                 .onPageChanged = [&](int p) { pages.push_back(p); },
                 .children = {Text{.data = "one"}, Text{.data = "two"}, Text{.data = "three"}}});
    tester.dragFrom({250, 100}, {-200, 0}, std::chrono::milliseconds(800));
    tester.pumpAndSettle();
    EXPECT_DOUBLE_EQ(controller->page(), 1);
    EXPECT_EQ(pages, std::vector<int>{1});
    tester.dragFrom({150, 100}, {-60, 0}, std::chrono::milliseconds(800));
    tester.pumpAndSettle();
    EXPECT_DOUBLE_EQ(controller->page(), 1) << "a short slow drag falls back";
    controller->animateToPage(2, std::chrono::milliseconds(300));
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(find::text("three")));
    EXPECT_EQ(pages.back(), 2);
}

TEST(PageView, NeverScrollingPhysicsIgnoresDrags) {
    WidgetTester tester({.size = {300, 200}});
    auto controller = std::make_shared<PageController>(1);
    tester.pumpWidget(PageView{.controller = controller,
                               .physics = ScrollPhysics::never(),
                               .children = {Text{.data = "one"}, Text{.data = "two"}}});
    EXPECT_TRUE(tester.exists(find::text("two")));
    tester.dragFrom({250, 100}, {-200, 0});
    tester.pumpAndSettle();
    EXPECT_DOUBLE_EQ(controller->page(), 1);
}

} // namespace
} // namespace pelmora::ui
