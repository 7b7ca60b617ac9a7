// The app's shell over an offscreen window: the host's events reach the app as a phone's would.
#include "app/app_shell.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "app/options.h"
#include "platform/engine/application.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/frame_time.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/screen.h"
#include "platform/host/web_view.h"
#include "platform/ui/box.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/text_editing.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

namespace pelmora::app {
namespace {

using engine::Screen;
using engine::ScreenOrientation;

// Only queues the key. The app sees it when the next shell frame reads SDL's events, so a test has
// to run a frame before it checks the effect.
void press(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

// Press and release are queued together, so a single frame receives the whole click. The position
// counts from the window's top left corner.
void click(int x, int y) {
    for (const auto type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
}

void windowEvent(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    SDL_PushEvent(&event);
}

// Gives each test a new shell of 200 by 400 with an empty interface, and clears the engine state
// that would outlive it.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the two display variables SDL finds no desktop to open a window on. They have to
        // go before the shell is made.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        shell_.emplace(ShellSettings{.width = 200, .height = 400});
        shell_->setInterface(ui::SizedBox{});
    }
    void TearDown() override {
        // The shell goes first, while the frame loop it runs on is still in place. The orientation
        // is static and one test locks it to portrait, so it is set back here for the next one.
        shell_.reset();
        engine::frame_loop::reset();
        Screen::setOrientation(ScreenOrientation::AutoRotation);
    }
    // Optional, so that SetUp can prepare the environment before the shell is built and TearDown
    // can choose when it ends.
    std::optional<AppShell> shell_;
};

TEST_F(ShellTest, F9TurnsThePhoneAndALockedScreenKeepsItsShape) {
    ASSERT_TRUE(shell_->frame());
    EXPECT_EQ(Screen::width(), 200);
    EXPECT_EQ(Screen::height(), 400);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);

    press(SDLK_F9);
    // The turn gets a few frames to work through. After it the 200 by 400 screen measures 400 by
    // 200.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(shell_->frame());
    EXPECT_EQ(Screen::width(), 400);
    EXPECT_EQ(Screen::height(), 200);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);

    // The lock arrives while the screen is in landscape, and the upright size has to return
    // without a second F9.
    Screen::setOrientation(ScreenOrientation::Portrait);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(shell_->frame());
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::width(), 200);
    EXPECT_EQ(Screen::height(), 400);
}

TEST_F(ShellTest, EscIsTheBackButtonAndMinimisingPausesTheApp) {
    ASSERT_TRUE(shell_->frame());
    int backs = 0;
    ui::Window::current()->addBackHandler([&] {
        ++backs;
        return true;
    });
    press(SDLK_ESCAPE);
    ASSERT_TRUE(shell_->frame());
    EXPECT_EQ(backs, 1);

    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(shell_->frame());
    EXPECT_TRUE(engine::Application::isPaused());
    // The count is read after the frame that handled the minimising. The next shell frame still
    // returns true but leaves the count alone: a paused shell goes on reading events, or the
    // restore below would never reach it.
    const auto framesWhilePaused = engine::Time::frameCount();
    ASSERT_TRUE(shell_->frame());
    EXPECT_EQ(engine::Time::frameCount(), framesWhilePaused);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(shell_->frame());
    EXPECT_FALSE(engine::Application::isPaused());
    EXPECT_GT(engine::Time::frameCount(), framesWhilePaused);
}

