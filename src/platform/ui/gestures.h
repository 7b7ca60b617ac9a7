// Gesture recognisers and the arena where they settle against each other. Each pointer that goes
// down opens an arena; every recogniser that wants the pointer joins it. A drag wins once the
// pointer has moved past the slop along its axis, a long press once it has been held for 500 ms,
// and a tap when the pointer lifts and nobody else has claimed it. The losers are told and stay
// quiet. Main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/input_events.h"
#include "platform/ui/window.h"

namespace pelmora::ui {

// How far a touch may wander before it is a drag rather than a tap, in logical pixels.
inline constexpr double kTouchSlop = 18;
inline constexpr Duration kLongPressTimeout = std::chrono::milliseconds(500);
// Below this speed (logical pixels per second) a released drag does not fling.
inline constexpr double kMinFlingVelocity = 50;
inline constexpr double kMaxFlingVelocity = 8000;

class GestureArenaMember {
public:
    GestureArenaMember() : alive_(std::make_shared<bool>(true)) {}
    virtual ~GestureArenaMember() { *alive_ = false; }
    virtual void acceptGesture(int pointer) = 0;
    virtual void rejectGesture(int pointer) = 0;
    std::weak_ptr<bool> aliveToken() const { return alive_; }

private:
    std::shared_ptr<bool> alive_;
};

class GestureArena {
public:
    void add(int pointer, GestureArenaMember& member);
    void close(int pointer);
    void sweep(int pointer);
    void resolve(int pointer, GestureArenaMember& member, bool accept);
    bool isOpen(int pointer) const;

private:
    struct Entry {
        std::weak_ptr<bool> alive;
        GestureArenaMember* member;
        bool live() const { return !alive.expired(); }
    };
    struct Arena {
        std::vector<Entry> members;
        bool open = true;
        GestureArenaMember* eagerWinner = nullptr;
    };
    void tryResolve(int pointer);
    void win(int pointer, GestureArenaMember* winner);
    std::map<int, Arena> arenas_;
};

// Keeps the last positions of a pointer and tells its speed.
class VelocityTracker {
public:
    void add(Duration time, Offset position);
    // Logical pixels per second over the last 100 ms.
    Offset velocity() const;
    void reset() { samples_.clear(); }

private:
    struct Sample {
        Duration time;
        Offset position;
    };
    std::vector<Sample> samples_;
};

class GestureRecognizer : public GestureArenaMember {
public:
    ~GestureRecognizer() override;
    // A pointer went down on the recogniser's area: follow it.
    virtual void addPointer(const PointerEvent& down) = 0;
    virtual void handleEvent(const PointerEvent& event) = 0;
    // Forget every pointer at once (the owner is going away).
    virtual void dispose();

protected:
    void track(int pointer);
    void stopTracking(int pointer);
    void resolve(int pointer, bool accept);
    GestureArena* arena() const;
    std::vector<int> tracked_;
    std::weak_ptr<bool> windowAlive_;
    Window* window_ = nullptr;
};

struct TapDetails {
    Offset globalPosition;
    Offset localPosition;
    PointerKind kind = PointerKind::Touch;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    std::function<void(const TapDetails&)> onTapDown;
    std::function<void(const TapDetails&)> onTapUp;
    std::function<void()> onTap;
    std::function<void()> onTapCancel;

    void addPointer(const PointerEvent& down) override;
    void handleEvent(const PointerEvent& event) override;
    void acceptGesture(int pointer) override;
    void rejectGesture(int pointer) override;

private:
    void reset();
    std::optional<int> pointer_;
    PointerEvent down_;
    std::optional<PointerEvent> up_;
    bool accepted_ = false;
    bool sentDown_ = false;
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    std::function<void(const TapDetails&)> onLongPress;
    std::function<void()> onLongPressUp;

    void addPointer(const PointerEvent& down) override;
    void handleEvent(const PointerEvent& event) override;
    void acceptGesture(int pointer) override;
    void rejectGesture(int pointer) override;

private:
    std::optional<int> pointer_;
    PointerEvent down_;
    Timer timer_;
    bool accepted_ = false;
};

struct DragStartDetails {
    Offset globalPosition;
    Offset localPosition;
};
struct DragUpdateDetails {
    Offset delta;
    std::optional<double> primaryDelta; // along the axis of a one-axis drag
    Offset globalPosition;
    Offset localPosition;
};
struct DragEndDetails {
    Offset velocity; // logical pixels per second
    std::optional<double> primaryVelocity;
};

enum class DragAxis { Horizontal, Vertical, Free };

class DragGestureRecognizer : public GestureRecognizer {
public:
    explicit DragGestureRecognizer(DragAxis axis) : axis_(axis) {}
    std::function<void(const DragStartDetails&)> onDown;
    std::function<void(const DragStartDetails&)> onStart;
    std::function<void(const DragUpdateDetails&)> onUpdate;
    std::function<void(const DragEndDetails&)> onEnd;
    std::function<void()> onCancel;

    void addPointer(const PointerEvent& down) override;
    void handleEvent(const PointerEvent& event) override;
    void acceptGesture(int pointer) override;
    void rejectGesture(int pointer) override;
    DragAxis axis() const { return axis_; }

private:
    double along(Offset delta) const;
    DragAxis axis_;
    std::optional<int> pointer_;
    enum class Phase { Ready, Possible, Accepted } phase_ = Phase::Ready;
    Offset pending_;
    Offset last_;
    Offset lastLocal_;
    VelocityTracker velocity_;
};

} // namespace pelmora::ui
