/*
 * Drives the whole app frame by frame against a server started in the same process. The
 * constructor starts that server and points the app's settings at it; start() must then build the
 * app before any helper touches the interface. Touches, keys and waits all end in frame(), which
 * moves the stepped clock, if there is one, runs one frame of the shell and calls the test's hook.
 * Waits look at the interface, the scene or the received SMS codes between frames, so conditions
 * run on the test's own thread, while the SMS codes come in through a callback under a mutex.
 */
#include "journey.h"

#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/util/config.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/frame_time.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/screen.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/text.h"
#include "scene/ar_manager.h"
#include "scene/global_manager.h"
#include "widgets/global_context.h"

namespace pelmora::journeys {
namespace {

// One pair for both ends: the constructor gives it to the server and useApiRoot() to the app, so
// the two always agree.
const server::Keys keys{.privateKey = "K0123456789abcdefghijklmnopqrstu",
                        .deviceCode = "D0123456789ABCDEFGHIJKLMNOPQRSTU"};
std::mutex smsMutex;

// While the test merely waits, the stepped clock moves on by a few frame intervals at once: the
// engine takes a long frame as a phone's busy moment, and the interface's animations still pass
// through their middle.
constexpr Duration kWaitStep = std::chrono::milliseconds(125);

// What the host leaves between frames: the app's frame rate, or the platform's own 60.
Duration frameInterval() {
    // A rate of zero or less means that the app has set none: 30 gives about 33.3 ms, 0 falls back
    // to 60 and about 16.7 ms.
    const int rate = engine::Time::targetFrameRate();
    return std::chrono::duration_cast<Duration>(Seconds(1.0 / (rate > 0 ? rate : 60)));
}

std::filesystem::path journeyFolder(const std::filesystem::path& scratch) {
    const char* kept = std::getenv("PELMORA_JOURNEY_FOLDER");
    return kept && *kept ? std::filesystem::path(kept) : scratch;
}

} // namespace

// An empty variable counts as not set. Text that does not begin with a number gives 0, not the
// fallback.
long setting(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// Members are set up in the order of their declaration, so scratch_ exists before folder asks for
// its path. In real time clock_ stays null, and that is how the other methods tell the two paces
// apart.
Journey::Journey(Pace pace)
    : clock_(pace == Pace::SteppedClock ? std::make_unique<ManualClock>() : nullptr),
      folder(journeyFolder(scratch_.path())) {
    server = std::make_unique<server::Server>(server::ServerOptions{
        .data = folder / "server",
        .catalogue = PELMORA_CATALOGUE_FOLDER,
        .keys = keys,
        .passwordCost = {.n = 1 << 10, .r = 8, .p = 1},
        .onSmsCode =
            [this](const std::string&, const std::string& code) {
                std::lock_guard lock(smsMutex);
                smsCodes_.push_back(code);
            },
    });
    server->start();
    useApiRoot(server->root());
}

void Journey::useApiRoot(const std::string& root) {
    core::Config::UseSettings(
        {.apiRoot = root, .webRoot = root, .privateKey = keys.privateKey, .deviceCode = keys.deviceCode});
}

// The app goes first, while its server still runs. The server is stopped here and not left to its
// own destructor, because smsCodes_, which its callback writes to, is declared after it and so is
// destroyed before it.
Journey::~Journey() {
    quit();
    server->stop();
}

// To restart, call quit() first: the new app is built before the assignment lets go of an old one,
// and both would be open on the same data folder.
void Journey::start(ui::Size window, double pixelRatio) {
    app_ = std::make_unique<app::App>(app::Options{.width = static_cast<int>(window.width),
                                                   .height = static_cast<int>(window.height),
                                                   .pixelRatio = pixelRatio,
                                                   .dataFolder = folder / "app"});
    frames(2);
}

void Journey::quit() {
    app_.reset();
}

// The clock moves first, so that the frame already sees the new time; in real time the step is
// ignored. The hook is not called for the frame in which the app ends.
bool Journey::frame(Duration step) {
    if (clock_)
        clock_->advance(step);
    const bool running = app_->shell().frame();
    if (running && afterEachFrame)
        afterEachFrame();
    return running;
}

// The assertion leaves only this method; a caller goes on after the failure.
void Journey::frames(int count) {
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(frame(frameInterval())) << "the app ended";
}

void Journey::seconds(double seconds) {
    if (clock_) {
        const Duration length = std::chrono::duration_cast<Duration>(Seconds(seconds));
        // The last step is cut to what is left: 0.3 s passes as 125, 125 and 50 ms, three frames
        // in all.
        for (Duration passed{0}; passed < length;) {
            const Duration step = std::min(kWaitStep, length - passed);
            passed += step;
            if (!frame(step))
                return;
        }
        return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until && frame(frameInterval())) {
    }
}

bool Journey::waitFor(const std::function<bool()>& condition, double seconds, const std::string& what) {
    // The limits are what a person would wait on a quiet machine. A machine busy with other work
    // draws far fewer frames a second, so a wait gives up only after several times as long.
    constexpr double kPatience = 4;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * kPatience);
    // The condition is checked before the first frame, so one that already holds costs none. The
    // deadline is on the real clock even when the app's is stepped: a limit of 10 gives up after
    // 40 real seconds.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            ADD_FAILURE() << what << " did not happen within " << seconds * kPatience << " s";
            screenshot("failed" + std::to_string(++failures_));
            return false;
        }
        if (!frame(frameInterval())) {
            ADD_FAILURE() << "the app ended while waiting: " << what;
            return false;
        }
    }
    return true;
}

