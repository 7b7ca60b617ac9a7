#include "platform/ui/hero.h"

#include <optional>

#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/effects.h"
#include "platform/ui/stack.h"
#include "platform/ui/transitions.h"

namespace pelmora::ui {

namespace {

class RenderHero : public RenderProxy {
public:
    bool hidden = false;
    void paint(PaintContext& context) override {
        if (!hidden)
            RenderProxy::paint(context);
    }
    bool hitTest(HitTestResult& result, Offset position) override {
        return !hidden && RenderProxy::hitTest(result, position);
    }
};

struct HeroBox {
    bool hidden = false;
    Widget child;
    std::unique_ptr<RenderObject> createRenderObject() const { return std::make_unique<RenderHero>(); }
    void updateRenderObject(RenderObject& render) const {
        auto& hero = static_cast<RenderHero&>(render);
        if (hero.hidden != hidden) {
            hero.hidden = hidden;
            hero.markNeedsPaint();
        }
    }
};

struct Found {
    Hero::State* state;
    std::function<void(bool)> hide; // harmless once the hero is gone
};

// The heroes on a route's page by tag; a nested navigator's pages keep theirs.
std::map<std::string, Found> heroesOf(ModalRoute& route) {
    std::map<std::string, Found> found;
    BuildContext* page = route.subtreeContext();
    if (!page)
        return found;
    std::function<void(Element&)> visit = [&](Element& e) {
        if (!e.active() || dynamic_cast<NavigatorStateImpl*>(e.state()))
            return;
        if (auto* hero = e.widget().as<Hero>()) {
            auto* state = static_cast<Hero::State*>(e.state());
            if (found.contains(hero->tag))
                log::error("two heroes on one page have the tag " + hero->tag);
            else
                found[hero->tag] = {state, state->guard([state](bool hidden) { state->setHidden(hidden); })};
        }
        e.visitChildren(visit);
    };
    visit(page->element());
    return found;
}

// Where the hero lies on its page, in the page's coordinates (which are the overlay's once the
// page is in place); none when it has not been laid out there.
std::optional<Rect> placeOnPage(Hero::State& hero, ModalRoute& route) {
    RenderObject* page = route.subtreeContext() ? route.subtreeContext()->findRenderObject() : nullptr;
    RenderObject* box = hero.context().findRenderObject();
    if (!page || !box || box->needsLayout())
        return std::nullopt;
    Matrix toPage;
    RenderObject* r = box;
    for (; r && r != page; r = r->parent())
        if (r->parent())
            toPage = r->parent()->childTransform(*r) * toPage;
    if (r != page)
        return std::nullopt;
    return toPage.mapRect(Rect::fromOriginSize({}, box->size()));
}

Rect lerpRect(const Rect& a, const Rect& b, double t) {
    return {lerpValue(a.left, b.left, t), lerpValue(a.top, b.top, t), lerpValue(a.right, b.right, t),
            lerpValue(a.bottom, b.bottom, t)};
}

} // namespace

struct HeroController::Flight {
    // Held until the flight lands: a popped route that goes with its controller would take the
    // news of its end along.
    std::shared_ptr<Route> upper;
    std::weak_ptr<Route> lower;
    std::shared_ptr<AnimationController> animation; // the upper route's
    bool push = true;
    bool gesture = false;
    Rect atLower, atUpper;
    std::function<void(bool)> hideLower, hideUpper;
    Widget shuttle;
    std::shared_ptr<OverlayEntry> entry;
    std::uint64_t statusListener = 0;

