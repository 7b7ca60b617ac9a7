// The test driver: pumps a widget tree in a window of a chosen size and pixel ratio, finds widgets
// by text, icon, picture, key or type, and taps, drags, flings and types through the same input
// path that the host uses. Time is the app's clock, stepped by hand (a ManualClock lives as long as
// the tester), so pump(duration) moves animations, timers and promises on without sleeping.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/ui/icon.h"
#include "platform/ui/window.h"

namespace pelmora::ui {

class Finder {
public:
    Finder(std::string description, std::function<bool(Element&)> match)
        : description_(std::move(description)), match_(std::move(match)) {}
    bool matches(Element& e) const { return match_(e); }
    const std::string& description() const { return description_; }

private:
    std::string description_;
    std::function<bool(Element&)> match_;
};

namespace find {
// Text and RichText whose whole text is `text` (or contains it).
Finder text(const std::string& text);
Finder textContaining(const std::string& part);
Finder icon(const std::string& name);
Finder icon(const IconData& data);
// Images of a resource name or path.
Finder picture(const std::string& asset);
Finder key(Key key);
template <class T>
Finder type() {
    return Finder(demangledName(typeid(T)), [](Element& e) { return e.widget().is<T>(); });
}
} // namespace find

// What a finder finds on the screen of a window, and where a found widget lies in it (logical
// pixels); throws std::runtime_error for a widget without a box.
std::vector<Element*> findIn(Window& window, const Finder& finder);
Rect rectOf(Element& element);

struct TesterOptions {
    Size size{360, 640};
    double pixelRatio = 1;
    EdgeInsets padding;
};

class WidgetTester {
public:
    explicit WidgetTester(TesterOptions options = {});
    ~WidgetTester();
    WidgetTester(const WidgetTester&) = delete;
    WidgetTester& operator=(const WidgetTester&) = delete;

    Window& window() { return *window_; }
    void pumpWidget(Widget root);
    // Steps the clock, runs what fell due and makes one frame.
    FrameReport pump(Duration step = {});
    // Frames of 16 ms until nothing more waits for one; returns how many it took.
    int pumpAndSettle(Duration limit = std::chrono::seconds(10));

    std::vector<Element*> findAll(const Finder& finder);
    Element& findOne(const Finder& finder);
    bool exists(const Finder& finder) { return !findAll(finder).empty(); }
    std::size_t count(const Finder& finder) { return findAll(finder).size(); }
    Rect rectOf(const Finder& finder);
    Offset centerOf(const Finder& finder) { return rectOf(finder).center(); }
    template <class S>
    S& state(const Finder& finder) {
        auto* s = dynamic_cast<S*>(findOne(finder).state());
        if (!s)
            throw std::logic_error(finder.description() + " has no state of that type");
        return *s;
    }

    void tap(const Finder& finder);
    void tapAt(Offset position, PointerKind kind = PointerKind::Touch);
    void longPress(const Finder& finder);
    // Moves a pointer from `from` by `by` in even steps over `duration`, then lifts it.
    void dragFrom(Offset from, Offset by, Duration duration = std::chrono::milliseconds(300), int steps = 10);
    void drag(const Finder& finder, Offset by) { dragFrom(centerOf(finder), by); }
    // A quick swipe that ends at `speed` logical pixels per second.
    void fling(const Finder& finder, Offset by, double speed);
    void wheel(Offset at, Offset delta);

    int pointerDown(Offset at, PointerKind kind = PointerKind::Touch);
    void pointerMove(int pointer, Offset to);
    void pointerUp(int pointer);

    // Taps the field and types `text` in place of what it holds.
    void enterText(const Finder& field, const std::string& text);
    void typeText(const std::string& text);
    void compose(const std::string& text, int cursor = -1);
    void sendKey(KeyCode key, Modifiers modifiers = {});
    void back();

    void screenshot(const std::string& path);

private:
    std::unique_ptr<ManualClock> clock_;
    std::unique_ptr<Window> window_;
    int nextPointer_ = 1;
    std::map<int, Offset> positions_;
    std::map<int, PointerKind> kinds_;
};

} // namespace pelmora::ui
