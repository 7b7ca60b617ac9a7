/*
 * Opens dialogs and toasts in the kit's small app, moves the clock by hand and checks what is left
 * on screen and in the navigator's history. A dialog is a route, so it counts in routes() and can
 * be closed by its handle or as the top route, while the toasts of AppDialogs lie in the outer
 * navigator's overlay. A change shows only after frames are pumped, so the tests call settle() or
 * pump before they look. Toasts are reached through static calls, so the fixture hides the last
 * one when a test ends.
 */
#include <gtest/gtest.h>

#include <utility>

#include "kit_harness.h"
#include "platform/ui/flex.h"
#include "platform/ui/gesture_detector.h"
#include "widgets/basic/custom_divider.h"
#include "widgets/dialogs/app_dialogs.h"
#include "widgets/dialogs/custom_alert_dialog.h"
#include "widgets/dialogs/custom_dialog_utils.h"
#include "widgets/dialogs/custom_loading_dialog.h"
#include "widgets/dialogs/custom_toast.h"
#include "widgets/dialogs/custom_widget_dialog.h"
#include "widgets/dialogs/dialog_route.h"
#include "widgets/text_utils.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::widgets {
namespace {

using namespace std::chrono_literals;
using testing::kitApp;

class DialogsTest : public ::testing::Test {
protected:
    DialogsTest() {
        testing::useResources();
        tester.pumpWidget(kitApp());
        tester.pumpAndSettle();
    }
    // The body runs before the members are destroyed, so the toast goes while the tester's tree
    // still exists.
    ~DialogsTest() override { CustomToast::hidden(); }
    // Spinners turn for ever, so a page with one never settles: run the 150 ms fades through.
    void settle() {
        // The first frame starts the clocks of the fades, the long step carries them past their
        // end, and the last frame shows the tree without the routes that have gone.
        tester.pump(16ms);
        tester.pump(400ms);
        tester.pump(16ms);
    }
    // Counts pages and dialogs alike: two dialogs over "/" give 3.
    std::size_t routes() { return GlobalContext::appNavigator()->history().size(); }
    // A white page that counts the taps that reach it.
    void pushTappablePage(int& taps) {
        // The counter is held by reference in the builder and in the tap handler, so it must live
        // for as long as the page can be tapped.
        GlobalContext::appNavigator()->push(
            CustomPageRoute::make({.builder = [&taps](ui::BuildContext&) -> ui::Widget {
                return ui::GestureDetector{.onTap = [&taps] { ++taps; },
                                           .child = testing::page("tap me", 0xFFFFFFFF)};
            }}));
        settle();
    }
    ui::WidgetTester tester;
};

TEST_F(DialogsTest, LoadingHandlesCloseTheirOwnDialogOnly) {
    AppDialogs dialogs;
    auto first = dialogs.showLoadingDialog("登录中");
    auto second = dialogs.showLoadingDialog("Loading...");
    settle();
    EXPECT_EQ(routes(), 3u);
    testing::screenshot(tester, "loading_dialog");

    first->close(); // not on top: taken out from under the second
    settle();
    EXPECT_EQ(routes(), 2u);
    EXPECT_FALSE(tester.exists(ui::find::text("登录中")));
    EXPECT_TRUE(tester.exists(ui::find::text("Loading...")));

    first->close(); // gone: nothing more
    second->close();
    second->close();
    settle();
    // Four closes for two dialogs leave the main page in place: a spent handle must not pop
    // whatever happens to be on top.
    EXPECT_EQ(routes(), 1u);
    EXPECT_TRUE(tester.exists(ui::find::text("/")));
}

TEST_F(DialogsTest, HiddenCustomDialogPopsTheTopRouteButNeverTheFirst) {
    CustomDialogUtils::showCustomDialog({.child = CustomLoadingDialog{.message = "a"}});
    CustomDialogUtils::showCustomDialog({.child = CustomLoadingDialog{.message = "b"}});
    settle();
    // This call takes no handle, so it acts on the top route: "b" goes and "a" stays.
    CustomDialogUtils::hiddenCustomDialog();
    settle();
    EXPECT_TRUE(tester.exists(ui::find::text("a")));
    EXPECT_FALSE(tester.exists(ui::find::text("b")));
    CustomDialogUtils::hiddenCustomDialog();
    CustomDialogUtils::hiddenCustomDialog(); // the main page stays
    settle();
    EXPECT_EQ(routes(), 1u);

    GlobalContext::appNavigator()->pushNamed("/second");
    settle();
    CustomDialogUtils::hiddenCustomDialog(); // with no dialog it closes the page
    settle();
    EXPECT_EQ(routes(), 1u);
}

TEST_F(DialogsTest, OnPopRunsOnceWhateverClosesTheDialog) {
    int pops = 0;
    auto handle = CustomDialogUtils::showCustomDialog(
        {.child = CustomLoadingDialog{.message = "x"}, .onPop = [&] { ++pops; }});
    settle();
    CustomDialogUtils::hiddenCustomDialog();
    // Comes before any frame has run, so the second close meets a dialog that is still on its way
    // out. onPop must not be called again for it.
    handle.close();
    settle();
    EXPECT_EQ(pops, 1);
    EXPECT_FALSE(handle.isOpen());
}

TEST_F(DialogsTest, ADialogWithADurationClosesOnceHoweverOftenItBuilds) {
    // An extra page is needed here: the first route is never popped, so over "/" alone a second
    // close by the timer would go unnoticed.
    GlobalContext::appNavigator()->pushNamed("/second");
    settle();
    CustomDialogUtils::showToast("saved", ui::IconData::named("check"));
    tester.pump(16ms);
    for (int i = 0; i < 5; ++i) { // each resize builds the dialog again
        tester.window().resize({360.0 + i, 640}, 1);
        tester.pump(100ms);
    }
    EXPECT_TRUE(tester.exists(ui::find::text("saved")));
    // The text was still there 516 ms after the call (16 + 5 × 100). This step reaches 1116 ms,
    // and settle() leaves time for the closing fade.
    tester.pump(600ms);
    settle();
    EXPECT_FALSE(tester.exists(ui::find::text("saved")));
    EXPECT_EQ(routes(), 2u) << "the page under the dialog stays";
}

TEST_F(DialogsTest, TheBarrierIsBlackAtSevenTenthsAndTakesTheTouches) {
    int taps = 0;
    pushTappablePage(taps);
    CustomDialogUtils::showCustomDialog({.child = CustomLoadingDialog{.message = "busy"}});
    settle();
    // White under black at 0xB2: 255 × (1 - 178/255) = 77.
    EXPECT_NEAR(tester.window().snapshot().pixel(5, 5).red(), 77, 1);
    // Outside the box as well: the tap must neither reach the page nor close the dialog, which
    // leaves "/", the tappable page and the dialog.
    tester.tapAt({20, 20});
    settle();
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(routes(), 3u) << "not dismissible";
}

TEST_F(DialogsTest, ToastsReplaceEachOtherAndEachRunsItsOwnTime) {
    AppDialogs dialogs;
    dialogs.showToast("first");
    tester.pump(16ms);
    EXPECT_TRUE(tester.exists(ui::find::text("first")));
    // The second toast comes 1516 ms into the first one's time. A timer left over from the first
    // would cut it short during the 1900 ms step below.
    tester.pump(1500ms);
    dialogs.showToast("second");
    tester.pump(16ms);
    EXPECT_FALSE(tester.exists(ui::find::text("first")));
    testing::screenshot(tester, "toast");
    const ui::Rect box = tester.rectOf(ui::find::text("second"));
    EXPECT_NEAR(box.bottom, 640 - 50 - 10, 1) << "50 above the bottom, inside 10 of padding";
    tester.pump(1900ms); // 3.4 s after the first: its timer never fires on the second
    EXPECT_TRUE(tester.exists(ui::find::text("second")));
    // Brackets the second toast's own time: still visible at 1916 ms (16 + 1900), gone by 2066 ms.
    tester.pump(150ms);
    EXPECT_FALSE(tester.exists(ui::find::text("second")));
    EXPECT_FALSE(CustomToastView::isVisible());
}

TEST_F(DialogsTest, AToastLetsTouchesThroughToThePageUnderIt) {
    int taps = 0;
    pushTappablePage(taps);
    AppDialogs{}.showToast("saved");
    tester.pump(16ms);
    tester.tap(ui::find::text("saved"));
    EXPECT_EQ(taps, 1);
    // Same height as the message but near the left edge, so it tests the empty part of the toast's
    // row.
    tester.tapAt({20, tester.rectOf(ui::find::text("saved")).center().y});
    EXPECT_EQ(taps, 2) << "beside the message too";
}

TEST_F(DialogsTest, AlertMessageShowsSevenLinesAndScrollsPastThem) {
    // Line breaks go between the lines only; one at the end could be measured as a line more than
    // n.
    auto lines = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += (i ? "\n" : "") + std::string("line");
        return text;
    };
    // The text width inside the dialog: 360 less the margins of 40 on both sides and 32 of
    // padding, which is 248. It must match what the dialog uses, or the lines would wrap
    // differently.
    const double width = 360 - 80 - 32;
    const double h7 = TextUtils::CalculateTextHeight(lines(7), CustomAlertDialog::messageStyle(), width, 7);
    // Up to seven lines the box is the text plus 48. With eight the text part stays at seven lines
    // and only 16 is added, so the longer message gets a box 32 lower and scrolls.
    EXPECT_DOUBLE_EQ(CustomAlertDialog::messageHeight(lines(7), 360, 0), h7 + 48);
    EXPECT_DOUBLE_EQ(CustomAlertDialog::messageHeight(lines(8), 360, 0), h7 + 16);
    EXPECT_EQ(TextUtils::CalculateTextHeight("", CustomAlertDialog::messageStyle(), width), 0);
}