    // 0 at the lower page's place, 1 at the upper's. Both ways the hero eases out of its start;
    // a swipe moves it as the finger moves the page.
    double progress() const {
        double a = animation->value();
        if (gesture)
            return a;
        return push ? Curves::fastOutSlowIn(a) : 1 - Curves::fastOutSlowIn(1 - a);
    }
    Rect rect() const { return lerpRect(atLower, atUpper, progress()); }
};

namespace {

struct HeroFlightView {
    std::weak_ptr<HeroController::Flight> flight;
    Widget build(BuildContext&) const {
        auto f = flight.lock();
        if (!f)
            return SizedBox{};
        std::weak_ptr<HeroController::Flight> weak = flight;
        return AnimatedBuilder{
            .animation = f->animation,
            .builder = [weak](BuildContext&, const Widget& child) -> Widget {
                auto f = weak.lock();
                if (!f)
                    return SizedBox{};
                Rect r = f->rect();
                return Stack{.children = {Positioned{.left = r.left,
                                                     .top = r.top,
                                                     .width = r.width(),
                                                     .height = r.height(),
                                                     .child = IgnorePointer{.child = child}}}};
            },
            .child = f->shuttle};
    }
};

} // namespace

Widget Hero::State::build(BuildContext&) {
    return HeroBox{.hidden = hidden_, .child = widget().child};
}

void Hero::State::setHidden(bool hidden) {
    if (hidden != hidden_)
        setState([&] { hidden_ = hidden; });
}

void HeroController::didPush(Route& route, Route* previous) {
    prepare(route, previous, true, false);
}

void HeroController::didPop(Route& route, Route* previous) {
    // A swipe's pop continues the flight that the swipe started.
    if (route.navigator() && route.navigator()->userGestureInProgress())
        return;
    prepare(route, previous, false, false);
}

void HeroController::didRemove(Route& route, Route*) {
    std::vector<std::string> gone;
    for (auto& [tag, f] : flights_)
        if (f->upper.get() == &route || f->lower.lock().get() == &route)
            gone.push_back(tag);
    for (auto& tag : gone)
        land(tag);
}

void HeroController::didStartUserGesture(Route& route, Route* previous) {
    prepare(route, previous, false, true);
}

void HeroController::didStopUserGesture() {
    std::vector<std::string> settled;
    for (auto& [tag, f] : flights_)
        if (f->animation->isCompleted() || f->animation->isDismissed())
            settled.push_back(tag);
    for (auto& tag : settled)
        land(tag);
}

std::vector<std::string> HeroController::flying() const {
    std::vector<std::string> tags;
    for (auto& [tag, f] : flights_)
        tags.push_back(tag);
    return tags;
}

void HeroController::prepare(Route& upperRoute, Route* lowerRoute, bool push, bool gesture) {
    auto upper = std::dynamic_pointer_cast<ModalRoute>(upperRoute.shared_from_this());
    auto lower = lowerRoute ? std::dynamic_pointer_cast<ModalRoute>(lowerRoute->shared_from_this()) : nullptr;
    NavigatorState* navigator = upperRoute.navigator();
    if (!dynamic_cast<PageRoute*>(upper.get()) || !dynamic_cast<PageRoute*>(lower.get()) || !navigator ||
        !upper->controller())
        return;
    // A route that is already where it goes has nothing to carry.
    double at = upper->controller()->value();
    if ((push && at >= 1) || (!push && at <= 0))
        return;
    std::uint64_t transition = ++transitions_;
    // Going back, the page below has usually kept its layout and the flight can start at once; a
    // page coming in is built and laid out in the next frame first.
    if (!push && start(upper, lower, push, gesture))
        return;
    std::weak_ptr<HeroController> self = weak_from_this();
    std::weak_ptr<ModalRoute> weakUpper = upper, weakLower = lower;
    navigator->addPostFrameCallback([self, weakUpper, weakLower, push, gesture, transition] {
        auto controller = self.lock();
        auto upper = weakUpper.lock();
        auto lower = weakLower.lock();
        // Another push or pop since then has its own flights.
        if (controller && upper && lower && controller->transitions_ == transition)
            controller->start(upper, lower, push, gesture);
    });
}

bool HeroController::start(const std::shared_ptr<ModalRoute>& upper, const std::shared_ptr<ModalRoute>& lower,
                           bool push, bool gesture) {
    NavigatorState* navigator = upper->navigator();
    OverlayState* overlay = navigator ? navigator->overlay() : nullptr;
    if (!overlay || !upper->subtreeContext() || !lower->subtreeContext())
        return false;
    auto above = heroesOf(*upper);
    auto below = heroesOf(*lower);
    std::vector<std::string> started;
    for (auto& [tag, top] : above) {
        auto bottom = below.find(tag);
        if (bottom == below.end())
            continue;
        auto atUpper = placeOnPage(*top.state, *upper);
        auto atLower = placeOnPage(*bottom->second.state, *lower);
        if (!atUpper || !atLower)
            continue;
        if (auto it = flights_.find(tag); it != flights_.end()) {
            Flight& old = *it->second;
            // The same two pages: the route's animation has turned and the hero turns with it.
            if (old.upper == upper && old.lower.lock() == lower) {
                old.gesture = old.gesture || gesture;
                continue;
            }
            // Between other pages: it sets off again from where it is.
            Rect now = old.rect();
            land(tag);
            (push ? *atLower : *atUpper) = now;
        }
        auto flight = std::make_shared<Flight>(Flight{
            .upper = upper,
            .lower = lower,
            .animation = upper->controller(),
            .push = push,
            .gesture = gesture,
            .atLower = *atLower,
            .atUpper = *atUpper,
            .hideLower = bottom->second.hide,
            .hideUpper = top.hide,
            .shuttle = push ? top.state->widget().child : bottom->second.state->widget().child,
        });
        std::weak_ptr<Flight> weakFlight = flight;
        flight->entry = std::make_shared<OverlayEntry>(
            [weakFlight](BuildContext&) { return Widget(HeroFlightView{weakFlight}); });
        std::weak_ptr<HeroController> self = weak_from_this();
        flight->statusListener = flight->animation->addStatusListener([self, tag = tag,
                                                                       weakFlight](AnimationStatus s) {
            auto controller = self.lock();
            auto f = weakFlight.lock();
            if (!controller || !f || (s != AnimationStatus::Completed && s != AnimationStatus::Dismissed))
                return;
            // While the finger holds the page the flight waits for it to let go.
            auto& route = f->upper;
            if (f->gesture && route->navigator() && route->navigator()->userGestureInProgress())
                return;
            if (auto it = controller->flights_.find(tag); it != controller->flights_.end() && it->second == f)
                controller->land(tag);
        });
        flight->hideLower(true);
        flight->hideUpper(true);
        overlay->insert(flight->entry);
        flights_[tag] = flight;
        started.push_back(tag);
    }
    // A route that came to rest before its pages were ready lands its heroes at once.
    if ((upper->controller()->isCompleted() || upper->controller()->isDismissed()) &&
        !(gesture && navigator->userGestureInProgress()))
        for (auto& tag : started)
            land(tag);
    return true;
}

void HeroController::land(const std::string& tag) {
    auto it = flights_.find(tag);
    if (it == flights_.end())
        return;
    std::shared_ptr<Flight> flight = it->second;
    flights_.erase(it);
    flight->animation->removeStatusListener(flight->statusListener);
    flight->entry->remove();
    flight->hideLower(false);
    flight->hideUpper(false);
}

} // namespace pelmora::ui
