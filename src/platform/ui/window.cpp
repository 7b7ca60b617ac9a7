/*
 * Keeps one widget tree alive and turns it into pixels on a cairo image surface. Input arrives
 * through dispatch, which hands it to hit-tested render objects, gesture recognizers, the focus
 * manager or back handlers, and then asks for a frame. Each frame ticks animations, rebuilds dirty
 * elements, lays out, unmounts what was removed, repaints the damaged pixels and runs the
 * post-frame callbacks, in that order. Dirty elements and tickers are held as plain pointers, so
 * they must be taken off their lists before they die. Ticker ties itself to the current window,
 * while Timer works through the main queue alone.
 */
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/base/main_queue.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/detail/native.h"
#include "platform/ui/detail/window_internal.h"
#include "platform/ui/focus.h"
#include "platform/ui/gestures.h"
#include "platform/ui/media_query.h"
#include "platform/ui/render_object.h"

namespace pelmora::ui {

namespace {

// In order of creation, one list per thread; Window::current() takes the last.
thread_local std::vector<Window*> liveWindows;

// The root of the render tree. It takes the largest size allowed and forces its child to the same
// size, so the user's root widget fills the window.
class RenderView : public RenderObject {
protected:
    Size performLayout(const BoxConstraints& c) override {
        if (child())
            layoutChild(BoxConstraints::tight(c.biggest()));
        return c.biggest();
    }
};

struct RootView {
    Widget child;
    std::unique_ptr<RenderObject> createRenderObject() const { return std::make_unique<RenderView>(); }
    // Nothing to copy: RenderView has no settings, and the child is updated through the element
    // tree.
    void updateRenderObject(RenderObject&) const {}
};

// Call this only from a catch block. The bare throw raises the exception being handled again to
// learn its type, and with none in flight it would end the program.
void logFailure(const char* what) {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error(std::string(what) + " failed: " + e.what());
    } catch (...) {
        log::error(std::string(what) + " failed");
    }
}

} // namespace

long long FrameReport::paintedPixels() const {
    // The rectangles come from a cairo region and do not overlap, so no pixel is counted twice.
    // The sum is 64 bits wide because large surfaces could overflow an int.
    long long n = 0;
    for (auto& r : damage)
        n += (long long)r.width * r.height;
    return n;
}

struct Window::Impl : WindowInternals {
    explicit Impl(Window& w) : self(w) {}
    Window& self;
    SurfaceOwner surface;
    Widget userRoot;
    std::unique_ptr<Element> root;
    // Not owned. An element that dies while listed here must go through forgetElement first.
    std::vector<Element*> dirty;
    // The batch that buildDirty is walking through, kept here so that forgetElement can reach it.
    std::vector<Element*> building;
    // Owned elements that have left the tree. takeInactive can still bring one back until
    // unmountInactive ends them.
    std::vector<std::unique_ptr<Element>> inactive;
    std::vector<Ticker*> tickers;
    std::vector<std::function<void()>> postFrame;
    std::vector<Rect> pendingDamage;
    bool fullDamage = true;
    GestureArena arena;
    FocusManager focus;
    std::shared_ptr<Clipboard> clipboard = std::make_shared<Clipboard>();
    struct RouteEntry {
        // Expires with the recognizer, so the plain pointer beside it is used only while this is
        // alive.
        std::weak_ptr<bool> alive;
        GestureRecognizer* recognizer;
    };
    std::map<int, std::vector<RouteEntry>> routes;
    // The targets hit when a pointer went down. An entry exists from Down until Up or Cancel,
    // which is also how a pressed pointer is told from a hovering one.
    std::map<int, std::vector<HitTestEntry>> paths;
    std::map<int, Offset> lastPositions;
    // Ids only grow, so walking the map backwards visits the newest handler first.
    std::map<std::uint64_t, BackHandler> backHandlers;
    std::uint64_t nextBackHandler = 1;

    void addRoute(int pointer, GestureRecognizer* r) override {
        routes[pointer].push_back({r->aliveToken(), r});
    }
    void removeRoute(int pointer, GestureRecognizer* r) override {
        auto it = routes.find(pointer);
        if (it == routes.end())
            return;
        std::erase_if(it->second, [&](const RouteEntry& e) { return e.recognizer == r; });
        if (it->second.empty())
            routes.erase(it);
    }

