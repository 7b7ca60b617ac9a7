/*
 * Opens an SDL window with an OpenGL ES 3.0 context, or an offscreen one when there is no display,
 * and turns SDL's events into the host's own. The constructor sets hints, then starts SDL, then
 * creates window and context, an order SDL depends on; State releases them in reverse. poll() is
 * the one place where events are read, and it also keeps the minimized flag and the table of
 * fingers up to date. Pointer positions and sizes are reported in drawable pixels, which on a
 * dense screen differ from window points.
 */
#include "platform/host/window.h"

#include <SDL.h>
#include <fmt/core.h>

#include <cstdlib>

#include "platform/base/log.h"

namespace pelmora::host {
namespace {

// A variable that is set but empty counts as no display.
bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Several SDL keys can share one meaning, as Escape and the system's back key do. A key not listed
// becomes Other, so its press and release are still reported.
Key keyOf(SDL_Keycode code) {
    switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return Key::Back;
    case SDLK_F9:
        return Key::Turn;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    case SDLK_a:
        return Key::A;
    case SDLK_c:
        return Key::C;
    case SDLK_v:
        return Key::V;
    case SDLK_x:
        return Key::X;
    case SDLK_z:
        return Key::Z;
    default:
        return Key::Other;
    }
}

// Each SDL mask joins the left and right key, so the test is for any of its bits.
Modifiers modifiersOf(Uint16 mod) {
    return {
        .shift = (mod & KMOD_SHIFT) != 0, .control = (mod & KMOD_CTRL) != 0, .alt = (mod & KMOD_ALT) != 0};
}

} // namespace

struct Window::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool offscreen = false;
    bool minimized = false;
    // Touches get pointer ids from 1 on, by their order of arrival.
    std::vector<SDL_FingerID> fingers;

    // The context goes before the window it was made for, and SDL itself last. This also runs when
    // the Window constructor throws, since state_ is complete by then; the null checks cover a
    // start that got only part of the way.
    ~State() {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // Gives the pointer id of a finger, which is its slot in the list plus one; 0 is left to the
    // mouse. Fingers 70 and 71 get 1 and 2. On release the slot is marked -1 but not removed, so
    // that 71 keeps its 2.
    int fingerPointer(SDL_FingerID finger, bool release) {
        for (std::size_t i = 0; i < fingers.size(); ++i) {
            if (fingers[i] == finger) {
                if (release)
                    fingers[i] = -1;
                return static_cast<int>(i) + 1;
            }
        }
        // A new finger takes the lowest free slot: once 70 has lifted, finger 72 gets id 1 again.
        // The list therefore grows only when all slots are held.
        for (std::size_t i = 0; i < fingers.size(); ++i) {
            if (fingers[i] == -1) {
                fingers[i] = finger;
                return static_cast<int>(i) + 1;
            }
        }
        fingers.push_back(finger);
        return static_cast<int>(fingers.size());
    }

    // From window points to drawable pixels.
    std::pair<float, float> pixels(float x, float y) const {
        // With 800 points across 1600 pixels, x 100 becomes 200. The lower bound of 1 prevents a
        // division by zero when SDL reports an empty window.
        int pointsWide = 1, pointsHigh = 1, pixelsWide = 1, pixelsHigh = 1;
        SDL_GetWindowSize(window, &pointsWide, &pointsHigh);
        SDL_GL_GetDrawableSize(window, &pixelsWide, &pixelsHigh);
        return {x * pixelsWide / std::max(pointsWide, 1), y * pixelsHigh / std::max(pointsHigh, 1)};
    }
};