TEST_F(ShellTest, TheInputMethodIsOnWhileATextFieldHasTheFocus) {
    ASSERT_TRUE(shell_->frame());
    // Input is off at first, which makes the later true the work of the text field.
    EXPECT_FALSE(SDL_IsTextInputActive());
    auto focus = std::make_shared<ui::FocusNode>();
    auto controller = std::make_shared<ui::TextEditingController>();
    shell_->setInterface(ui::TextField{.controller = controller, .focusNode = focus, .autofocus = true});
    // Building the field and giving it the focus may take more than one frame.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(shell_->frame());
    EXPECT_TRUE(SDL_IsTextInputActive());

    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // The two characters take six bytes in UTF-8 and one for the end, well within the event's
    // fixed text array.
    std::strcpy(typed.text.text, "你好");
    SDL_PushEvent(&typed);
    ASSERT_TRUE(shell_->frame());
    EXPECT_EQ(controller->text(), "你好");
    // The test still holds the focus node and the controller, so it is the field's leaving the
    // interface that has to turn the input off.
    shell_->setInterface(ui::SizedBox{});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(shell_->frame());
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(ShellTest, TheWebViewTakesTheFingerInsideItsFrameOnly) {
    int interfaceTaps = 0;
    // The box inside paints nothing. Opaque makes the detector take taps over its whole area, so a
    // missing tap can only mean that something lies above it.
    shell_->setInterface(ui::GestureDetector{.onTap = [&] { ++interfaceTaps; },
                                             .behavior = ui::HitTestBehavior::Opaque,
                                             .child = ui::SizedBox{.width = 200, .height = 400}});
    auto holder = engine::GameObject::create("Holder");
    auto view = holder->addComponent<host::WebView>();
    view->setFrame({0, 100, 200, 200});
    view->show();
    ASSERT_TRUE(shell_->frame());

    // The web view's frame starts at y 100: this click at y 50 falls above it, and the next one at
    // y 150 falls inside.
    click(50, 50);
    ASSERT_TRUE(shell_->frame());
    EXPECT_EQ(interfaceTaps, 1);
    click(50, 150);
    ASSERT_TRUE(shell_->frame());
    EXPECT_EQ(interfaceTaps, 1) << "the web view lies over the interface there";

    // Drawn upright in its frame: the error page's white, its heading near the top.
    view->load("ftp://nowhere/");
    ASSERT_TRUE(shell_->frame());
    const auto screen = engine::frame_loop::renderDevice()->readScreen();
    // The rows are read back bottom first, so y is turned round: on a screen 400 high, y 110 is
    // row 289.
    const auto at = [&](int x, int y) { return screen.at(x, screen.height - 1 - y); };
    EXPECT_EQ(at(100, 110).r, 255);
    EXPECT_NE(at(100, 90).r, 255) << "the interface above the frame";
    int firstDarkRow = -1;
    // The break leaves the row and the loop condition then ends the search. If no dark pixel turns
    // up, -1 remains and fails the lower bound below.
    for (int y = 100; y < 300 && firstDarkRow < 0; ++y)
        for (int x = 0; x < 200; ++x)
            if (at(x, y).r < 128) {
                firstDarkRow = y;
                break;
            }
    EXPECT_GT(firstDarkRow, 190);
    EXPECT_LT(firstDarkRow, 230);
    view->hide();
    // The same spot as the blocked click, so the only difference is that the view is hidden.
    click(50, 150);
    ASSERT_TRUE(shell_->frame());
    EXPECT_EQ(interfaceTaps, 2) << "hidden, it takes nothing";
}

TEST_F(ShellTest, ClosingTheWindowEndsTheLoop) {
    ASSERT_TRUE(shell_->frame());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(shell_->frame());
}

TEST(Options, SizesRatiosAndBadValues) {
    struct Case {
        std::vector<std::string> arguments;
        int width, height, exitStatus;
    };
    // The default size is 390 by 844, and a pixel ratio of 2 doubles it to 780 by 1688. A size
    // without a height, a ratio of 9 and an unknown option end with status 2. Asking for help also
    // yields no options, but with status 0.
    const Case cases[] = {
        {{}, 390, 844, 0},
        {{"--pixel-ratio", "2"}, 780, 1688, 0},
        {{"--size", "720x1280"}, 720, 1280, 0},
        {{"--size", "720"}, 0, 0, 2},
        {{"--pixel-ratio", "9"}, 0, 0, 2},
        {{"--frobnicate"}, 0, 0, 2},
        {{"--help"}, 0, 0, 0},
    };
    for (const auto& each : cases) {
        const auto parsed = parseOptions(each.arguments);
        EXPECT_EQ(parsed.exitStatus, each.exitStatus);
        // Rows without options carry 0 by 0 as filler that is not compared. For them a message has
        // to be there to show the user.
        if (parsed.options) {
            EXPECT_EQ(parsed.options->width, each.width);
            EXPECT_EQ(parsed.options->height, each.height);
        } else {
            EXPECT_FALSE(parsed.message.empty());
        }
    }
}

} // namespace
} // namespace pelmora::app