    void makeSurface() {
        // A size of 360 by 640 at ratio 1.5 gives 540 by 960 pixels. At least one pixel each way
        // keeps the surface usable for an empty window.
        int w = std::max(1, int(std::lround(self.options_.size.width * self.options_.pixelRatio)));
        int h = std::max(1, int(std::lround(self.options_.size.height * self.options_.pixelRatio)));
        surface = SurfaceOwner(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        // The new surface starts blank, so the next frame must paint all of it.
        fullDamage = true;
    }

    void dispatchPointer(PointerEvent e);
};

WindowInternals& windowInternals(Window& window) {
    return *window.impl_;
}

Window::Window(WindowOptions options)
    : impl_(std::make_unique<Impl>(*this)), options_(options), alive_(std::make_shared<bool>(true)) {
    // Reads options_, so it has to wait until the members are initialized.
    impl_->makeSurface();
    liveWindows.push_back(this);
}

Window::~Window() {
    // Elements are unmounted while impl_ still exists, because they may call back into the window,
    // for instance to remove a ticker. Failures are logged, since an exception leaving a
    // destructor would end the program.
    unmountInactive();
    if (impl_->root) {
        try {
            impl_->root->unmount();
        } catch (...) {
            logFailure("closing the interface");
        }
        impl_->root.reset();
    }
    *alive_ = false;
    std::erase(liveWindows, this);
}

Window* Window::current() {
    return liveWindows.empty() ? nullptr : liveWindows.back();
}

// Puts the user's widget under a MediaQuery with the window's measures. The first call mounts a
// new tree; later ones update the one in place, so a resize does not start the interface anew.
void Window::wrapRoot() {
    MediaQueryData data{options_.size, options_.pixelRatio, options_.padding, options_.viewInsets};
    Widget wrapped = RootView{.child = MediaQuery{.data = data, .child = impl_->userRoot}};
    if (!impl_->root) {
        impl_->root = wrapped.createElement();
        impl_->root->mount(nullptr, *this);
    } else {
        impl_->root->update(wrapped);
    }
    scheduleFrame();
}

void Window::setRoot(Widget root) {
    impl_->userRoot = std::move(root);
    if (impl_->root) {
        impl_->root->unmount();
        impl_->root.reset();
    }
    // Cleared after the unmount, so no pointer to a dead element stays, and before wrapRoot, so
    // builds requested while mounting are kept.
    impl_->dirty.clear();
    impl_->fullDamage = true;
    wrapRoot();
}

void Window::resize(Size logicalSize, double pixelRatio) {
    if (logicalSize == options_.size && pixelRatio == options_.pixelRatio)
        return;
    options_.size = logicalSize;
    options_.pixelRatio = pixelRatio;
    // The surface depends on both size and ratio, so it is replaced before the tree learns the new
    // measures.
    impl_->makeSurface();
    if (impl_->root)
        wrapRoot();
}

Element* Window::rootElement() {
    return impl_->root.get();
}

RenderObject* Window::rootRenderObject() {
    return impl_->root ? impl_->root->renderObject() : nullptr;
}

GestureArena& Window::arena() {
    return impl_->arena;
}
FocusManager& Window::focus() {
    return impl_->focus;
}
Clipboard& Window::clipboard() {
    return *impl_->clipboard;
}
void Window::setClipboard(std::shared_ptr<Clipboard> clipboard) {
    // A null clipboard is ignored, so that clipboard() can dereference the pointer without a
    // check.
    if (clipboard)
        impl_->clipboard = std::move(clipboard);
}

std::uint64_t Window::addBackHandler(BackHandler handler) {
    impl_->backHandlers[impl_->nextBackHandler] = std::move(handler);
    return impl_->nextBackHandler++;
}

void Window::removeBackHandler(std::uint64_t id) {
    impl_->backHandlers.erase(id);
}

void Window::scheduleBuild(Element& element) {
    // Only queues the element; the rebuild happens in buildDirty during the next frame.
    impl_->dirty.push_back(&element);
    scheduleFrame();
}

void Window::forgetElement(Element& element) {
    std::erase(impl_->dirty, &element);
    // Entries of the running batch are set to null, not erased, because buildDirty is iterating
    // over that vector.
    for (auto& e : impl_->building)
        if (e == &element)
            e = nullptr;
}

void Window::keepInactive(std::unique_ptr<Element> element) {
    if (element)
        impl_->inactive.push_back(std::move(element));
}

// Hands ownership back to the caller, or returns null if the element is not waiting here.
std::unique_ptr<Element> Window::takeInactive(Element& element) {
    auto it = std::find_if(impl_->inactive.begin(), impl_->inactive.end(),
                           [&](auto& e) { return e.get() == &element; });
    if (it == impl_->inactive.end())
        return nullptr;
    std::unique_ptr<Element> taken = std::move(*it);
    impl_->inactive.erase(it);
    return taken;
}

void Window::unmountInactive() {
    // Unmounting may hand over more elements through keepInactive. Each batch is moved out first,
    // so such additions do not disturb the loop and are handled in the next round.
    while (!impl_->inactive.empty()) {
        auto batch = std::move(impl_->inactive);
        impl_->inactive.clear();
        for (auto& e : batch) {
            try {
                e->unmount();
            } catch (...) {
                logFailure("removing a widget");
            }
        }
    }
}

void Window::addDamage(const Rect& windowRect) {
    if (!windowRect.isEmpty())
        impl_->pendingDamage.push_back(windowRect);
    // An empty rectangle adds no damage but still asks for a frame.
    scheduleFrame();
}

void Window::addTicker(Ticker& ticker) {
    if (std::find(impl_->tickers.begin(), impl_->tickers.end(), &ticker) == impl_->tickers.end())
        impl_->tickers.push_back(&ticker);
    scheduleFrame();
}

void Window::removeTicker(Ticker& ticker) {
    std::erase(impl_->tickers, &ticker);
}

void Window::addPostFrameCallback(std::function<void()> callback) {
    // Runs once, after the painting of a frame.
    impl_->postFrame.push_back(std::move(callback));
    scheduleFrame();
}

bool Window::needsFrame() const {
    // A registered ticker counts as waiting work, so this stays true for as long as an animation
    // runs.
    return frameRequested_ || !impl_->dirty.empty() || !impl_->tickers.empty() || !impl_->postFrame.empty() ||
           !impl_->pendingDamage.empty();
}

void Window::buildDirty() {
    // A rebuild may mark further elements dirty; they land in the emptied list and wait for the
    // next round. After 100 rounds the rest is left for a later frame, so widgets that keep
    // dirtying each other cannot hang this one.
    for (int round = 0; !impl_->dirty.empty() && round < 100; ++round) {
        impl_->building = std::move(impl_->dirty);
        impl_->dirty.clear();
        auto& batch = impl_->building;
        // Parents come before their children: if a parent's rebuild drops a child, the child's
        // entry is null by the time the loop gets there.
        std::sort(batch.begin(), batch.end(), [](Element* a, Element* b) { return a->depth() < b->depth(); });
        batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
        for (auto* e : batch) {
            // An element that an earlier rebuild removed has been forgotten (set to null).
            if (!e)
                continue;
            try {
                e->rebuild();
            } catch (...) {
                logFailure("a rebuild");
            }
        }
        impl_->building.clear();
    }
}

FrameReport Window::frame() {
    // Read once, so that all tickers of a frame see the same time.
    frameTime_ = clock::sinceStart();
    // Reset at the start, so that a request made during this frame leads to another one.
    frameRequested_ = false;
    ++buildGeneration_;
    FrameReport report;
    // Works on a copy, because a tick may add or remove tickers. The search below skips one that
    // an earlier tick removed and that may no longer exist.
    for (Ticker* t : std::vector<Ticker*>(impl_->tickers)) {
        if (std::find(impl_->tickers.begin(), impl_->tickers.end(), t) == impl_->tickers.end())
            continue;
        try {
            t->tick(frameTime_);
        } catch (...) {
            logFailure("an animation");
        }
    }
    buildDirty();
    RenderObject* root = rootRenderObject();
    if (!root) {
        unmountInactive();
        ++buildGeneration_;
        return report;
    }
    // A failed layout is logged and the frame goes on, so one broken widget does not stop the
    // others from being painted.
    try {
        root->layout(BoxConstraints::tight(options_.size));
    } catch (...) {
        logFailure("layout");
    }
    // Lazy lists build during layout, so a moved global key may land only now.
    unmountInactive();
    ++buildGeneration_;
    Rect whole = Rect::fromOriginSize({}, options_.size);
    // Moved out, so that damage reported from here on belongs to the next frame.
    std::vector<Rect> damage = std::move(impl_->pendingDamage);
    impl_->pendingDamage.clear();
    if (impl_->fullDamage) {
        impl_->fullDamage = false;
        root->markNeedsPaint();
        damage.push_back(whole);
    }
    root->collectDamage(Matrix{}, whole, false, damage);

    double ratio = options_.pixelRatio;
    cairo_region_t* region = cairo_region_create();
    for (auto& d : damage) {
        Rect r = d.intersect(whole);
        if (r.isEmpty())
            continue;
        // Rounds outwards to whole pixels, so that partly covered ones are repainted too. At ratio
        // 1.5, an extent from 1 to 3 is 1.5 to 4.5 in pixels and becomes 1 to 5, a width of 4.
        cairo_rectangle_int_t pixels{int(std::floor(r.left * ratio)), int(std::floor(r.top * ratio)), 0, 0};
        pixels.width = int(std::ceil(r.right * ratio)) - pixels.x;
        pixels.height = int(std::ceil(r.bottom * ratio)) - pixels.y;
        // The union merges overlapping rectangles, so shared pixels are reported once.
        cairo_region_union_rectangle(region, &pixels);
    }
    int count = cairo_region_num_rectangles(region);
    // Without damage nothing is drawn and the report stays empty.
    if (count > 0) {
        std::vector<Rect> logical;
        cairo_t* cr = cairo_create(impl_->surface.get());
        ContextOwner owner(cr);
        for (int i = 0; i < count; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(region, i, &r);
            report.damage.push_back({r.x, r.y, r.width, r.height});
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
            // Converted back from whole pixels, so these rectangles may be slightly larger than
            // the damage they came from.
            logical.push_back(Rect::fromLTWH(r.x / ratio, r.y / ratio, r.width / ratio, r.height / ratio));
        }
        // The clip is set in pixels, before the scale below. It keeps everything outside the
        // damage as the previous frame left it.
        cairo_clip(cr);
        // Erases the old content inside the clip; otherwise translucent parts would blend with the
        // previous frame.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_scale(cr, ratio, ratio);
        Canvas::Impl impl{cr, ratio, {}};
        Canvas canvas(impl);
        PaintContext context(canvas, std::move(logical));
        try {
            context.paintChild(*root);
        } catch (...) {
            logFailure("painting");
        }
        // The context is released and the surface flushed before pixels() hands out the memory, as
        // cairo requires for direct access.
        owner.reset();
        cairo_surface_flush(impl_->surface.get());
    }
    cairo_region_destroy(region);

    // Moved out first, so a callback that registers another one makes it wait for the next frame.
    // They run even when nothing was painted.
    auto callbacks = std::move(impl_->postFrame);
    impl_->postFrame.clear();
    for (auto& c : callbacks) {
        try {
            c();
        } catch (...) {
            logFailure("a post-frame callback");
        }
    }
    return report;
}

void Window::Impl::dispatchPointer(PointerEvent e) {
    // A zero time means the sender gave none.
    if (e.time == Duration{})
        e.time = clock::sinceStart();
    RenderObject* rootRender = self.rootRenderObject();
    if (!rootRender)
        return;
    auto deliver = [&](const std::vector<HitTestEntry>& path, PointerEvent ev) {
        for (auto& entry : path) {
            // A handler earlier on the path may have destroyed this target.
            if (entry.alive.expired())
                continue;
            ev.localPosition = entry.toLocal.apply(ev.position);
            try {
                entry.target->handleEvent(ev);
            } catch (...) {
                logFailure("a pointer handler");
            }
        }
    };
    if (e.phase == PointerPhase::Scroll) {
        HitTestResult result;
        rootRender->hitTest(result, e.position);
        for (auto& entry : result.entries()) {
            if (entry.alive.expired())
                continue;
            PointerEvent ev = e;
            ev.localPosition = entry.toLocal.apply(e.position);
            // The first target that accepts the scroll ends the search. Scrolling touches neither
            // the stored paths nor the gesture arena.
            if (entry.target->handleScroll(ev))
                break;
        }
        return;
    }
    if (e.phase == PointerPhase::Down) {
        // A pointer that goes down again without having gone up is cancelled first.
        if (paths.contains(e.pointer)) {
            PointerEvent cancel = e;
            cancel.phase = PointerPhase::Cancel;
            dispatchPointer(cancel);
        }
        HitTestResult result;
        rootRender->hitTest(result, e.position);
        // The path is fixed at Down, so later moves reach the same targets even after the pointer
        // has left them.
        paths[e.pointer] = result.entries();
        lastPositions[e.pointer] = e.position;
    }
    auto path = paths.find(e.pointer);
    if (path == paths.end())
        return; // a mouse moving with no button down
    // Zero on Down, since the position was stored just above. A move from (10, 10) to (10, 25)
    // gives (0, 15).
    e.delta = e.position - lastPositions[e.pointer];
    lastPositions[e.pointer] = e.position;
    // A copy, because a handler may dispatch further events that change the stored paths.
    std::vector<HitTestEntry> entries = path->second;
    deliver(entries, e);
    // Looked up after the delivery, so a recognizer that a target adds while handling Down
    // receives that same Down. The list is copied because recognizers may remove their routes as
    // they run.
    if (auto it = routes.find(e.pointer); it != routes.end()) {
        for (auto& r : std::vector<RouteEntry>(it->second)) {
            if (r.alive.expired())
                continue;
            try {
                r.recognizer->handleEvent(e);
            } catch (...) {
                logFailure("a gesture");
            }
        }
    }
    // Closed only now, when the targets and recognizers have seen the Down and had their chance to
    // enter.
    if (e.phase == PointerPhase::Down)
        arena.close(e.pointer);
    if (e.phase == PointerPhase::Up || e.phase == PointerPhase::Cancel) {
        // Comes after the delivery, so recognizers handle the final event before the arena is
        // swept and the pointer's records are dropped.
        arena.sweep(e.pointer);
        paths.erase(e.pointer);
        lastPositions.erase(e.pointer);
        routes.erase(e.pointer);
    }
}

// Exceptions from handlers are logged here and do not reach the caller. A frame is requested
// whether or not something handled the event.
void Window::dispatch(const InputEvent& event) {
    try {
        if (auto* p = std::get_if<PointerEvent>(&event)) {
            impl_->dispatchPointer(*p);
        } else if (auto* k = std::get_if<KeyEvent>(&event)) {
            impl_->focus.handleKey(*k);
        } else if (auto* t = std::get_if<TextInputEvent>(&event)) {
            impl_->focus.handleText(*t);
        } else if (auto* c = std::get_if<TextEditingEvent>(&event)) {
            impl_->focus.handleComposing(*c);
        } else if (auto* f = std::get_if<WindowFocusEvent>(&event); f && !f->focused) {
            // Pointers that were down when the window lost focus will never come up here.
            std::vector<std::pair<int, Offset>> down;
            // Collected first, because each Cancel erases its pointer from lastPositions.
            for (auto& [pointer, position] : impl_->lastPositions)
                down.emplace_back(pointer, position);
            for (auto& [pointer, position] : down)
                impl_->dispatchPointer(
                    PointerEvent{.phase = PointerPhase::Cancel, .pointer = pointer, .position = position});
        } else if (std::holds_alternative<BackButtonEvent>(event)) {
            bool handled = false;
            for (auto it = impl_->backHandlers.rbegin(); it != impl_->backHandlers.rend() && !handled; ++it) {
                // Copied, so that a handler that removes itself is not destroyed while it runs.
                auto handler = it->second;
                handled = handler();
            }
            if (!handled && onUnhandledBack)
                onUnhandledBack();
        }
    } catch (...) {
        logFailure("handling input");
    }
    scheduleFrame();
}

// The memory belongs to the surface, so the pointer is invalid once a resize replaces it. Rows are
// stride() bytes apart.
const std::uint8_t* Window::pixels() const {
    return cairo_image_surface_get_data(impl_->surface.get());
}
int Window::pixelWidth() const {
    return cairo_image_surface_get_width(impl_->surface.get());
}
int Window::pixelHeight() const {
    return cairo_image_surface_get_height(impl_->surface.get());
}
int Window::stride() const {
    return cairo_image_surface_get_stride(impl_->surface.get());
}

Picture Window::snapshot() const {
    int w = pixelWidth(), h = pixelHeight();
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(pixels() + y * stride());
        for (int x = 0; x < w; ++x) {
            // Each pixel is a 32-bit word in native byte order with alpha on top, so the channels
            // are taken by shifts.
            std::uint32_t v = row[x];
            unsigned a = v >> 24;
            auto un = [a](unsigned c) {
                // Cairo stores colors multiplied by alpha, and this divides it out again: a red of
                // 64 at alpha 128 becomes 64 * 255 / 128 = 127. Alpha 0 has no color to recover
                // and gives 0.
                return a ? std::uint8_t(std::min(255u, c * 255 / a)) : std::uint8_t(0);
            };
            std::uint8_t* out = &rgba[(std::size_t(y) * w + x) * 4];
            out[0] = un((v >> 16) & 255), out[1] = un((v >> 8) & 255), out[2] = un(v & 255),
            out[3] = std::uint8_t(a);
        }
    }
    return Picture::fromRgba(w, h, rgba, w * 4);
}