bool Journey::shows(const ui::Finder& finder) {
    return !ui::findIn(app_->shell().interface(), finder).empty();
}

bool Journey::waitToShow(const ui::Finder& finder, double seconds) {
    return waitFor([&] { return shows(finder); }, seconds, finder.description() + " showing");
}

// The frame between press and release lets the interface handle the touch going down before it is
// lifted.
void Journey::tapAt(ui::Offset point) {
    app_->shell().touch(point, true);
    frames(1);
    app_->shell().touch(point, false);
    frames(2);
}

void Journey::tap(const ui::Finder& finder) {
    // As a person would: once the widget shows and has come to rest.
    std::optional<ui::Rect> last;
    // Counts checks in a row with the widget in the same place. The first sight gives 0, so it
    // takes 20 more without a move; a move or a disappearance starts again from 0.
    int still = 0;
    const bool settled = waitFor(
        [&] {
            auto found = ui::findIn(app_->shell().interface(), finder);
            if (found.empty()) {
                still = 0;
                return false;
            }
            // When several widgets match, the last one found is the one to tap.
            const ui::Rect now = ui::rectOf(*found.back());
            still = last && *last == now ? still + 1 : 0;
            last = now;
            return still >= 20;
        },
        10, finder.description() + " showing at rest");
    // On a timeout waitFor() has already recorded the failure, and nothing is touched.
    if (settled)
        tapAt(last->center());
}

void Journey::drag(ui::Offset from, ui::Offset by, int steps) {
    auto& shell = app_->shell();
    shell.touch(from, true);
    frames(1);
    // Each point is worked out from the start, and the last move lands where the release follows:
    // 120 units in 12 steps gives moves at 10, 20 and so on to 120.
    for (int i = 1; i <= steps; ++i) {
        shell.touchMove({from.x + by.x * i / steps, from.y + by.y * i / steps});
        frames(1);
    }
    shell.touch({from.x + by.x, from.y + by.y}, false);
    frames(2);
}

void Journey::type(const std::string& text) {
    app_->shell().typeText(text);
    frames(2);
}

void Journey::erase(int count) {
    for (int each = 0; each < count; ++each) {
        app_->shell().interface().dispatch(ui::KeyEvent{.down = true, .key = ui::KeyCode::Backspace});
        app_->shell().interface().dispatch(ui::KeyEvent{.down = false, .key = ui::KeyCode::Backspace});
    }
    frames(2);
}

void Journey::back() {
    app_->shell().pressBack();
    frames(2);
}

