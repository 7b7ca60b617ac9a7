// The app's window: a phone-shaped, resizable window with an OpenGL ES 3.0 context, and the input
// that arrives in it, in this layer's own terms. Without a display it is an offscreen window of
// the same size, so that the whole app runs on any machine.
//
// The mouse and touch are the finger, the wheel scrolls, Esc is the back button and F9 turns the
// phone. Closing the window, Ctrl-C and SIGTERM all arrive as Quit.
//
// Main thread only; one window per process.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace pelmora::host {

class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowSettings {
    std::string title = "Zuvio";
    int width = 390; // in pixels
    int height = 844;
    // Draw without a display even when there is one.
    bool offscreen = false;
};

enum class Key {
    Other,
    Back, // Esc
    Turn, // F9
    Tab,
    Enter,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    A,
    C,
    V,
    X,
    Z,
};

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

namespace event {
struct Quit {};
struct Resized {
    int width = 0; // pixels of the drawable
    int height = 0;
};
struct Minimized {};
struct Restored {};
struct PointerDown {
    int pointer = 0; // 0 for the mouse, 1 and up for touches
    float x = 0;     // pixels from the top left of the drawable
    float y = 0;
};
struct PointerMove {
    int pointer = 0;
    float x = 0;
    float y = 0;
};
struct PointerUp {
    int pointer = 0;
    float x = 0;
    float y = 0;
};
struct Wheel {
    float x = 0; // where the pointer is
    float y = 0;
    float dx = 0; // notches; +dy away from the user
    float dy = 0;
};
struct KeyDown {
    Key key = Key::Other;
    Modifiers modifiers;
    bool repeat = false;
};
struct KeyUp {
    Key key = Key::Other;
    Modifiers modifiers;
};
// Committed text, UTF-8, from the keyboard or the input method.
struct Text {
    std::string text;
};
// The input method's text being composed, not yet committed.
struct Composition {
    std::string text;
    int cursor = 0;
};
} // namespace event

using Event = std::variant<event::Quit, event::Resized, event::Minimized, event::Restored, event::PointerDown,
                           event::PointerMove, event::PointerUp, event::Wheel, event::KeyDown, event::KeyUp,
                           event::Text, event::Composition>;

class Window {
public:
    // Throws HostError with one plain line when there is no window or no OpenGL ES 3.0.
    explicit Window(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool offscreen() const;
    int width() const; // pixels of the drawable
    int height() const;

    // Every event that has arrived since the last call. Waits up to `wait` seconds for the first
    // when there is none (0: does not wait).
    std::vector<Event> poll(double wait = 0);

    void present();
    void resize(int width, int height);
    bool minimized() const;

    // The screen saver runs only while the app lets the screen sleep.
    void allowScreenSaver(bool allowed);

    std::string clipboardText() const;
    void setClipboardText(const std::string& text);

    // Where the input method may show its candidates, in drawable pixels; and turning it off.
    void startTextInput(int x, int y, int width, int height);
    void stopTextInput();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pelmora::host
