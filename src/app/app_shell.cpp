/*
 * Runs the app's frames, joining the host window, the engine and the interface. In each frame the
 * window's events are translated and sent to the interface and the engine's overlays, the screen
 * is placed in the window, the interface paints into memory, its changed rows go to a texture, and
 * the engine draws that texture as an overlay with the scene. All state sits in one private
 * object, whose placement ties together three coordinate systems: window pixels, engine screen
 * pixels and the interface's logical units. The scripted touches and keys take the same way in as
 * real events. Everything runs on the thread that calls frame().
 */
#include "app/app_shell.h"

#include <cairo.h>
#include <fmt/core.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <variant>

#include "platform/base/clock.h"
#include "platform/base/device_profile.h"
#include "platform/base/log.h"
#include "platform/engine/application.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/frame_profile.h"
#include "platform/engine/frame_time.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/render/shader.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/scene/transform.h"
#include "platform/engine/screen.h"
#include "platform/host/orientation.h"
#include "platform/host/window.h"
#include "platform/ui/box.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/focus.h"
#include "platform/ui/input_events.h"
#include "platform/ui/window.h"

namespace pelmora::app {
namespace {

using engine::ScreenOrientation;

// Automatic rotation has no counterpart and comes out as portrait. place() therefore tests for it
// on its own and does not use this result as a lock.
host::Orientation toHost(ScreenOrientation orientation) {
    switch (orientation) {
    case ScreenOrientation::PortraitUpsideDown:
        return host::Orientation::PortraitUpsideDown;
    case ScreenOrientation::LandscapeLeft:
        return host::Orientation::LandscapeLeft;
    case ScreenOrientation::LandscapeRight:
        return host::Orientation::LandscapeRight;
    default:
        return host::Orientation::Portrait;
    }
}

ScreenOrientation toEngine(host::Orientation orientation) {
    switch (orientation) {
    case host::Orientation::PortraitUpsideDown:
        return ScreenOrientation::PortraitUpsideDown;
    case host::Orientation::LandscapeLeft:
        return ScreenOrientation::LandscapeLeft;
    case host::Orientation::LandscapeRight:
        return ScreenOrientation::LandscapeRight;
    default:
        return ScreenOrientation::Portrait;
    }
}

// Keys without a counterpart become Unknown. The back and turn keys are handled before this on the
// way down, but their release does come through here.
ui::KeyCode toInterface(host::Key key) {
    switch (key) {
    case host::Key::Tab:
        return ui::KeyCode::Tab;
    case host::Key::Enter:
        return ui::KeyCode::Enter;
    case host::Key::Backspace:
        return ui::KeyCode::Backspace;
    case host::Key::Delete:
        return ui::KeyCode::Delete;
    case host::Key::Left:
        return ui::KeyCode::Left;
    case host::Key::Right:
        return ui::KeyCode::Right;
    case host::Key::Up:
        return ui::KeyCode::Up;
    case host::Key::Down:
        return ui::KeyCode::Down;
    case host::Key::Home:
        return ui::KeyCode::Home;
    case host::Key::End:
        return ui::KeyCode::End;
    case host::Key::A:
        return ui::KeyCode::A;
    case host::Key::C:
        return ui::KeyCode::C;
    case host::Key::V:
        return ui::KeyCode::V;
    case host::Key::X:
        return ui::KeyCode::X;
    case host::Key::Z:
        return ui::KeyCode::Z;
    default:
        return ui::KeyCode::Unknown;
    }
}

ui::Modifiers toInterface(const host::Modifiers& modifiers) {
    return {.shift = modifiers.shift, .control = modifiers.control, .alt = modifiers.alt};
}

// The interface's pixels are premultiplied and stored top row first; the overlay image is turned
// upside down so that they can be uploaded as they are.
const char* kInterfaceShader = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
void main() { o_color = texture(_MainTex, vec2(v_uv.x, 1.0 - v_uv.y)); }
)";

// A canvas with a higher number lies over the interface and gets the first claim on a press; see
// aboveInterface().
constexpr int kInterfaceSortingOrder = 1000;

// Text fields copy to and paste from the desktop's clipboard.
class WindowClipboard : public ui::Clipboard {
public:
    explicit WindowClipboard(host::Window& window) : window_(window) {}
    void setText(const std::string& text) override { window_.setClipboardText(text); }
    std::string text() const override { return window_.clipboardText(); }

private:
    host::Window& window_;
};

} // namespace