TEST_F(DialogsTest, AlertTitleSpacingFollowsWhetherAMessageIsSet) {
    // Measures from the bottom of the title to the top of the divider. Each dialog is closed and
    // settled before the next opens, so only one title and one divider are there to find.
    auto titleGap = [&](std::optional<std::string> message) {
        auto handle = CustomDialogUtils::showCustomDialog(
            {.child = CustomAlertDialog{
                 .title = "Title", .message = std::move(message), .actions = std::vector<ui::Widget>{}}});
        settle();
        const double gap = tester.rectOf(ui::find::type<CustomDivider>()).top -
                           tester.rectOf(ui::find::text("Title")).bottom;
        handle.close();
        settle();
        return gap;
    };
    // What decides is whether the optional holds a value, not its text: no message gives 24, while
    // an empty one counts as set and gives 8.
    EXPECT_NEAR(titleGap(std::nullopt), 24, 0.5);
    EXPECT_NEAR(titleGap(""), 8, 0.5);
}

TEST_F(DialogsTest, Screenshots) {
    auto action = [](std::string label) {
        return ui::Widget(
            ui::Center{.child = ui::Text{.data = std::move(label), .style = theme::CTextStyle::PLargeBlue}});
    };
    auto alert = CustomDialogUtils::showCustomDialog(
        {.child = CustomAlertDialog{.title = "删除视频",
                                    .message = "The video will be deleted from the album.",
                                    .actions = std::vector<ui::Widget>{action("取消"), action("确定")}}});
    settle();
    testing::screenshot(tester, "alert_dialog");
    EXPECT_NEAR(tester.rectOf(ui::find::type<CustomDivider>()).width(), 360 - 80, 0.5);
    alert.close();
    auto content = CustomDialogUtils::showCustomDialog(
        {.child = CustomWidgetDialog{
             .title = "Choose",
             .content =
                 ui::SizedBox{
                     .height = 80,
                     .child = ui::Center{.child = ui::Text{.data = "content",
                                                           .style = theme::CTextStyle::PLargeWhite}}},
             .actions = std::vector<ui::Widget>{action("OK")}}});
    // One settle serves both the alert's closing and this dialog's opening; after it a single
    // divider is left to measure.
    settle();
    testing::screenshot(tester, "widget_dialog");
    // The step of 360 - 60 is wider than the frame allows inside its margins of 40.
    EXPECT_NEAR(tester.rectOf(ui::find::type<CustomDivider>()).width(), 360 - 80, 0.5);
    content.close();
}

} // namespace
} // namespace pelmora::widgets

