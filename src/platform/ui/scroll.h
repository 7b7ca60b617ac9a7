// Scrolling: where a scroll view stands (its position), who may move it from outside (a scroll
// controller, a page controller), how it answers drags and flings (physics: clamped at the ends on
// Android, bouncing back on iPhone, snapping to pages, or not scrolling at all) and what it tells
// the widgets above it (scroll notifications).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/animation.h"
#include "platform/ui/widget.h"
#include "platform/ui/window.h"

namespace pelmora::ui {

struct ScrollMetrics {
    double pixels = 0;
    double minScrollExtent = 0;
    double maxScrollExtent = 0;
    double viewportDimension = 0;
    Axis axis = Axis::Vertical;
    bool outOfRange() const { return pixels < minScrollExtent || pixels > maxScrollExtent; }
};

struct ScrollNotification {
    enum class Kind { Start, Update, End, Overscroll };
    Kind kind = Kind::Update;
    ScrollMetrics metrics;
    double scrollDelta = 0; // Update
    double overscroll = 0;  // Overscroll: how far past the edge a move tried to go
    int depth = 0;          // 0 for the nearest scroll view
};

// Hears the scroll notifications of the scroll views below; answering true stops them here.
struct NotificationListener {
    std::function<bool(const ScrollNotification&)> onNotification;
    Widget child;
    Key key;
    Widget build(BuildContext&) const { return child; }
};

// Sends a notification to the listeners above `context`, nearest first.
void dispatchScrollNotification(BuildContext& context, ScrollNotification notification);

struct ScrollPhysics {
    enum class Kind { Platform, Clamping, Bouncing, Never };
    Kind kind = Kind::Platform;
    bool pageSnapping = false;
    static ScrollPhysics clamping() { return {Kind::Clamping}; }
    static ScrollPhysics bouncing() { return {Kind::Bouncing}; }
    static ScrollPhysics never() { return {Kind::Never}; }
    // Platform: bouncing on an iPhone, clamping elsewhere.
    Kind resolved() const;
    bool operator==(const ScrollPhysics&) const = default;
};

class ScrollPosition;

class ScrollController {
public:
    explicit ScrollController(double initialOffset = 0) : initialOffset_(initialOffset) {}
    virtual ~ScrollController();
    ScrollController(const ScrollController&) = delete;
    ScrollController& operator=(const ScrollController&) = delete;

    double offset() const;
    ScrollMetrics metrics() const;
    void jumpTo(double offset);
    void animateTo(double offset, Duration duration, Curve curve = Curves::easeOut);
    std::uint64_t addListener(std::function<void()> listener);
    void removeListener(std::uint64_t id);
    double initialOffset() const { return initialOffset_; }

    // Called by the layer.
    void attach(ScrollPosition* position);
    void detach(ScrollPosition* position);
    void notifyListeners();

protected:
    ScrollPosition* position_ = nullptr;
    double initialOffset_;
    std::map<std::uint64_t, std::function<void()>> listeners_;
    std::uint64_t next_ = 1;
};

class PageController : public ScrollController {
public:
    explicit PageController(int initialPage = 0, double viewportFraction = 1.0)
        : initialPage_(initialPage), viewportFraction_(viewportFraction) {}
    int initialPage() const { return initialPage_; }
    double viewportFraction() const { return viewportFraction_; }
    double page() const;
    void jumpToPage(int page);
    void animateToPage(int page, Duration duration, Curve curve = Curves::easeInOut);

private:
    int initialPage_;
    double viewportFraction_;
};

// The moving part of a scroll view: its offset, the drag and the settling after it.
class ScrollPosition {
public:
    ScrollPosition(Axis axis, ScrollPhysics physics, double pixels);
    ~ScrollPosition();

    const ScrollMetrics& metrics() const { return metrics_; }
    double pixels() const { return metrics_.pixels; }
    // The viewport reports what it holds after each layout.
    void applyDimensions(double viewport, double minExtent, double maxExtent);
    void setPhysics(ScrollPhysics physics) { physics_ = physics; }
    const ScrollPhysics& physics() const { return physics_; }
    double pageExtent() const;
    double pageExtentFraction = 1;

    void jumpTo(double pixels);
    void animateTo(double pixels, Duration duration, Curve curve);
    void dragStart();
    void dragUpdate(double delta); // in the direction of the content: positive moves content back
    void dragEnd(double velocity); // pixels per second, positive scrolls towards the end
    void pointerScroll(double delta);
    // Moves without telling anyone: the viewport keeps its first row in place.
    void correctBy(double delta) { metrics_.pixels += delta; }
    std::optional<int> initialPage;
    bool dragging() const { return dragging_; }

    std::function<void()> onRelayout;                        // the viewport lays out again
    std::function<void()> onChanged;                         // the scroll view tells its controller
    std::function<void(const ScrollNotification&)> onNotify; // the scroll view dispatches

private:
    void setPixels(double pixels, bool fromUser);
    void startBallistic(double velocity);
    void tick(Duration elapsed);
    void settle();
    void notify(ScrollNotification::Kind kind, double delta = 0, double overscroll = 0);

    ScrollMetrics metrics_;
    ScrollPhysics physics_;
    bool dragging_ = false;
    bool active_ = false; // between a start and an end notification
    bool haveDimensions_ = false;
    Ticker ticker_;
    enum class Motion { None, Fling, Spring, Animate } motion_ = Motion::None;
    double start_ = 0, velocity_ = 0, target_ = 0;
    Duration duration_{};
    Curve curve_;
    Duration lastTick_{};
};

} // namespace pelmora::ui