// The order of the members matters: the device draws in the window's context and is destroyed
// before it, and the texture and the layer's object go before the device.
struct AppShell::State {
    ShellSettings settings;
    host::Window window;
    std::unique_ptr<engine::RenderDevice> device;
    ui::Window interface;
    engine::Ref<engine::GameObject> interfaceObject;
    std::shared_ptr<engine::Texture2D> interfaceTexture;
    host::ScreenPlacement placement;
    bool paused = false;
    bool running = true;
    bool textInput = false;
    // Presses that began on a layer above the interface (the web view): the interface never sees them.
    std::set<int> pressesAbove;
    std::chrono::steady_clock::time_point nextFrame = std::chrono::steady_clock::now();

    explicit State(const ShellSettings& shellSettings)
        : settings(shellSettings), window({.width = shellSettings.width, .height = shellSettings.height}) {
        // Made in the body, when the window already exists, because the device draws into it.
        device =
            std::make_unique<engine::RenderDevice>(engine::RenderDevice::Options{.presentToWindow = true});
        engine::frame_loop::setRenderDevice(device.get());
        // The screen needs a size before the layer is made. On this first call there is no layer
        // yet, so place() leaves it alone and makeInterfaceLayer() sizes it.
        place();
        makeInterfaceLayer();
        interface.setClipboard(std::make_shared<WindowClipboard>(window));
    }

    // The input method is on while a text field has the focus, as a phone's keyboard would be.
    void followTextInput() {
        // Called once per frame; the window hears of it just when the wish changes. The area
        // passed on is the lower half of the shown screen: 1280 pixels high from the top of the
        // window, it starts at 640.
        const bool wanted = interface.focus().wantsTextInput();
        if (wanted == textInput)
            return;
        textInput = wanted;
        if (wanted) {
            window.startTextInput(placement.left, placement.top + placement.shownHeight / 2,
                                  placement.shownWidth, placement.shownHeight / 2);
        } else {
            window.stopTextInput();
        }
    }

    // Every scene object goes while the device, the context and the loaded modules still exist,
    // so that their components close what they opened.
    ~State() {
        // The pages go first: as they close they still talk to the scene.
        interface.setRoot(ui::SizedBox{});
        // The objects are destroyed while the frame loop still knows its device. The pointer is
        // cleared after that, because the device itself goes with the members.
        engine::frame_loop::reset();
        engine::frame_loop::setRenderDevice(nullptr);
    }

    void place() {
        // Runs every frame, so a resized window or a new orientation request takes effect in the
        // next one. A fixed request is passed as a lock; automatic rotation passes null and leaves
        // the choice to the allowed orientations and the previous one.
        const auto requested = engine::Screen::requestedOrientation();
        const host::Orientation locked = toHost(requested);
        const host::AllowedOrientations allowed{
            .portrait = engine::Screen::autorotateToPortrait,
            .portraitUpsideDown = engine::Screen::autorotateToPortraitUpsideDown,
            .landscapeLeft = engine::Screen::autorotateToLandscapeLeft,
            .landscapeRight = engine::Screen::autorotateToLandscapeRight};
        const auto previous = toHost(engine::Screen::orientation());
        const auto next = host::placeScreen(window.width(), window.height(),
                                            requested == ScreenOrientation::AutoRotation ? nullptr : &locked,
                                            allowed, previous);
        // Compares the screen's size and orientation, not where it is shown. If the window merely
        // moves or scales the shown area, the new placement is kept for drawing and touches, but
        // nothing is laid out again.
        const bool changed = next.width != placement.width || next.height != placement.height ||
                             next.orientation != placement.orientation;
        placement = next;
        if (!changed)
            return;
        // Device pixels per logical unit. A 1080 x 1920 screen at ratio 3 is reported as 480 dpi
        // to the engine and as 360 x 640 units to the interface.
        const double ratio = settings.pixelRatio;
        // 160 dpi is one pixel to the interface's unit.
        engine::Screen::setSize(placement.width, placement.height, static_cast<float>(160 * ratio));
        engine::Screen::setCurrentOrientation(toEngine(placement.orientation));
        DeviceProfile::current().displayRotation =
            host::quarterTurns(host::deviceOrientation(window.width(), window.height()));
        interface.resize({placement.width / ratio, placement.height / ratio}, ratio);
        // Null during the constructor's first call.
        if (interfaceObject)
            sizeInterfaceLayer();
    }

