// What the host hands to the interface: pointer, wheel, keys, committed text, input-method
// composition, focus and the back button. Positions are in logical pixels from the top left.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/base/clock.h"
#include "platform/ui/geometry.h"

namespace pelmora::ui {

enum class PointerPhase { Down, Move, Up, Cancel, Scroll };
enum class PointerKind { Touch, Mouse };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    int pointer = 0;
    Offset position;      // in the window
    Offset localPosition; // in the receiving render object; set by the layer
    Offset delta;         // since the last event of this pointer; set by the layer
    Offset scrollDelta;   // wheel: positive y scrolls the content up (towards its end)
    PointerKind kind = PointerKind::Touch;
    Duration time{};
};

enum class KeyCode {
    Unknown,
    Tab,
    Enter,
    Escape,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Space,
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
    bool meta = false;
    bool operator==(const Modifiers&) const = default;
};

struct KeyEvent {
    bool down = true;
    KeyCode key = KeyCode::Unknown;
    Modifiers modifiers;
};

// Text that the keyboard or the input method has committed.
struct TextInputEvent {
    std::string text;
};

// The input method's composition so far (empty when it ends). `cursor` is a byte offset in it.
struct TextEditingEvent {
    std::string text;
    int cursor = 0;
};

struct WindowFocusEvent {
    bool focused = true;
};

struct BackButtonEvent {};

using InputEvent =
    std::variant<PointerEvent, KeyEvent, TextInputEvent, TextEditingEvent, WindowFocusEvent, BackButtonEvent>;

} // namespace pelmora::ui