namespace pelmora::widgets {
namespace {

// Uses no fixture, so no KitRouter is built and no app context is published for this tree.
TEST(DialogsBeforeTheRouter, AreLoggedAndHarmless) {
    ui::WidgetTester tester;
    tester.pumpWidget(testing::page("no router", 0xFFFFFFFF));
    AppDialogs dialogs;
    // A handle comes back even without a navigator, so callers can close it without a null check.
    auto loading = dialogs.showLoadingDialog("Loading...");
    loading->close();
    dialogs.showToast("nowhere");
    EXPECT_FALSE(CustomToastView::isVisible());
    // Empty options are different from a router that is not there yet: they throw instead of being
    // passed over.
    EXPECT_THROW(CustomDialogUtils::showCustomDialog({}), std::logic_error);
}

// These differ from what CustomDialogUtils shows: the barrier here is black at 0x80, about half,
// instead of 0xB2, and a tap on it may dismiss the route. Not being opaque keeps the page below
// visible.
TEST_F(DialogsTest, ARouteMadeDirectlyHasItsOwnDefaults) {
    DialogRoute plain({});
    EXPECT_EQ(plain.barrierColor(), ui::Color(0x80000000));
    EXPECT_EQ(plain.transitionDuration(), std::chrono::milliseconds(200));
    EXPECT_TRUE(plain.barrierDismissible());
    EXPECT_FALSE(plain.opaque());
}

TEST_F(DialogsTest, ALoadingBoxWithoutAMessageCentresItsSpinner) {
    CustomDialogUtils::showCustomDialog({.child = CustomLoadingDialog{}});
    settle();
    const ui::Rect spinner = tester.rectOf(ui::find::picture("Images/white-loading"));
    // The middle of the 360 × 640 window: with no message, nothing may push the spinner off
    // centre.
    EXPECT_NEAR(spinner.center().x, 180, 0.5);
    EXPECT_NEAR(spinner.center().y, 320, 0.5);
}

} // namespace
} // namespace pelmora::widgets