    void makeInterfaceLayer() {
        // The shader is registered by name and may already be there from an earlier shell in the
        // same process; then it is used again.
        auto shader = engine::Shader::find("Interface");
        if (!shader) {
            shader = engine::Shader::add("Interface", {.passes = {{.fragment = kInterfaceShader,
                                                                   .blend = engine::BlendMode::Premultiplied,
                                                                   .cull = engine::CullMode::Off,
                                                                   .depthWrite = false,
                                                                   .depthTest = false}},
                                                       .queue = engine::kTransparentQueue});
        }
        interfaceObject = engine::GameObject::create("Interface");
        // The interface has to survive a change of scene, and the state holds on to this object
        // until the end.
        engine::dontDestroyOnLoad(*interfaceObject);
        interfaceObject->addComponent<engine::OverlayCanvas>()->sortingOrder = kInterfaceSortingOrder;
        auto image = interfaceObject->addComponent<engine::OverlayImage>();
        image->material = std::make_shared<engine::Material>(shader);
        // Presses reach the interface through pointer(), so its picture must not take part in the
        // overlay's own hit test.
        image->raycastTarget = false;
        image->pivot = {0, 0};
        sizeInterfaceLayer();
    }

    void sizeInterfaceLayer() {
        auto image = interfaceObject->getComponent<engine::OverlayImage>();
        // A texture of the new size replaces the old one. The lower bound of 1 keeps a window
        // shrunk to nothing from asking for an empty texture.
        interfaceTexture =
            engine::Texture2D::create(std::max(interface.pixelWidth(), 1),
                                      std::max(interface.pixelHeight(), 1), engine::TextureFormat::BGRA32);
        image->texture = interfaceTexture;
        // Material and image both refer to the texture and have to change together, or one would
        // go on showing the old one.
        image->material->setTexture("_MainTex", interfaceTexture);
        image->size = {static_cast<float>(placement.width), static_cast<float>(placement.height)};
        // The new texture holds none of the interface's pixels yet, so a frame is asked for even
        // if no widget has changed.
        interface.scheduleFrame();
    }

    // Sends the rows that the frame painted, from the highest damaged row to the lowest.
    void uploadInterface(const ui::FrameReport& report) {
        // An idle interface reports no damage, and then nothing is sent to the graphics card.
        if (report.damage.empty())
            return;
        // Starts as an inverted range, which the first rectangle replaces. Two rectangles over
        // rows 100 to 139 and 300 to 319 give one upload of rows 100 to 319, the untouched ones
        // between them included.
        int top = interface.pixelHeight(), bottom = 0;
        for (const auto& rect : report.damage) {
            top = std::min(top, rect.y);
            bottom = std::max(bottom, rect.y + rect.height);
        }
        // Damage may reach past the window's edge. Limiting `bottom` to at least `top` keeps the
        // row count from going negative, which would become a huge size below.
        top = std::clamp(top, 0, interface.pixelHeight());
        bottom = std::clamp(bottom, top, interface.pixelHeight());
        const auto stride = static_cast<std::size_t>(interface.stride());
        const auto* first = reinterpret_cast<const std::byte*>(interface.pixels()) + stride * top;
        interfaceTexture->applyRows(top, std::span(first, stride * static_cast<std::size_t>(bottom - top)));
    }

