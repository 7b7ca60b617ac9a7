/*
 * Drives a Window on a clock moved by hand and searches the element tree it shows. A Finder is a
 * description with a predicate; findIn walks the tree with it, and findOne, rectOf and the
 * gestures build on that walk. Gestures become PointerEvents sent through Window::dispatch, with
 * pumps in between so that timers and frames run while the pointer is down. The effect of an event
 * reaches the surface only with the next pump.
 */
#include "platform/ui/widget_tester.h"

#include <stdexcept>

#include "platform/base/main_queue.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace pelmora::ui {

namespace find {

namespace {
// The text of a Text or RichText element that a Text or an Icon did not build.
std::optional<std::string> textOf(Element& e) {
    if (auto* t = e.widget().as<Text>())
        return t->data;
    if (auto* r = e.widget().as<RichText>()) {
        // Climbs to the nearest Text, Icon, RichText or render object element. If that is a Text,
        // this RichText is its output, and counting both would turn one label into two matches and
        // make findOne throw.
        Element* p = e.parent();
        while (p && !p->widget().is<Text>() && !p->widget().is<Icon>() && !p->widget().is<RichText>() &&
               dynamic_cast<RenderObjectElementBase*>(p) == nullptr)
            p = p->parent();
        if (p && (p->widget().is<Text>() || p->widget().is<Icon>()))
            return std::nullopt;
        // Centered icons sit in an Align within a SizedBox within the Icon.
        for (Element* up = e.parent(); up && up->depth() >= e.depth() - 6; up = up->parent())
            if (up->widget().is<Icon>())
                return std::nullopt;
        return r->text.plainText();
    }
    return std::nullopt;
}
} // namespace

// Elements without text give nullopt, which equals no string, so a search for an empty string
// matches only elements whose text is empty.
Finder text(const std::string& text) {
    return Finder("text '" + text + "'", [text](Element& e) { return textOf(e) == text; });
}

Finder textContaining(const std::string& part) {
    return Finder("text containing '" + part + "'", [part](Element& e) {
        auto t = textOf(e);
        return t && t->find(part) != std::string::npos;
    });
}

Finder icon(const std::string& name) {
    return Finder("icon " + name, [name](Element& e) {
        auto* i = e.widget().as<Icon>();
        return i && i->icon.name == name;
    });
}

Finder icon(const IconData& data) {
    return Finder("icon " + data.glyphs(), [data](Element& e) {
        auto* i = e.widget().as<Icon>();
        return i && i->icon == data;
    });
}

Finder picture(const std::string& asset) {
    return Finder("picture " + asset, [asset](Element& e) {
        auto* i = e.widget().as<Image>();
        return i && i->asset == asset;
    });
}

Finder key(Key key) {
    return Finder("key " + key.describe(), [key](Element& e) { return e.widget().key() == key; });
}

} // namespace find

WidgetTester::WidgetTester(TesterOptions options) : clock_(std::make_unique<ManualClock>()) {
    // The queue is shared by the whole program, so tasks left in it are dropped before this window
    // can add its own.
    main_queue::clear();
    window_ = std::make_unique<Window>(WindowOptions{options.size, options.pixelRatio, options.padding, {}});
}

WidgetTester::~WidgetTester() {
    // The window goes first, so that its widgets unmount while the clock still exists. Clearing
    // the queue afterwards also drops what the unmounting posted.
    window_.reset();
    main_queue::clear();
}

void WidgetTester::pumpWidget(Widget root) {
    // The previous tree is unmounted, so no widget state carries over from one call to the next.
    window_->setRoot(std::move(root));
    pump();
}

FrameReport WidgetTester::pump(Duration step) {
    // The clock moves before the queue runs, and the frame comes last: a timer that falls due
    // within the step can mark widgets dirty and have them rebuilt in this same pump.
    if (step > Duration{})
        clock_->advance(step);
    main_queue::runDue();
    return window_->frame();
}

int WidgetTester::pumpAndSettle(Duration limit) {
    constexpr Duration frame = std::chrono::milliseconds(16);
    int frames = 0;
    Duration spent{};
    // Makes at least one frame. A timer due in more than 16 ms does not hold the loop, but a
    // running Ticker does, so an endless animation ends in the exception. With the default limit,
    // 625 frames spend exactly 10000 ms and pass; the 626th reaches 10016 ms and throws.
    do {
        pump(frame);
        ++frames;
        spent += frame;
        if (spent > limit)
            throw std::runtime_error("the interface did not settle within the limit");
    } while (window_->needsFrame() || main_queue::nextTimer() <= frame);
    return frames;
}

std::vector<Element*> WidgetTester::findAll(const Finder& finder) {
    return findIn(*window_, finder);
}

std::vector<Element*> findIn(Window& window, const Finder& finder) {
    std::vector<Element*> out;
    // A parent is tested before its children, so matches come out in tree order.
    std::function<void(Element&)> visit = [&](Element& e) {
        // Offstage subtrees are not on the screen.
        if (RenderObject* ro = e.renderObject(); ro && ro->parent() && !ro->parent()->isChildVisible(*ro))
            return;
        if (finder.matches(e))
            out.push_back(&e);
        e.visitChildren(visit);
    };
    if (Element* root = window.rootElement())
        visit(*root);
    return out;
}