void Window::savePng(const std::string& path) const {
    if (cairo_surface_write_to_png(impl_->surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw PictureError("cannot write " + path);
}

// Ticker

Ticker::Ticker(std::function<void(Duration)> onTick) : onTick_(std::move(onTick)) {}

Ticker::~Ticker() {
    // The window holds a plain pointer to this ticker, which must not outlive it.
    stop();
}

void Ticker::start() {
    if (active_)
        return;
    // Binds to the newest window of this thread. With no window, the ticker stays inactive and
    // reports nothing.
    window_ = Window::current();
    if (!window_)
        return;
    windowAlive_ = window_->aliveToken();
    active_ = true;
    startTime_.reset();
    window_->addTicker(*this);
}

void Ticker::stop() {
    if (!active_)
        return;
    active_ = false;
    // The token is checked first, because the window may have been destroyed before the ticker.
    if (window_ && !windowAlive_.expired())
        window_->removeTicker(*this);
}

void Ticker::tick(Duration now) {
    if (!active_)
        return;
    if (!startTime_)
        startTime_ = now;
    if (onTick_)
        onTick_(now - *startTime_);
    // Checked again, because the callback may have stopped the ticker.
    if (active_ && window_ && !windowAlive_.expired())
        window_->scheduleFrame();
}

// Timer

struct Timer::Shared {
    // The queue's id of the pending task, which cancel() needs; a periodic timer gets a new one
    // for each run.
    std::uint64_t id = 0;
    bool active = false;
    Duration period{};
    std::function<void()> callback;
};

namespace {
void schedule(const std::shared_ptr<Timer::Shared>& shared, Duration delay);
}

Timer::Timer(Duration delay, std::function<void()> callback) : shared_(std::make_shared<Shared>()) {
    shared_->callback = std::move(callback);
    shared_->active = true;
    // The queue holds only a weak reference, so a pending task does not keep the state alive after
    // its Timer is gone.
    std::weak_ptr<Shared> weak = shared_;
    shared_->id = main_queue::postAfter(delay, [weak] {
        if (auto s = weak.lock(); s && s->active) {
            // Cleared before the call, so active() is already false inside the callback. The local
            // strong reference keeps the state alive even if the callback destroys the Timer.
            s->active = false;
            auto callback = s->callback;
            callback();
        }
    });
}

Timer Timer::periodic(Duration period, std::function<void()> callback) {
    Timer t;
    t.shared_ = std::make_shared<Shared>();
    t.shared_->callback = std::move(callback);
    t.shared_->active = true;
    t.shared_->period = period;
    // The first call comes after one full period, not at once.
    schedule(t.shared_, period);
    return t;
}

namespace {
void schedule(const std::shared_ptr<Timer::Shared>& shared, Duration delay) {
    std::weak_ptr<Timer::Shared> weak = shared;
    shared->id = main_queue::postAfter(delay, [weak] {
        auto s = weak.lock();
        if (!s || !s->active)
            return;
        // The next run is queued before the callback, so a cancel() inside the callback finds the
        // new id and removes that run. A callback that throws does not end the repetition either.
        schedule(s, s->period);
        auto callback = s->callback;
        callback();
    });
}
} // namespace

Timer::~Timer() {
    cancel();
}

// The queued task refers to the shared state, not to the Timer, so a move needs no new scheduling.
// The source is left empty and cancels nothing when destroyed.
Timer::Timer(Timer&& other) noexcept : shared_(std::move(other.shared_)) {}

Timer& Timer::operator=(Timer&& other) noexcept {
    // Moving a timer onto itself must not cancel it.
    if (this != &other) {
        cancel();
        shared_ = std::move(other.shared_);
    }
    return *this;
}

void Timer::cancel() {
    // Once a one-shot timer has fired it is inactive, and there is no task left to take off the
    // queue. Calling this again does nothing.
    if (shared_ && shared_->active) {
        shared_->active = false;
        main_queue::cancel(shared_->id);
    }
    shared_.reset();
}

bool Timer::active() const {
    // False for a timer that was cancelled or moved from, and for a one-shot that has fired.
    return shared_ && shared_->active;
}

} // namespace pelmora::ui
