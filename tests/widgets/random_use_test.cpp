/*
 * Plays 120 random steps on a fresh app for each of six fixed seeds, to reach orders of events
 * that nobody would write by hand. Each step acts on the navigator, the pointer, a dialog or a
 * toast and then moves the clock by a random time, so the next step often lands in the middle of a
 * transition. After the last step everything still open is closed, time runs on, and the
 * navigator's state is checked.
 */
#include <gtest/gtest.h>

#include <random>

#include "kit_harness.h"
#include "widgets/dialogs/app_dialogs.h"
#include "widgets/dialogs/custom_dialog_utils.h"
#include "widgets/dialogs/custom_toast.h"

namespace pelmora::widgets {
namespace {

using namespace std::chrono_literals;

// Pushes, pops, swipes, taps, dialogs, handles and toasts in a random order, with time stepping
// between them: the navigator must stay whole and no gesture may stay open.
TEST(RandomUse, PushesPopsSwipesAndDialogsBreakNothing) {
    testing::useResources();
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // Adds the seed to any failure message. The generator's sequence depends on the seed
        // alone, so the same build can replay the failing run.
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Gives 0 to n - 1; n must be above zero.
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        ui::WidgetTester tester;
        tester.pumpWidget(testing::kitApp());
        tester.pumpAndSettle();
        AppDialogs dialogs;
        std::vector<std::unique_ptr<core::LoadingDialog>> open;
        const char* names[] = {"/second", "/push", "/full"};
        for (int step = 0; step < 120; ++step) {
            // Fetched again at each step, so a navigator lost on the way stops the test here.
            ui::NavigatorState* navigator = GlobalContext::appNavigator();
            ASSERT_NE(navigator, nullptr);
            switch (pick(9)) {
            case 0:
                navigator->pushNamed(names[pick(3)]);
                break;
            case 1:
                if (navigator->canPop())
                    navigator->pop();
                break;
            case 2:
                // Starts at x 0 to 59, both inside and outside the swipe strip of 40, and moves by
                // -60 to 299 in 20 to 619 ms.
                tester.dragFrom({double(pick(60)), 300}, {double(pick(360)) - 60, 0},
                                std::chrono::milliseconds(20 + pick(600)), 2 + pick(10));
                break;
            case 3:
                tester.tapAt({double(pick(360)), double(pick(640))});
                break;
            case 4:
                open.push_back(dialogs.showLoadingDialog("step " + std::to_string(step)));
                break;
            case 5:
                // Without this check pick(0) would divide by zero.
                if (!open.empty()) {
                    std::size_t i = std::size_t(pick(int(open.size())));
                    open[i]->close();
                    // Half of the closed handles stay in the list, so a later step may close them
                    // again.
                    if (pick(2))
                        open.erase(open.begin() + std::ptrdiff_t(i));
                }
                break;
            case 6:
                dialogs.showToast("toast " + std::to_string(step));
                break;
            case 7:
                CustomDialogUtils::hiddenCustomDialog();
                break;
            default: {
                // A swipe let go half-way, sometimes with a push in the middle of it.
                const int pointer = tester.pointerDown({5, 200});
                tester.pointerMove(pointer, {60.0 + pick(200), 200});
                tester.pump(16ms);
                if (pick(2))
                    navigator->pushNamed("/second"); // a page arrives under the finger
                // The pointer is lifted in every case, so a gesture still open at the end was left
                // by the navigator and not by the test.
                tester.pointerUp(pointer);
            }
            }
            tester.pump(std::chrono::milliseconds(pick(500)));
        }
        // Some of these dialogs are long gone, popped by other steps; closing them must do
        // nothing.
        for (auto& dialog : open)
            dialog->close();
        CustomToast::hidden();
        tester.pump(16ms);
        // Two seconds are enough for the last transitions and for a released swipe to settle.
        tester.pump(1000ms);
        tester.pump(1000ms);
        ui::NavigatorState* navigator = GlobalContext::appNavigator();
        EXPECT_FALSE(navigator->userGestureInProgress());
        EXPECT_FALSE(navigator->history().empty());
        EXPECT_TRUE(navigator->history().front()->isFirst());
    }
}

} // namespace
} // namespace pelmora::widgets