    // Window pixels to the interface's logical pixels, and to the engine's screen pixels.
    ui::Offset logical(float x, float y) const {
        // Undoes the window's scaling, then the pixel ratio. With a screen 1080 wide shown 540
        // wide from left = 100, at ratio 3, x = 370 gives 270 * 2 / 3 = 180. The factor from the
        // width serves both axes, so the screen has to be shown in its own proportions.
        const double scale = static_cast<double>(placement.width) / std::max(placement.shownWidth, 1);
        return {(x - placement.left) * scale / settings.pixelRatio,
                (y - placement.top) * scale / settings.pixelRatio};
    }
    // The window pixel under a logical point of the interface.
    std::pair<float, float> windowPoint(ui::Offset point) const {
        // The inverse of logical(): 180 * 3 * 0.5 + 100 = 370 with the same numbers. A change to
        // one needs the same change in the other, or scripted touches land beside their target.
        const double scale =
            static_cast<double>(std::max(placement.shownWidth, 1)) / std::max(placement.width, 1);
        return {static_cast<float>(placement.left + point.x * settings.pixelRatio * scale),
                static_cast<float>(placement.top + point.y * settings.pixelRatio * scale)};
    }
    engine::Vector2 screenPoint(float x, float y) const {
        const float scale = static_cast<float>(placement.width) / std::max(placement.shownWidth, 1);
        // The engine counts y from the bottom. On a screen 1920 high shown at half size from the
        // top of the window, y = 100 becomes 1920 - 200 = 1720.
        return {(x - placement.left) * scale, placement.height - (y - placement.top) * scale};
    }

    static bool aboveInterface(engine::Vector2 point) {
        const auto image = engine::overlay_input::hit(point);
        if (!image)
            return false;
        // The order is that of the canvas on the topmost object above the image. It has to be
        // strictly higher, so an image level with the interface does not take its presses.
        const auto canvas = image->transform().root().gameObject().getComponent<engine::OverlayCanvas>();
        return canvas && canvas->sortingOrder > kInterfaceSortingOrder;
    }

    void pointer(ui::PointerPhase phase, int pointerId, float x, float y) {
        const auto point = screenPoint(x, y);
        // Who owns a press is decided when it goes down and holds until it goes up. A finger that
        // begins on the web view and slides off it does not start dragging in the interface.
        if (phase == ui::PointerPhase::Down && aboveInterface(point))
            pressesAbove.insert(pointerId);
        // Read before the entry is erased, so that the release is withheld as well. The interface
        // would otherwise see a release without its press.
        const bool above = pressesAbove.contains(pointerId);
        if (phase == ui::PointerPhase::Up)
            pressesAbove.erase(pointerId);
        if (!above)
            interface.dispatch(
                ui::PointerEvent{.phase = phase,
                                 .pointer = pointerId,
                                 .position = logical(x, y),
                                 .kind = pointerId == 0 ? ui::PointerKind::Mouse : ui::PointerKind::Touch,
                                 .time = clock::sinceStart()});
        // The overlays hear of every press, move and release, including those that the interface
        // receives too.
        if (phase == ui::PointerPhase::Down)
            engine::overlay_input::pointerDown(point, pointerId);
        if (phase == ui::PointerPhase::Move)
            engine::overlay_input::pointerMove(point, pointerId);
        if (phase == ui::PointerPhase::Up)
            engine::overlay_input::pointerUp(point, pointerId);
    }

