// The root of an interface: it holds the widget tree, takes the host's input events and paints
// into a premultiplied ARGB32 pixel buffer, the size of the logical size times the pixel ratio,
// that the host lays over the 3D view. It knows nothing of the host's window or engine.
//
// Each frame(): tickers and animations step by the app's clock, dirty widgets rebuild, what changed
// is laid out, and only the damaged area is painted again; the report says where, so that an idle
// interface paints and uploads nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/input_events.h"
#include "platform/ui/picture.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

class GestureArena;
class FocusManager;
class Clipboard;
class Ticker;

struct WindowOptions {
    Size size{360, 640};   // logical pixels
    double pixelRatio = 1; // device pixels per logical pixel
    EdgeInsets padding;    // the safe area the system keeps, in logical pixels
    EdgeInsets viewInsets; // what the on-screen keyboard covers
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct FrameReport {
    std::vector<PixelRect> damage; // device pixels painted afresh; empty when nothing changed
    long long paintedPixels() const;
};

class Window {
public:
    explicit Window(WindowOptions options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void setRoot(Widget root);
    void resize(Size logicalSize, double pixelRatio);
    const WindowOptions& options() const { return options_; }

    void dispatch(const InputEvent& event);
    FrameReport frame();
    // Whether something waits for a frame: a rebuild, an animation, damage, a callback.
    bool needsFrame() const;

    // The pixel buffer, premultiplied ARGB32 in native byte order.
    const std::uint8_t* pixels() const;
    int pixelWidth() const;
    int pixelHeight() const;
    int stride() const;
    Picture snapshot() const;
    // Writes the buffer to a PNG file; throws PictureError when it cannot.
    void savePng(const std::string& path) const;

    GestureArena& arena();
    FocusManager& focus();
    Clipboard& clipboard();
    void setClipboard(std::shared_ptr<Clipboard> clipboard);

    // The back button goes to the newest handler that takes it; none: onUnhandledBack.
    using BackHandler = std::function<bool()>;
    std::uint64_t addBackHandler(BackHandler handler);
    void removeBackHandler(std::uint64_t id);
    std::function<void()> onUnhandledBack;

    Element* rootElement();
    RenderObject* rootRenderObject();
    // The time of the frame being made, by the app's clock.
    Duration frameTime() const { return frameTime_; }

    // For the layer.
    void scheduleBuild(Element& element);
    void scheduleFrame() { frameRequested_ = true; }
    void addDamage(const Rect& windowRect);
    void addTicker(Ticker& ticker);
    void removeTicker(Ticker& ticker);
    void addPostFrameCallback(std::function<void()> callback);
    void forgetElement(Element& element);
    // Keeps a removed subtree until the frame's layout is done, then unmounts it.
    void keepInactive(std::unique_ptr<Element> element);
    std::unique_ptr<Element> takeInactive(Element& element);
    // Changes at the start and at the end of each frame: what one build pass shares.
    std::uint64_t buildGeneration() const { return buildGeneration_; }
    std::weak_ptr<bool> aliveToken() const { return alive_; }

    // The window whose frames animations follow: the newest one alive.
    static Window* current();

private:
    friend class WindowInternals& windowInternals(Window& window);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    WindowOptions options_;
    Duration frameTime_{};
    bool frameRequested_ = true;
    std::uint64_t buildGeneration_ = 1;
    std::shared_ptr<bool> alive_;
    void buildDirty();
    void unmountInactive();
    void wrapRoot();
};

// Counts down to zero and then calls back every frame.
class Ticker {
public:
    explicit Ticker(std::function<void(Duration elapsed)> onTick);
    ~Ticker();
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;
    void start();
    void stop();
    bool active() const { return active_; }
    void tick(Duration now);

private:
    std::function<void(Duration)> onTick_;
    std::weak_ptr<bool> windowAlive_;
    Window* window_ = nullptr;
    bool active_ = false;
    std::optional<Duration> startTime_;
};

// A one-shot or repeating timer on the main queue, by the app's clock. Dropping it cancels it.
class Timer {
public:
    Timer() = default;
    Timer(Duration delay, std::function<void()> callback);
    static Timer periodic(Duration period, std::function<void()> callback);
    ~Timer();
    Timer(Timer&& other) noexcept;
    Timer& operator=(Timer&& other) noexcept;
    void cancel();
    bool active() const;
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace pelmora::ui