Element& WidgetTester::findOne(const Finder& finder) {
    auto all = findAll(finder);
    if (all.empty())
        throw std::runtime_error("found nothing for " + finder.description());
    if (all.size() > 1)
        throw std::runtime_error("found " + std::to_string(all.size()) + " widgets for " +
                                 finder.description());
    return *all.front();
}

Rect WidgetTester::rectOf(const Finder& finder) {
    // Qualified because the member of the same name hides the free function.
    return ui::rectOf(findOne(finder));
}

Rect rectOf(Element& element) {
    RenderObject* r = element.renderObject();
    if (!r)
        throw std::runtime_error("the widget found has no box");
    return r->globalTransform().mapRect(Rect::fromOriginSize({}, r->size()));
}

int WidgetTester::pointerDown(Offset at, PointerKind kind) {
    // Ids start at 1 and are not reused within a tester.
    int id = nextPointer_++;
    positions_[id] = at;
    kinds_[id] = kind;
    window_->dispatch(PointerEvent{.phase = PointerPhase::Down,
                                   .pointer = id,
                                   .position = at,
                                   .kind = kind,
                                   .time = clock::sinceStart()});
    return id;
}

// Expects an id from pointerDown that has not gone up yet. No frame is made here, so the caller
// pumps.
void WidgetTester::pointerMove(int pointer, Offset to) {
    positions_[pointer] = to;
    window_->dispatch(PointerEvent{.phase = PointerPhase::Move,
                                   .pointer = pointer,
                                   .position = to,
                                   .kind = kinds_[pointer],
                                   .time = clock::sinceStart()});
}

// Lifts the pointer where it last was, so the Up adds no movement.
void WidgetTester::pointerUp(int pointer) {
    window_->dispatch(PointerEvent{.phase = PointerPhase::Up,
                                   .pointer = pointer,
                                   .position = positions_[pointer],
                                   .kind = kinds_[pointer],
                                   .time = clock::sinceStart()});
    positions_.erase(pointer);
    kinds_.erase(pointer);
}

void WidgetTester::tapAt(Offset position, PointerKind kind) {
    int p = pointerDown(position, kind);
    // Timers due within these 50 ms run while the pointer is still down.
    pump(std::chrono::milliseconds(50));
    pointerUp(p);
    pump();
}

void WidgetTester::tap(const Finder& finder) {
    tapAt(centerOf(finder));
}

void WidgetTester::longPress(const Finder& finder) {
    int p = pointerDown(centerOf(finder));
    pump(std::chrono::milliseconds(600));
    pointerUp(p);
    pump();
}

void WidgetTester::dragFrom(Offset from, Offset by, Duration duration, int steps) {
    int p = pointerDown(from);
    pump();
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // The clock moves before the event is built, so each move carries its own time. Positions
        // are computed from the start, not summed, so the last one is exactly from + by. By
        // default that is ten moves, 30 ms apart.
        clock_->advance(duration / steps);
        pointerMove(p, from + by * (double(i) / steps));
        pump();
    }
    pointerUp(p);
    pump();
}

void WidgetTester::fling(const Finder& finder, Offset by, double speed) {
    double distance = by.distance();
    // 300 pixels at 1000 pixels per second take 300 ms, sent as five moves of 60 pixels, 60 ms
    // apart. A speed below 1 counts as 1, which also avoids dividing by zero.
    auto duration = std::chrono::duration_cast<Duration>(Seconds(distance / std::max(1.0, speed)));
    dragFrom(centerOf(finder), by, duration, 5);
}

void WidgetTester::wheel(Offset at, Offset delta) {
    window_->dispatch(PointerEvent{.phase = PointerPhase::Scroll,
                                   .pointer = 0,
                                   .position = at,
                                   .scrollDelta = delta,
                                   .kind = PointerKind::Mouse,
                                   .time = clock::sinceStart()});
    pump();
}

void WidgetTester::enterText(const Finder& field, const std::string& text) {
    tap(field);
    sendKey(KeyCode::A, {.control = true});
    // Typing replaces what Ctrl+A selected; with no text to type, Backspace has to delete it.
    if (text.empty())
        sendKey(KeyCode::Backspace);
    else
        typeText(text);
}

void WidgetTester::typeText(const std::string& text) {
    window_->dispatch(TextInputEvent{text});
    pump();
}

void WidgetTester::compose(const std::string& text, int cursor) {
    // A negative cursor means the end of the text, counted in bytes.
    window_->dispatch(TextEditingEvent{text, cursor < 0 ? int(text.size()) : cursor});
    pump();
}

void WidgetTester::sendKey(KeyCode key, Modifiers modifiers) {
    window_->dispatch(KeyEvent{true, key, modifiers});
    window_->dispatch(KeyEvent{false, key, modifiers});
    pump();
}

void WidgetTester::back() {
    window_->dispatch(BackButtonEvent{});
    pump();
}

void WidgetTester::screenshot(const std::string& path) {
    // Writes what the last frame painted, so changes made since then need a pump first.
    window_->savePng(path);
}

} // namespace pelmora::ui