    void handle(const host::Event& event) {
        // Picks the branch by the event's type at compile time. An event type without a branch is
        // ignored.
        std::visit(
            [&](const auto& each) {
                using T = std::decay_t<decltype(each)>;
                if constexpr (std::is_same_v<T, host::event::Quit>) {
                    running = false;
                } else if constexpr (std::is_same_v<T, host::event::Minimized>) {
                    // Two separate effects: the flag stops this shell from drawing, and the call
                    // tells the engine's side.
                    paused = true;
                    engine::frame_loop::setApplicationPaused(true);
                } else if constexpr (std::is_same_v<T, host::event::Restored>) {
                    paused = false;
                    engine::frame_loop::setApplicationPaused(false);
                } else if constexpr (std::is_same_v<T, host::event::PointerDown>) {
                    pointer(ui::PointerPhase::Down, each.pointer, each.x, each.y);
                } else if constexpr (std::is_same_v<T, host::event::PointerMove>) {
                    pointer(ui::PointerPhase::Move, each.pointer, each.x, each.y);
                } else if constexpr (std::is_same_v<T, host::event::PointerUp>) {
                    pointer(ui::PointerPhase::Up, each.pointer, each.x, each.y);
                } else if constexpr (std::is_same_v<T, host::event::Wheel>) {
                    // A notch scrolls about three lines.
                    const auto point = screenPoint(each.x, each.y);
                    // The overlay counts in screen pixels and the interface in logical units, so
                    // one notch is 48 for the interface and 144 for the overlay at ratio 3. If
                    // nothing above takes the scroll, the interface gets it.
                    const auto ratio = static_cast<float>(settings.pixelRatio);
                    if (aboveInterface(point) &&
                        engine::overlay_input::scroll(point, {-each.dx * 48 * ratio, -each.dy * 48 * ratio}))
                        return;
                    interface.dispatch(ui::PointerEvent{.phase = ui::PointerPhase::Scroll,
                                                        .position = logical(each.x, each.y),
                                                        .scrollDelta = {-each.dx * 48, -each.dy * 48},
                                                        .kind = ui::PointerKind::Mouse});
                } else if constexpr (std::is_same_v<T, host::event::KeyDown>) {
                    if (each.key == host::Key::Back) {
                        interface.dispatch(ui::BackButtonEvent{});
                    } else if (each.key == host::Key::Turn) {
                        // Swaps the window's width and height; place() picks up the new shape in
                        // the next frame. Repeats are ignored, or a held key would keep turning
                        // the window.
                        if (!each.repeat)
                            window.resize(window.height(), window.width());
                    } else {
                        interface.dispatch(ui::KeyEvent{.down = true,
                                                        .key = toInterface(each.key),
                                                        .modifiers = toInterface(each.modifiers)});
                    }
                } else if constexpr (std::is_same_v<T, host::event::KeyUp>) {
                    interface.dispatch(ui::KeyEvent{.down = false,
                                                    .key = toInterface(each.key),
                                                    .modifiers = toInterface(each.modifiers)});
                } else if constexpr (std::is_same_v<T, host::event::Text>) {
                    interface.dispatch(ui::TextInputEvent{each.text});
                } else if constexpr (std::is_same_v<T, host::event::Composition>) {
                    interface.dispatch(ui::TextEditingEvent{each.text, each.cursor});
                }
            },
            event);
    }

    void pace() {
        // A clock stepped by hand gives each frame its time; waiting would only make the test slow.
        if (clock::isManual())
            return;
        // A rate of zero or less counts as unset and becomes 60. A rate of 30 gives 33,333
        // microseconds.
        const int target = engine::Time::targetFrameRate();
        const auto frameTime = std::chrono::microseconds(1'000'000 / (target > 0 ? target : 60));
        nextFrame += frameTime;
        const auto now = std::chrono::steady_clock::now();
        // A late frame moves the schedule instead of being made up for. After 50 ms at 60 frames a
        // second the due time is some 33 ms past; set to now, it lets the next frame start at once
        // without a burst of short ones after it.
        if (nextFrame < now)
            nextFrame = now;
        // The wait gets its own entry in the profile, so idle time is not taken for work.
        engine::frame_profile::Scope timed("waiting for the next frame");
        std::this_thread::sleep_until(nextFrame);
    }
};

AppShell::AppShell(const ShellSettings& settings) : state_(std::make_unique<State>(settings)) {}
// Defined here and not in the header, because the state's type is complete only in this file and
// the pointer needs that to delete it.
AppShell::~AppShell() = default;