Window::Window(const WindowSettings& settings) : state_(std::make_unique<State>()) {
    // Offscreen is used on request or for want of a display. The driver hint has to be set before
    // SDL_Init, which picks the video driver.
    state_->offscreen = settings.offscreen || !hasDisplay();
    if (state_->offscreen)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, settings.title.c_str());
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // These two keep SDL from making touch events out of the mouse and mouse events out of
    // touches. Otherwise one press could arrive twice, under two pointer ids.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw HostError(fmt::format("No window can be opened: {}", SDL_GetError()));
    }
    // SDL reads these attributes when the window and the context are created, so they must be set
    // before both. The depth and stencil sizes are minimums.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // With ALLOW_HIGHDPI the drawable may have more pixels than the window has points, so mouse
    // positions go through pixels().
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    state_->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      settings.width, settings.height, flags);
    if (!state_->window)
        throw HostError(fmt::format("No window can be opened: {}", SDL_GetError()));
    state_->context = SDL_GL_CreateContext(state_->window);
    if (!state_->context) {
        throw HostError(fmt::format("OpenGL ES 3.0 is not available: {}", SDL_GetError()));
    }
    // The swap interval belongs to the current context, so the context is made current first.
    SDL_GL_MakeCurrent(state_->window, state_->context);
    // Vertical sync paces a real window; offscreen, the app's own frame rate does.
    SDL_GL_SetSwapInterval(state_->offscreen ? 0 : 1);
    // SDL may start with text input on. It is turned off here, so that text events come only after
    // startTextInput().
    SDL_StopTextInput();
    if (state_->offscreen)
        log::info("No display: drawing offscreen");
}

Window::~Window() = default;

bool Window::offscreen() const {
    return state_->offscreen;
}

int Window::width() const {
    int width = 0;
    SDL_GL_GetDrawableSize(state_->window, &width, nullptr);
    return width;
}

int Window::height() const {
    int height = 0;
    SDL_GL_GetDrawableSize(state_->window, nullptr, &height);
    return height;
}