void Journey::turn() {
    app_->shell().turn();
    frames(3);
}

// No pending loads is not enough: before the first load begins nothing is pending either, so at
// least one object must be there too.
bool Journey::avatarShown() {
    const auto& loader = app_->scene().loader;
    return loader && !loader->gameObjects().empty() && loader->pendingLoads() == 0;
}

bool Journey::onMainScreen() {
    auto* navigator = widgets::GlobalContext::appNavigator();
    return navigator && !navigator->canPop() && shows(ui::find::icon("account_circle"));
}

bool Journey::backToMainScreen() {
    // What stands in the way may wait for the server or a load, which take real time however fast
    // a stepped clock runs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // In real time this is 40 tries. With a stepped clock those may be over in a moment, so it
    // keeps trying until 30 real seconds have passed as well.
    for (int attempt = 0; attempt < 40 || (clock_ && std::chrono::steady_clock::now() < until); ++attempt) {
        if (onMainScreen())
            return true;
        if (engine::Screen::orientation() != engine::ScreenOrientation::Portrait &&
            engine::Screen::requestedOrientation() == engine::ScreenOrientation::AutoRotation)
            turn();
        back();
        seconds(0.3);
    }
    return false;
}

// Empty while there is no loader, and a slot without an object is left out, so check avatarShown()
// before calling at() on the result.
std::map<std::string, std::string> Journey::dressed() {
    std::map<std::string, std::string> worn;
    if (const auto& loader = app_->scene().loader)
        for (const auto& [slot, object] : loader->gameObjects())
            if (object)
                worn[slot] = object->name();
    return worn;
}

std::vector<std::string> Journey::makeUp(const std::string& skin) {
    std::vector<std::string> names;
    const auto object = engine::GameObject::find(skin);
    const auto renderer = object ? object->getComponentInChildren<engine::SkinnedMeshRenderer>() : nullptr;
    // A missing material keeps its place as an empty name, so the order of the layers still holds.
    // An unknown skin gives an empty list.
    if (renderer)
        for (const auto& material : renderer->materials())
            names.push_back(material ? material->name : "");
    return names;
}

std::vector<std::string> Journey::smsCodes() {
    std::lock_guard lock(smsMutex);
    return smsCodes_;
}

void Journey::registerBySms(const std::string& mobile, const std::string& nickname,
                            const std::string& password) {
    using ui::find::key;
    using ui::find::text;
    ASSERT_TRUE(waitToShow(text("获取验证码")));
    tap(key("mobile"));
    type(mobile);
    // Counted before the tap, so that a code from an earlier request is not taken for the new one,
    // however fast the answer comes.
    const std::size_t sent = smsCodes().size();
    tap(text("获取验证码"));
    ASSERT_TRUE(waitFor([&] { return smsCodes().size() > sent; }, 10, "the SMS code arriving"));
    EXPECT_TRUE(waitToShow(ui::find::textContaining("秒后重新获取"))) << "the send button counts down";
    tap(key("secret"));
    type(smsCodes().back());
    screenshot("login");
    tap(key("loginButton"));
    // The number is new: the server takes the code and asks for a nickname and a password.
    ASSERT_TRUE(waitToShow(text("新用户注册")));
    tap(key("nickname"));
    type(nickname);
    tap(key("password"));
    type(password);
    screenshot("registration");
    tap(key("registerButton"));
    EXPECT_TRUE(waitFor([&] { return !shows(text("新用户注册")); }, 10, "the registration page closing"));
}

// Does nothing after quit(). With the folder "shots", the name "main" in a test called FirstStart
// goes to shots/FirstStart_main.png, so tests with different names do not overwrite each other's
// pictures.
void Journey::screenshot(const std::string& name) {
    const char* shots = std::getenv("PELMORA_SCREENSHOTS");
    if (!shots || !app_)
        return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    app_->shell().screenshot(std::string(shots) + "/" + (test ? test->name() : "journey") + "_" + name +
                             ".png");
}

} // namespace pelmora::journeys
