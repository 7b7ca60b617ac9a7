#include "platform/ui/gestures.h"

#include <algorithm>

#include "platform/ui/detail/window_internal.h"

namespace pelmora::ui {

// GestureArena

void GestureArena::add(int pointer, GestureArenaMember& member) {
    Arena& arena = arenas_[pointer];
    for (auto& e : arena.members)
        if (e.member == &member && e.live())
            return;
    arena.members.push_back({member.aliveToken(), &member});
}

bool GestureArena::isOpen(int pointer) const {
    auto it = arenas_.find(pointer);
    return it != arenas_.end() && it->second.open;
}

void GestureArena::close(int pointer) {
    auto it = arenas_.find(pointer);
    if (it == arenas_.end())
        return;
    it->second.open = false;
    tryResolve(pointer);
}

void GestureArena::tryResolve(int pointer) {
    auto it = arenas_.find(pointer);
    if (it == arenas_.end())
        return;
    Arena& arena = it->second;
    std::erase_if(arena.members, [](const Entry& e) { return !e.live(); });
    if (arena.members.empty()) {
        arenas_.erase(it);
    } else if (arena.eagerWinner) {
        win(pointer, arena.eagerWinner);
    } else if (arena.members.size() == 1) {
        win(pointer, arena.members.front().member);
    }
}

void GestureArena::win(int pointer, GestureArenaMember* winner) {
    auto it = arenas_.find(pointer);
    if (it == arenas_.end())
        return;
    std::vector<Entry> members = std::move(it->second.members);
    arenas_.erase(it);
    for (auto& e : members)
        if (e.member != winner && e.live())
            e.member->rejectGesture(pointer);
    for (auto& e : members)
        if (e.member == winner && e.live()) {
            winner->acceptGesture(pointer);
            break;
        }
}

void GestureArena::sweep(int pointer) {
    auto it = arenas_.find(pointer);
    if (it == arenas_.end())
        return;
    std::erase_if(it->second.members, [](const Entry& e) { return !e.live(); });
    if (it->second.members.empty()) {
        arenas_.erase(it);
        return;
    }
    // Nobody claimed the pointer: the first to join (the deepest) takes it.
    win(pointer, it->second.members.front().member);
}

void GestureArena::resolve(int pointer, GestureArenaMember& member, bool accept) {
    auto it = arenas_.find(pointer);
    if (it == arenas_.end())
        return;
    Arena& arena = it->second;
    auto found = std::find_if(arena.members.begin(), arena.members.end(),
                              [&](const Entry& e) { return e.member == &member; });
    if (found == arena.members.end())
        return;
    if (accept) {
        if (arena.open) {
            if (!arena.eagerWinner)
                arena.eagerWinner = &member;
        } else {
            win(pointer, &member);
        }
    } else {
        arena.members.erase(found);
        if (arena.eagerWinner == &member)
            arena.eagerWinner = nullptr;
        member.rejectGesture(pointer);
        if (!arena.open)
            tryResolve(pointer);
    }
}

// VelocityTracker

void VelocityTracker::add(Duration time, Offset position) {
    samples_.push_back({time, position});
    auto horizon = time - std::chrono::milliseconds(100);
    std::erase_if(samples_, [&](const Sample& s) { return s.time < horizon; });
}

Offset VelocityTracker::velocity() const {
    if (samples_.size() < 2)
        return {};
    const Sample &first = samples_.front(), &last = samples_.back();
    double seconds = std::chrono::duration<double>(last.time - first.time).count();
    if (seconds <= 0)
        return {};
    Offset v = (last.position - first.position) / seconds;
    double speed = v.distance();
    if (speed > kMaxFlingVelocity)
        v = v * (kMaxFlingVelocity / speed);
    return v;
}

// GestureRecognizer

GestureRecognizer::~GestureRecognizer() {
    GestureRecognizer::dispose();
}

void GestureRecognizer::dispose() {
    if (!windowAlive_.expired() && window_)
        for (int p : tracked_)
            windowInternals(*window_).removeRoute(p, this);
    tracked_.clear();
}

GestureArena* GestureRecognizer::arena() const {
    return !windowAlive_.expired() && window_ ? &window_->arena() : nullptr;
}

void GestureRecognizer::track(int pointer) {
    if (!window_) {
        window_ = Window::current();
        if (window_)
            windowAlive_ = window_->aliveToken();
    }
    if (!window_)
        return;
    tracked_.push_back(pointer);
    windowInternals(*window_).addRoute(pointer, this);
    window_->arena().add(pointer, *this);
}

void GestureRecognizer::stopTracking(int pointer) {
    if (std::erase(tracked_, pointer) && !windowAlive_.expired() && window_)
        windowInternals(*window_).removeRoute(pointer, this);
}

void GestureRecognizer::resolve(int pointer, bool accept) {
    if (auto* a = arena())
        a->resolve(pointer, *this, accept);
}

// Tap

void TapGestureRecognizer::addPointer(const PointerEvent& down) {
    if (pointer_)
        return; // one tap at a time; a second finger is ignored
    pointer_ = down.pointer;
    down_ = down;
    up_.reset();
    accepted_ = false;
    sentDown_ = false;
    track(down.pointer);
}

void TapGestureRecognizer::handleEvent(const PointerEvent& event) {
    if (!pointer_ || event.pointer != *pointer_)
        return;
    switch (event.phase) {
    case PointerPhase::Move:
        if ((event.position - down_.position).distance() > kTouchSlop) {
            int p = *pointer_;
            if (accepted_ && onTapCancel)
                onTapCancel();
            reset();
            resolve(p, false);
        }
        break;
    case PointerPhase::Up:
        up_ = event;
        if (accepted_) {
            TapDetails details{event.position, event.position - (down_.position - down_.localPosition),
                               event.kind};
            auto tapUp = onTapUp;
            auto tap = onTap;
            reset();
            if (tapUp)
                tapUp(details);
            if (tap)
                tap();
        }
        break;
    case PointerPhase::Cancel: {
        int p = *pointer_;
        bool wasDown = sentDown_;
        reset();
        resolve(p, false);
        if (wasDown && onTapCancel)
            onTapCancel();
        break;
    }
    default:
        break;
    }
}

void TapGestureRecognizer::acceptGesture(int pointer) {
    if (!pointer_ || pointer != *pointer_)
        return;
    accepted_ = true;
    if (!sentDown_) {
        sentDown_ = true;
        if (onTapDown)
            onTapDown({down_.position, down_.localPosition, down_.kind});
    }
    if (up_) {
        PointerEvent up = *up_;
        up_.reset();
        handleEvent(up);
    }
}

void TapGestureRecognizer::rejectGesture(int pointer) {
    if (!pointer_ || pointer != *pointer_)
        return;
    bool wasDown = sentDown_;
    reset();
    if (wasDown && onTapCancel)
        onTapCancel();
}

void TapGestureRecognizer::reset() {
    if (pointer_)
        stopTracking(*pointer_);
    pointer_.reset();
    accepted_ = false;
    sentDown_ = false;
    up_.reset();
}

// Long press

void LongPressGestureRecognizer::addPointer(const PointerEvent& down) {
    if (pointer_)
        return;
    pointer_ = down.pointer;
    down_ = down;
    accepted_ = false;
    track(down.pointer);
    auto alive = aliveToken();
    timer_ = Timer(kLongPressTimeout, [this, alive] {
        if (!alive.expired() && pointer_)
            resolve(*pointer_, true);
    });
}

void LongPressGestureRecognizer::handleEvent(const PointerEvent& event) {
    if (!pointer_ || event.pointer != *pointer_)
        return;
    if (event.phase == PointerPhase::Move && !accepted_ &&
        (event.position - down_.position).distance() > kTouchSlop) {
        int p = *pointer_;
        timer_.cancel();
        stopTracking(p);
        pointer_.reset();
        resolve(p, false);
    } else if (event.phase == PointerPhase::Up || event.phase == PointerPhase::Cancel) {
        int p = *pointer_;
        bool was = accepted_;
        timer_.cancel();
        stopTracking(p);
        pointer_.reset();
        accepted_ = false;
        if (was) {
            if (event.phase == PointerPhase::Up && onLongPressUp)
                onLongPressUp();
        } else {
            resolve(p, false);
        }
    }
}

void LongPressGestureRecognizer::acceptGesture(int pointer) {
    if (!pointer_ || pointer != *pointer_ || accepted_)
        return;
    accepted_ = true;
    timer_.cancel();
    if (onLongPress)
        onLongPress({down_.position, down_.localPosition, down_.kind});
}

void LongPressGestureRecognizer::rejectGesture(int pointer) {
    if (!pointer_ || pointer != *pointer_)
        return;
    timer_.cancel();
    stopTracking(pointer);
    pointer_.reset();
    accepted_ = false;
}

// Drag

double DragGestureRecognizer::along(Offset d) const {
    switch (axis_) {
    case DragAxis::Horizontal:
        return d.x;
    case DragAxis::Vertical:
        return d.y;
    default:
        return d.distance();
    }
}

void DragGestureRecognizer::addPointer(const PointerEvent& down) {
    if (pointer_)
        return;
    pointer_ = down.pointer;
    phase_ = Phase::Possible;
    pending_ = {};
    last_ = down.position;
    lastLocal_ = down.localPosition;
    velocity_.reset();
    velocity_.add(down.time, down.position);
    track(down.pointer);
    if (onDown)
        onDown({down.position, down.localPosition});
}

void DragGestureRecognizer::handleEvent(const PointerEvent& event) {
    if (!pointer_ || event.pointer != *pointer_)
        return;
    if (event.phase == PointerPhase::Move) {
        Offset delta = event.position - last_;
        last_ = event.position;
        lastLocal_ = lastLocal_ + delta;
        velocity_.add(event.time, event.position);
        if (phase_ == Phase::Accepted) {
            if (onUpdate) {
                Offset d = axis_ == DragAxis::Horizontal ? Offset{delta.x, 0}
                           : axis_ == DragAxis::Vertical ? Offset{0, delta.y}
                                                         : delta;
                std::optional<double> primary;
                if (axis_ != DragAxis::Free)
                    primary = along(delta);
                onUpdate({d, primary, event.position, lastLocal_});
            }
        } else {
            pending_ += delta;
            if (std::abs(along(pending_)) > kTouchSlop)
                resolve(*pointer_, true);
        }
    } else if (event.phase == PointerPhase::Up || event.phase == PointerPhase::Cancel) {
        int p = *pointer_;
        Phase was = phase_;
        stopTracking(p);
        pointer_.reset();
        phase_ = Phase::Ready;
        if (was == Phase::Accepted) {
            if (event.phase == PointerPhase::Cancel) {
                if (onCancel)
                    onCancel();
                return;
            }
            Offset v = velocity_.velocity();
            if (v.distance() < kMinFlingVelocity)
                v = {};
            Offset vv = axis_ == DragAxis::Horizontal ? Offset{v.x, 0}
                        : axis_ == DragAxis::Vertical ? Offset{0, v.y}
                                                      : v;
            std::optional<double> primary;
            if (axis_ != DragAxis::Free)
                primary = along(vv);
            if (onEnd)
                onEnd({vv, primary});
        } else {
            resolve(p, false);
        }
    }
}

void DragGestureRecognizer::acceptGesture(int pointer) {
    if (!pointer_ || pointer != *pointer_ || phase_ == Phase::Accepted)
        return;
    phase_ = Phase::Accepted;
    Offset delta = pending_;
    pending_ = {};
    if (onStart)
        onStart({last_ - delta, lastLocal_ - delta});
    if (delta != Offset{} && onUpdate) {
        Offset d = axis_ == DragAxis::Horizontal ? Offset{delta.x, 0}
                   : axis_ == DragAxis::Vertical ? Offset{0, delta.y}
                                                 : delta;
        std::optional<double> primary;
        if (axis_ != DragAxis::Free)
            primary = along(delta);
        onUpdate({d, primary, last_, lastLocal_});
    }
}

void DragGestureRecognizer::rejectGesture(int pointer) {
    if (!pointer_ || pointer != *pointer_)
        return;
    stopTracking(pointer);
    pointer_.reset();
    phase_ = Phase::Ready;
}

} // namespace pelmora::ui
