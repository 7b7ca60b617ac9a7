/*
 * Drives one recording through the interface as a routine that advances a step after each frame.
 * Every wait gives control back to the frame loop until its condition holds or its time runs out.
 * A timeout throws, and afterFrame() turns the routine's failure into a printed reason and exit
 * status 1, or its normal end into 0.
 */
#include "app/record_run.h"

#include <fmt/core.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "core/storage/database.h"
#include "core/store/store_provider.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/ui/widget_tester.h"
#include "scene/ar_manager.h"
#include "scene/global_manager.h"

namespace pelmora::app {
namespace {

class RecordFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Longest waits of each step; far beyond what a working app takes.
constexpr double avatarSeconds = 90;
constexpr double stepSeconds = 30;

// False while the manager or its loader does not exist yet, so it can be polled from the first
// frame on. Objects alone are not enough: loads still pending mean that the scene is incomplete.
bool avatarShown() {
    auto manager = scene::GlobalManager::Instance();
    if (!manager || !manager->getARManager())
        return false;
    const auto& loader = *manager->getARManager();
    return !loader.gameObjects().empty() && loader.pendingLoads() == 0;
}

// The newest video of the user, or none.
std::optional<core::VideoLite> newestVideo(int userId) {
    try {
        return core::VideoDBApi::FindNewestVideoLite(userId);
    } catch (const std::exception&) {
        // A failed read counts as no video, so a wait that polls this tries again on the next
        // frame.
        return std::nullopt;
    }
}

// The arguments are taken by value because the routine outlives the call expression and needs its
// own copies. The condition is tested before the deadline, so one that comes true on a late frame
// still succeeds.
Routine waitFor(std::function<bool()> condition, double seconds, std::string what) {
    const Duration deadline = clock::sinceStart() + std::chrono::duration_cast<Duration>(Seconds(seconds));
    while (!condition()) {
        if (clock::sinceStart() > deadline)
            throw RecordFailure(fmt::format("{} within {:g} seconds", what, seconds));
        co_await nextFrame();
    }
}

} // namespace

// routine_ is declared last in the class, so shell_ and seconds_ are set before run() is called.
RecordRun::RecordRun(AppShell& shell, double seconds) : shell_(shell), seconds_(seconds), routine_(run()) {}

std::optional<int> RecordRun::afterFrame() {
    if (!routine_.step())
        return std::nullopt;
    if (auto failure = routine_.failure()) {
        std::fprintf(stderr, "pelmora: --record failed: %s\n", errorMessage(failure).c_str());
        return 1;
    }
    return 0;
}

// Presses the button that shows the picture, as a person would once it has come to rest (a page
// or a box may still be sliding away): down, a frame, up.
Routine RecordRun::tap(std::string picture, std::string step) {
    const ui::Finder button = ui::find::picture(picture);
    std::optional<ui::Rect> last;
    int still = 0;
    co_await waitFor(
        [&] {
            auto found = ui::findIn(shell_.interface(), button);
            const std::optional<ui::Rect> now =
                found.empty() ? std::nullopt : std::optional<ui::Rect>(ui::rectOf(*found.front()));
            // The first sighting counts 0 and each further frame with the same rectangle adds one,
            // so the button must stand still for 21 looks in a row. A move or a disappearance
            // starts the count again.
            still = now && last == now ? still + 1 : 0;
            last = now;
            return still >= 20;
        },
        stepSeconds, fmt::format("the {} button did not show", step));
    // last holds a value here, since the count only grows while the button is found.
    const ui::Offset centre = last->center();
    shell_.touch(centre, true);
    co_await nextFrame();
    shell_.touch(centre, false);
    co_await nextFrame();
}

Routine RecordRun::run() {
    co_await nextFrame();
    co_await waitFor(avatarShown, avatarSeconds, "the avatar did not show");
    log::info(fmt::format("--record: the avatar shows; recording {:g} seconds", seconds_));

    auto& state = core::StoreProvider::store().state();
    const int userId = state.loginState.currentUserId;
    // Noted before the recording starts; the save is recognised later by a higher id than this.
    const int before = newestVideo(userId).value_or(core::VideoLite{}).videoId;

    co_await tap("Images/btn_start", "record");
    // The timer counts recorded whole seconds; it stands at 0 or below until the first one.
    const int wanted = std::max(1, static_cast<int>(std::ceil(seconds_)));
    // A length of 2.5 waits for the timer to show 3, and 0.2 waits for 1. The limit grows with the
    // length: 10 seconds may take up to 40.
    co_await waitFor([&] { return state.recordState.seconds >= wanted; }, seconds_ + stepSeconds,
                     "the recording did not run");
    co_await tap("Images/btn_pause", "pause");
    co_await tap("Images/btn_save_video", "save");

    std::optional<core::VideoLite> saved;
    co_await waitFor(
        [&] {
            saved = newestVideo(userId);
            return saved && saved->videoId > before;
        },
        stepSeconds, "the recording was not saved");
    if (!saved->videoPath || !std::filesystem::exists(*saved->videoPath))
        throw RecordFailure("the saved recording has no file");
    std::printf("%s\n", saved->videoPath->c_str());
    // Output to a pipe is buffered, so the flush lets a reader have the path at once.
    std::fflush(stdout);
}

} // namespace pelmora::app
