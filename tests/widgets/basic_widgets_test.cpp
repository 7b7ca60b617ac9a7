/*
 * Builds the basic widgets in a WidgetTester, moves its clock on with pump and checks rectangles,
 * pictures, animation values and navigation. Several tests pump a changed widget under the same
 * key, so that the existing state gets the new settings and its reaction can be seen. Others
 * measure the layout or tap at known points. Two tests also take screenshots.
 */
#include <gtest/gtest.h>

#include "kit_harness.h"
#include "platform/base/device_profile.h"
#include "platform/ui/flex.h"
#include "platform/ui/icon.h"
#include "platform/ui/image.h"
#include "widgets/basic/custom_activity_indicator.h"
#include "widgets/basic/custom_app_bar.h"
#include "widgets/basic/custom_button.h"
#include "widgets/basic/custom_progress.h"
#include "widgets/basic/custom_safe_area.h"
#include "widgets/image/cover_image.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::widgets {
namespace {

using namespace std::chrono_literals;

TEST(ActivityIndicator, SizeAndPictureFollowTheSettings) {
    testing::useResources();
    struct Case {
        LoadingSize size;
        LoadingColor color;
        double side;
        const char* picture;
    };
    // Each case has its own tester, so nothing is left over from the one before. Finding the
    // picture by name proves the colour, and its rectangle proves the size.
    for (const Case& c : {Case{LoadingSize::normal, LoadingColor::white, 24, "Images/white-loading"},
                          Case{LoadingSize::small, LoadingColor::black, 20, "Images/black-loading"},
                          Case{LoadingSize::xSmall, LoadingColor::black, 16, "Images/black-loading"}}) {
        ui::WidgetTester tester;
        tester.pumpWidget(CustomActivityIndicator{.loadingColor = c.color, .size = c.size});
        tester.pump();
        EXPECT_EQ(tester.rectOf(ui::find::picture(c.picture)).size(), ui::Size::square(c.side)) << c.picture;
    }
}

TEST(ActivityIndicator, TurnsWhileItRepeatsAndStopsOrResetsWhenTold) {
    testing::useResources();
    ui::WidgetTester tester;
    // The key stays the same from call to call, so the state and its controller live on and only
    // the animating setting changes.
    auto show = [&](AnimatingType animating) {
        tester.pumpWidget(CustomActivityIndicator{.animating = animating, .key = "spinner"});
    };
    auto turns = [&] {
        return tester.state<CustomActivityIndicator::State>(ui::find::key("spinner")).controller()->value();
    };
    show(AnimatingType::repeat);
    tester.pump(500ms);
    tester.pump(500ms);
    // Two pumps of 500 ms make 1 s, half of a 2 s turn. The tolerance of 0.02 turns is 40 ms.
    EXPECT_NEAR(turns(), 0.5, 0.02) << "one turn in 2 s";
    show(AnimatingType::stop);
    tester.pump(500ms);
    // Read only after a pump in the stopped state; the same value after another 500 ms shows that
    // the picture holds its angle, while a reset goes back to exactly 0.
    const double stopped = turns();
    tester.pump(500ms);
    EXPECT_EQ(turns(), stopped);
    show(AnimatingType::reset);
    tester.pump();
    EXPECT_EQ(turns(), 0);

    // A second tester gives a new controller that has not turned yet. Shown with forward from the
    // outset, it still stands at 0 after 500 ms.
    ui::WidgetTester still;
    still.pumpWidget(CustomActivityIndicator{.animating = AnimatingType::forward, .key = "spinner"});
    still.pump(500ms);
    EXPECT_EQ(still.state<CustomActivityIndicator::State>(ui::find::key("spinner")).controller()->value(), 0);
}

TEST(ProgressPainter, BarsOfAValueAndOfTheCycle) {
    // Gives the bars as pairs of left and right ends for a width of 100. Either value or t is set:
    // value for a known progress, t for the place in the endless cycle.
    auto bars = [](std::optional<double> value, std::optional<double> t) {
        return CustomProgressPainter(0xFF9E9E9E, 0xFF2196F3, value, t).bars(100);
    };
    using Spans = std::vector<std::pair<double, double>>;
    EXPECT_EQ(bars(0.25, {}), (Spans{{0, 25}}));
    // Values are held between 0 and 1: 1.5 fills the width and stops at 100, and -0.2 leaves no
    // bar at all rather than one of negative width.
    EXPECT_EQ(bars(1.5, {}), (Spans{{0, 100}}));
    EXPECT_EQ(bars(-0.2, {}), Spans{});
    EXPECT_EQ(bars({}, 0.0), Spans{}) << "nothing at the start of the cycle";
    // At 0.3 of the cycle there is a single bar, and its right end is already past the middle.
    const auto early = bars({}, 0.3);
    ASSERT_EQ(early.size(), 1u);
    EXPECT_GT(early[0].second, 50);
    const auto late = bars({}, 0.8);
    ASSERT_EQ(late.size(), 1u) << "bar 1 has gone off the right, bar 2 is under way";
    EXPECT_GT(late[0].second, late[0].first);
}

// One key throughout, so the same state has to start its cycle when the value goes away and stop
// it when a value comes back. A full bar counts as a value too.
TEST(Progress, RunsItsCycleExactlyWhileItHasNoValue) {
    ui::WidgetTester tester;
    tester.pumpWidget(CustomProgress{.value = 0.5, .key = "bar"});
    EXPECT_FALSE(tester.state<CustomProgress::State>(ui::find::key("bar")).animating());
    tester.pumpWidget(CustomProgress{.key = "bar"});
    EXPECT_TRUE(tester.state<CustomProgress::State>(ui::find::key("bar")).animating());
    tester.pumpWidget(CustomProgress{.value = 1, .key = "bar"});
    EXPECT_FALSE(tester.state<CustomProgress::State>(ui::find::key("bar")).animating());
}

TEST(AppBar, TheBackArrowShowsOnlyWhereTheRouteCanPop) {
    ui::WidgetTester tester;
    tester.pumpWidget(testing::kitApp());
    tester.pumpAndSettle();
    auto* navigator = GlobalContext::appNavigator();
    // Makes a new bar at each call, since each page's builder needs one of its own. Without an
    // argument the left widget is empty and the arrow may show.
    auto bar = [](ui::Widget left = {}) {
        return CustomAppBar{.title = ui::Text{.data = "Settings", .style = theme::CTextStyle::PLargeWhite},
                            .leftWidget = std::move(left)};
    };
    const auto backArrow = ui::find::icon(ui::IconData::code(0xE5E0));
    // Replacing the start page instead of pushing onto it leaves a single route, so there is
    // nothing to go back to.
    navigator->pushReplacement(CustomPageRoute::make(
        {.builder = [&](ui::BuildContext&) -> ui::Widget { return ui::Column{.children = {bar()}}; }}));
    tester.pumpAndSettle();
    EXPECT_FALSE(tester.exists(backArrow)) << "the first page";

    // Now there is a page below, so the same bar shows its arrow.
    navigator->push(CustomPageRoute::make({.builder = [&](ui::BuildContext&) -> ui::Widget {
        return ui::Column{
            .children = {bar(), CustomProgress{.value = 0.6, .backgroundColor = theme::CColors::White}}};
    }}));
    tester.pumpAndSettle();
    ASSERT_TRUE(tester.exists(backArrow));
    const ui::Rect arrow = tester.rectOf(backArrow);
    EXPECT_EQ(arrow.left, 16);
    EXPECT_EQ(arrow.top, 10);
    EXPECT_EQ(tester.rectOf(ui::find::type<CustomAppBar>()).height(), 44);
    testing::screenshot(tester, "app_bar_and_progress");
    // The tap has to pop the pushed page, which leaves one route in the history.
    tester.tap(backArrow);
    tester.pumpAndSettle();
    EXPECT_EQ(navigator->history().size(), 1u);

    // This page could pop as well, but a left widget of its own takes the arrow's place.
    navigator->push(CustomPageRoute::make({.builder = [&](ui::BuildContext&) -> ui::Widget {
        return ui::Column{.children = {bar(ui::Text{.data = "left"})}};
    }}));
    tester.pumpAndSettle();
    EXPECT_TRUE(tester.exists(ui::find::text("left")));
    EXPECT_FALSE(tester.exists(backArrow));
}

TEST(Button, ADisabledButtonIgnoresTaps) {
    // Declared before the tester, so that it outlives the button whose callback refers to it.
    int taps = 0;
    ui::WidgetTester tester;
    // Shows the button and taps it once. The second call updates the button already on screen, so
    // a count of 1 at the end means that the disabled tap was dropped and the enabled one counted.
    auto show = [&](bool enable) {
        tester.pumpWidget(
            ui::Center{.child = CustomButton{
                           .onPressed = [&] { ++taps; }, .enable = enable, .child = ui::Text{.data = "go"}}});
        tester.pump();
        tester.tap(ui::find::text("go"));
        tester.pump();
    };
    show(false);
    EXPECT_EQ(taps, 0);
    show(true);
    EXPECT_EQ(taps, 1);
}

TEST(Button, TakesTapsAnywhereInItsBoxNotOnlyOnItsLabel) {
    int taps = 0;
    ui::WidgetTester tester;
    // Aligned to the top left, the box covers x from 0 to 300 and y from 0 to 50, so tap positions
    // can be read as places in the box. The padding starts the label at 30.
    tester.pumpWidget(ui::Align{.alignment = ui::Alignment::topLeft(),
                                .child = CustomButton{.onPressed = [&] { ++taps; },
                                                      .padding = ui::EdgeInsets::only(30, 0, 30, 0),
                                                      .width = 300,
                                                      .height = 50,
                                                      .alignment = ui::Alignment::centerLeft(),
                                                      .child = ui::Text{.data = "about"}}});
    tester.pump();
    // Inside the box but far to the right of the short label; 320 is then 20 past the box's right
    // edge.
    tester.tapAt({250, 25});
    EXPECT_EQ(taps, 1);
    tester.tapAt({320, 25});
    EXPECT_EQ(taps, 1) << "outside the box";
}

TEST(SafeArea, AndroidNeverKeepsTheTopInset) {
    for (Platform platform : {Platform::Android, Platform::IPhone}) {
        // Made before the tester and gone after it in each round, so one platform's profile does
        // not reach into the next round.
        ScopedDeviceProfile profile({.platform = platform});
        ui::WidgetTester tester({.padding = {0, 30, 0, 20}});
        // The text is stretched over all the room the safe area leaves, so its top edge is the
        // inset kept: 0 on Android, 30 on the iPhone.
        tester.pumpWidget(CustomSafeArea{.child = ui::SizedBox::expand(ui::Text{.data = "in"})});
        tester.pump();
        const ui::Rect box = tester.rectOf(ui::find::text("in"));
        EXPECT_EQ(box.top, platform == Platform::Android ? 0 : 30);
    }
}

TEST(Pictures, EveryPictureTheAppNamesIsThere) {
    testing::useResources();
    std::vector<ui::Widget> cells;
    for (const char* name :
         {"Images/btn_start", "Images/btn_pause",     "Images/btn_continue",   "Images/btn_album",
          "Images/btn_vexil", "Images/btn_retry",     "Images/btn_save_video", "Images/btn_mask",
          "Images/btn_mask_", "Images/sound_n",       "Images/soundH",         "Images/soundL",
          "Images/logo",      "Images/white-loading", "Images/black-loading",  "image/pro-badge",
          "image/plus-badge", "image/prem-badge",     "image/official-badge",  "image/china-flag-badge",
          "image/pattern1",   "image/pattern2",       "image/pattern3",        "image/pattern4"}) {
        ui::Picture picture = ui::loadResourcePicture(name);
        // Checked for each name on its own, so that a failure names the picture.
        EXPECT_TRUE(picture.isVector()) << name;
        cells.emplace_back(ui::Container{.color = 0xFF636672,
                                         .width = 80,
                                         .height = 80,
                                         .margin = ui::EdgeInsets::all(4),
                                         .child = ui::Image{.asset = name, .width = 72, .height = 72}});
    }
    // Fitted to the list: a cell of 80 with a margin of 4 on each side takes 88, so four across
    // make 352, and the 24 names fill six rows, 528 high. More names need a taller screen.
    ui::WidgetTester tester({.size = {352, 528}, .pixelRatio = 2});
    std::vector<ui::Widget> rows;
    // Cuts the cells into rows of four. The min keeps a last, shorter row within the vector: 26
    // cells would end with a row of 2.
    for (std::size_t i = 0; i < cells.size(); i += 4)
        rows.emplace_back(ui::Row{.children = std::vector<ui::Widget>(
                                      cells.begin() + i, cells.begin() + std::min(cells.size(), i + 4))});
    tester.pumpWidget(ui::Column{.children = rows});
    tester.pump();
    testing::screenshot(tester, "pictures");
}

} // namespace
} // namespace pelmora::widgets