void AppShell::setInterface(ui::Widget root) {
    state_->interface.setRoot(std::move(root));
}

bool AppShell::offscreen() const {
    return state_->window.offscreen();
}

ui::Window& AppShell::interface() {
    return state_->interface;
}

// The point is in logical units and is turned into window pixels, which handle() turns back, so a
// scripted touch passes the same hit tests as a real one. Pointer 1 marks it as a finger; 0 would
// be the mouse. One finger at a time can be played this way.
void AppShell::touch(ui::Offset point, bool down) {
    const auto [x, y] = state_->windowPoint(point);
    if (down)
        state_->handle(host::event::PointerDown{.pointer = 1, .x = x, .y = y});
    else
        state_->handle(host::event::PointerUp{.pointer = 1, .x = x, .y = y});
}

void AppShell::touchMove(ui::Offset point) {
    const auto [x, y] = state_->windowPoint(point);
    state_->handle(host::event::PointerMove{.pointer = 1, .x = x, .y = y});
}

void AppShell::typeText(const std::string& text) {
    state_->handle(host::event::Text{.text = text});
}

void AppShell::pressBack() {
    state_->handle(host::event::KeyDown{.key = host::Key::Back});
}

void AppShell::minimize() {
    state_->handle(host::event::Minimized{});
}

void AppShell::restore() {
    state_->handle(host::event::Restored{});
}

void AppShell::screenshot(const std::string& path) const {
    const engine::Picture picture = state_->device->readScreen();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    auto* data = cairo_image_surface_get_data(surface);
    // The length of a row in bytes, which the drawing library chooses and which may exceed four
    // times the width.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture.height; ++y) {
        // The picture's rows run from the bottom up.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < picture.width; ++x) {
            const engine::Color32 c = picture.at(x, picture.height - 1 - y);
            // The format keeps a pixel in one 32 bit word with red highest: 255, 128, 0 becomes
            // 0xFF8000. Alpha is dropped.
            row[x] = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
        }
    }
    // The pixels were written behind the library's back, so it has to be told before it reads
    // them.
    cairo_surface_mark_dirty(surface);
    const auto status = cairo_surface_write_to_png(surface, path.c_str());
    // Freed before the status is tested, so the exception below leaks nothing.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("could not write " + path);
}

void AppShell::turn() {
    state_->handle(host::event::KeyDown{.key = host::Key::Turn});
}

bool AppShell::frame() {
    auto& s = *state_;
    // A paused shell returns before pace() and would otherwise spin; the longer wait in poll()
    // slows it down while it still reacts to being restored.
    for (const auto& event : s.window.poll(s.paused ? 0.25 : 0))
        s.handle(event);
    // Tested after the events, so closing the window draws no further frame.
    if (!s.running)
        return false;
    if (s.paused)
        return true;
    // Placed after the events and before anything is drawn, so a resize shows in the same frame
    // and the interface paints at the right size.
    s.place();
    s.window.allowScreenSaver(engine::Screen::sleepTimeout() != engine::SleepTimeout::NeverSleep);
    // The device wants the lower edge counted from the bottom of the window: 1000 high, with the
    // screen 700 high from top = 100, gives 1000 - 100 - 700 = 200.
    s.device->placeInWindow(s.placement.left, s.window.height() - s.placement.top - s.placement.shownHeight,
                            s.placement.shownWidth, s.placement.shownHeight, s.window.width(),
                            s.window.height());
    {
        engine::frame_profile::Scope timed("interface");
        // The interface paints and uploads before the engine draws, so its picture appears in the
        // same frame.
        s.uploadInterface(s.interface.frame());
    }
    // After the interface's frame, as the focus may have moved while it was built.
    s.followTextInput();
    engine::frame_loop::frame();
    {
        engine::frame_profile::Scope timed("GL swap");
        s.window.present();
    }
    s.pace();
    // Read again, as something run during the frame may have ended the app in the meantime.
    return s.running;
}

int AppShell::run() {
    while (frame()) {
    }
    return 0;
}

} // namespace pelmora::app