// Returns all events that are waiting, in order. The wait, in seconds, applies only when the queue
// is empty at the start, and an event already there is handled without delay.
std::vector<Event> Window::poll(double wait) {
    std::vector<Event> events;
    SDL_Event raw;
    bool any = SDL_PollEvent(&raw);
    if (!any && wait > 0) {
        // Cut down to whole milliseconds: 0.0165 gives 16, and anything under 0.001 gives 0.
        const int milliseconds = static_cast<int>(wait * 1000);
        if (state_->offscreen) {
            // Without a display SDL waits by looking every millisecond, which keeps a paused app
            // awake; what arrives here (a quit on a signal) can wait out the whole time instead.
            SDL_Delay(static_cast<Uint32>(milliseconds));
            any = SDL_PollEvent(&raw);
        } else {
            any = SDL_WaitEventTimeout(&raw, milliseconds);
        }
    }
    while (any) {
        switch (raw.type) {
        case SDL_QUIT:
            events.emplace_back(event::Quit{});
            break;
        case SDL_WINDOWEVENT:
            switch (raw.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // The size is asked for again because the event carries window points, while
                // Resized reports drawable pixels.
                events.emplace_back(event::Resized{width(), height()});
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                // SDL can send both minimized and hidden for one change. The flag lets only the
                // first through, and the same holds for restored and shown below.
                if (!state_->minimized)
                    events.emplace_back(event::Minimized{});
                state_->minimized = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                if (state_->minimized)
                    events.emplace_back(event::Restored{});
                state_->minimized = false;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                events.emplace_back(event::Quit{});
                break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Only the left button acts as a pointer, always with id 0. Events that SDL made from
            // a touch are left out, since the finger events cover them.
            if (raw.button.button == SDL_BUTTON_LEFT && raw.button.which != SDL_TOUCH_MOUSEID) {
                auto [x, y] = state_->pixels(raw.button.x, raw.button.y);
                events.emplace_back(event::PointerDown{0, x, y});
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (raw.button.button == SDL_BUTTON_LEFT && raw.button.which != SDL_TOUCH_MOUSEID) {
                auto [x, y] = state_->pixels(raw.button.x, raw.button.y);
                events.emplace_back(event::PointerUp{0, x, y});
            }
            break;
        case SDL_MOUSEMOTION:
            if (raw.motion.which != SDL_TOUCH_MOUSEID) {
                auto [x, y] = state_->pixels(raw.motion.x, raw.motion.y);
                events.emplace_back(event::PointerMove{0, x, y});
            }
            break;
        case SDL_MOUSEWHEEL: {
            // The wheel event's own values are distances, so the position comes from the mouse
            // state, in points, and is converted.
            int mouseX = 0, mouseY = 0;
            SDL_GetMouseState(&mouseX, &mouseY);
            auto [x, y] = state_->pixels(static_cast<float>(mouseX), static_cast<float>(mouseY));
            events.emplace_back(event::Wheel{x, y, raw.wheel.preciseX, raw.wheel.preciseY});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window from 0 to 1, so they are multiplied by
            // the drawable size: 0.5 of 1080 gives 540. They must not go through pixels() as well.
            const float x = raw.tfinger.x * static_cast<float>(width());
            const float y = raw.tfinger.y * static_cast<float>(height());
            // Looked up once for all three cases. On lifting, the slot is freed, but the returned
            // id is still the finger's own, so PointerUp matches its PointerDown.
            const int pointer = state_->fingerPointer(raw.tfinger.fingerId, raw.type == SDL_FINGERUP);
            if (raw.type == SDL_FINGERDOWN)
                events.emplace_back(event::PointerDown{pointer, x, y});
            if (raw.type == SDL_FINGERMOTION)
                events.emplace_back(event::PointerMove{pointer, x, y});
            if (raw.type == SDL_FINGERUP)
                events.emplace_back(event::PointerUp{pointer, x, y});
            break;
        }
        case SDL_KEYDOWN:
            events.emplace_back(event::KeyDown{keyOf(raw.key.keysym.sym), modifiersOf(raw.key.keysym.mod),
                                               raw.key.repeat != 0});
            break;
        case SDL_KEYUP:
            events.emplace_back(event::KeyUp{keyOf(raw.key.keysym.sym), modifiersOf(raw.key.keysym.mod)});
            break;
        case SDL_TEXTINPUT:
            events.emplace_back(event::Text{raw.text.text});
            break;
        case SDL_TEXTEDITING:
            events.emplace_back(event::Composition{raw.edit.text, raw.edit.start});
            break;
        case SDL_TEXTEDITING_EXT:
            events.emplace_back(
                event::Composition{raw.editExt.text ? raw.editExt.text : "", raw.editExt.start});
            // For this event SDL hands over a text it allocated, and the receiver has to free it.
            // This comes after the event has been built from it.
            SDL_free(raw.editExt.text);
            break;
        }
        any = SDL_PollEvent(&raw);
    }
    return events;
}

// With a swap interval of 1 this can block until the next screen refresh, which is what paces the
// app's loop.
void Window::present() {
    SDL_GL_SwapWindow(state_->window);
}

// The size is in window points, while width() and height() report pixels, so the values can differ
// on a dense screen.
void Window::resize(int width, int height) {
    SDL_SetWindowSize(state_->window, width, height);
}

// The state as of the last poll(), which alone changes it.
bool Window::minimized() const {
    return state_->minimized;
}

void Window::setTitle(const std::string& title) {
    SDL_SetWindowTitle(state_->window, title.c_str());
}

void Window::allowScreenSaver(bool allowed) {
    if (allowed) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

// SDL returns an allocated copy that must be freed with SDL_free, so it is copied into a string
// first. A null result gives an empty string.
std::string Window::clipboardText() const {
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

void Window::setClipboardText(const std::string& text) {
    SDL_SetClipboardText(text.c_str());
}

void Window::startTextInput(int x, int y, int width, int height) {
    // The area tells the input method where the text is being edited, so that it can place its
    // candidate list nearby. It is set before input starts.
    SDL_Rect area{x, y, width, height};
    SDL_SetTextInputRect(&area);
    SDL_StartTextInput();
}

void Window::stopTextInput() {
    SDL_StopTextInput();
}

} // namespace pelmora::host
