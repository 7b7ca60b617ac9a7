#include "platform/ui/navigator.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/effects.h"
#include "platform/ui/focus.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/transitions.h"
#include "platform/ui/window.h"

namespace pelmora::ui {

// Route

Route::~Route() = default;

bool Route::isCurrent() const {
    return navigator_ && navigator_->top() == this;
}

bool Route::isFirst() const {
    return navigator_ && !navigator_->history().empty() && navigator_->history().front().get() == this;
}

bool Route::isActive() const {
    if (!navigator_)
        return false;
    auto& h = navigator_->history();
    return std::any_of(h.begin(), h.end(), [&](auto& r) { return r.get() == this; });
}

bool Route::willPop() {
    return true;
}

void Route::didPush(bool) {}

bool Route::didPop(const std::any& result) {
    popping_ = true;
    if (popped_.isPending())
        popped_.resolve(result);
    return false;
}

void Route::didChangeNext(Route*) {}
void Route::didChangePrevious(Route*) {}
void Route::didPopNext(Route*) {}

void Route::dispose() {
    if (popped_.isPending())
        popped_.resolve(std::any{});
    for (auto& e : entries_)
        e->remove();
    entries_.clear();
}

void Route::finished() {
    if (navigator_)
        navigator_->finalize(*this);
}

namespace {

struct RouteScope {
    ModalRoute* route;
    Widget child;
    bool updateShouldNotify(const RouteScope& old) const { return route != old.route; }
};

// The route's page, built once and again only when the route says its state changed.
struct RoutePage {
    std::weak_ptr<Route> route;
    int generation = 0;
    Key key;
    Widget build(BuildContext& context) const {
        auto r = std::dynamic_pointer_cast<ModalRoute>(route.lock());
        if (!r)
            return SizedBox{};
        return r->buildPage(context, r->animation(), r->secondaryAnimation());
    }
};

struct ModalScopeView {
    std::weak_ptr<Route> route;
    class State : public ui::State<ModalScopeView> {
    public:
        int generation = 0;
        Widget page;
        Widget build(BuildContext& context) override {
            auto r = std::dynamic_pointer_cast<ModalRoute>(widget().route.lock());
            if (!r)
                return SizedBox{};
            if (!page)
                page = RoutePage{widget().route, generation, r->subtreeKey()};
            return RouteScope{
                .route = r.get(),
                .child = FocusScope{
                    .child = r->buildTransitions(context, r->animation(), r->secondaryAnimation(), page)}};
        }
    };
};

struct ModalBarrierView {
    std::weak_ptr<Route> route;
    Widget build(BuildContext&) const {
        auto r = std::dynamic_pointer_cast<ModalRoute>(route.lock());
        if (!r)
            return SizedBox{};
        std::weak_ptr<Route> weak = route;
        auto color = r->barrierColor();
        Widget fill = SizedBox::expand();
        if (color) {
            auto animation = r->animation();
            Color c = *color;
            fill = AnimatedBuilder{
                .animation = animation, .builder = [animation, c](BuildContext&, const Widget&) -> Widget {
                    double t = animation ? animation->value() : 1;
                    return ColoredBox{.color = c.withAlpha(int(c.alpha() * t)), .child = SizedBox::expand()};
                }};
        }
        bool dismissible = r->barrierDismissible();
        return GestureDetector{.onTap =
                                   [weak, dismissible] {
                                       auto route = weak.lock();
                                       if (dismissible && route && route->isCurrent() && route->navigator())
                                           route->navigator()->maybePop();
                                   },
                               .behavior = HitTestBehavior::Opaque,
                               .child = fill};
    }
};

} // namespace

// ModalRoute

ModalRoute::~ModalRoute() {
    if (controller_)
        controller_->dispose();
}

std::vector<std::shared_ptr<OverlayEntry>> ModalRoute::install() {
    controller_ = std::make_shared<AnimationController>(AnimationOptions{.duration = transitionDuration()});
    controller_->setReverseDuration(reverseTransitionDuration());
    std::weak_ptr<Route> self = weak_from_this();
    statusListener_ = controller_->addStatusListener([self](AnimationStatus status) {
        auto route = std::dynamic_pointer_cast<ModalRoute>(self.lock());
        if (!route || route->entries_.empty())
            return;
        route->entries_.front()->setOpaque(status == AnimationStatus::Completed && route->opaque());
        if (status == AnimationStatus::Dismissed && route->popping_)
            route->finished();
    });
    entries_ = {
        std::make_shared<OverlayEntry>([self](BuildContext&) { return Widget(ModalBarrierView{self}); }),
        std::make_shared<OverlayEntry>([self](BuildContext&) { return Widget(ModalScopeView{self}); }, false,
                                       maintainState())};
    return entries_;
}

void ModalRoute::didPush(bool animated) {
    if (animated)
        controller_->forward();
    else
        controller_->setValue(1);
}

bool ModalRoute::didPop(const std::any& result) {
    Route::didPop(result);
    controller_->reverse();
    if (controller_->isDismissed() && !controller_->isAnimating()) {
        finished();
        return false;
    }
    return true;
}

void ModalRoute::didChangeNext(Route*) {}
void ModalRoute::didPopNext(Route*) {}

void ModalRoute::dispose() {
    if (controller_)
        controller_->stop();
    secondary_->setParent(nullptr);
    Route::dispose();
}

Widget ModalRoute::buildTransitions(BuildContext&, std::shared_ptr<Animation<double>>,
                                    std::shared_ptr<Animation<double>>, const Widget& child) {
    return child;
}

bool ModalRoute::willPop() {
    auto copy = willPopCallbacks_;
    for (auto& [id, callback] : copy)
        if (callback && !callback())
            return false;
    return true;
}

std::uint64_t ModalRoute::addScopedWillPopCallback(std::function<bool()> callback) {
    willPopCallbacks_[nextCallback_] = std::move(callback);
    return nextCallback_++;
}

void ModalRoute::removeScopedWillPopCallback(std::uint64_t id) {
    willPopCallbacks_.erase(id);
}

ModalRoute* ModalRoute::of(BuildContext& context) {
    const RouteScope* scope = context.find<RouteScope>();
    return scope ? scope->route : nullptr;
}

void ModalRoute::changedInternalState() {
    for (auto& e : entries_)
        e->markNeedsBuild();
}

bool PageRoute::canTransitionTo(const Route& next) const {
    auto* page = dynamic_cast<const PageRoute*>(&next);
    return page && !page->fullscreenDialog;
}

bool PageRoute::canTransitionFrom(const Route& previous) const {
    return dynamic_cast<const PageRoute*>(&previous) != nullptr;
}

Widget PageRouteBuilder::buildPage(BuildContext& context, std::shared_ptr<Animation<double>> animation,
                                   std::shared_ptr<Animation<double>> secondaryAnimation) {
    return options_.pageBuilder ? options_.pageBuilder(context, animation, secondaryAnimation)
                                : Widget(SizedBox{});
}

Widget PageRouteBuilder::buildTransitions(BuildContext& context, std::shared_ptr<Animation<double>> animation,
                                          std::shared_ptr<Animation<double>> secondaryAnimation,
                                          const Widget& child) {
    if (options_.transitionsBuilder)
        return options_.transitionsBuilder(context, animation, secondaryAnimation, child);
    return child;
}

std::shared_ptr<PageRouteBuilder> PageRouteBuilder::simple(WidgetBuilder page, RouteSettings settings) {
    return make({.settings = std::move(settings),
                 .pageBuilder = [page](BuildContext& c, auto, auto) { return page(c); },
                 .transitionsBuilder = [](BuildContext&, std::shared_ptr<Animation<double>> animation, auto,
                                          const Widget& child) -> Widget {
                     auto curved = std::make_shared<CurvedAnimation>(animation, Curves::fastOutSlowIn);
                     return SlideTransition{.position = Tween<Offset>{{1, 0}, {0, 0}}.animate(curved),
                                            .child = child};
                 }});
}

// RouteObserver

void RouteObserver::didPush(Route& route, Route* previous) {
    for (auto& [aware, r] : std::map<RouteAware*, Route*>(subscribers_)) {
        if (!subscribers_.count(aware))
            continue;
        if (r == &route)
            aware->didPush();
        else if (r == previous)
            aware->didPushNext();
    }
}

void RouteObserver::didPop(Route& route, Route* previous) {
    for (auto& [aware, r] : std::map<RouteAware*, Route*>(subscribers_)) {
        if (!subscribers_.count(aware))
            continue;
        if (r == &route)
            aware->didPop();
        else if (r == previous)
            aware->didPopNext();
    }
}

void RouteObserver::subscribe(RouteAware& aware, Route& route) {
    subscribers_[&aware] = &route;
}

void RouteObserver::unsubscribe(RouteAware& aware) {
    subscribers_.erase(&aware);
}

// Navigator

NavigatorState* Navigator::maybeOf(BuildContext& context, bool root) {
    if (auto* self = dynamic_cast<NavigatorStateImpl*>(context.element().state()); self && !root)
        return self;
    return root ? context.findRootAncestorState<NavigatorStateImpl>()
                : context.findAncestorState<NavigatorStateImpl>();
}

NavigatorState& Navigator::of(BuildContext& context, bool root) {
    NavigatorState* n = maybeOf(context, root);
    if (!n)
        throw std::logic_error("no navigator above this widget");
    return *n;
}

void NavigatorStateImpl::initState() {
    if (auto route = routeFor({widget().initialRoute, {}})) {
        route->attach(this);
        initialEntries_ = route->install();
        history_.push_back(route);
        route->didPush(false);
    } else {
        log::error("the navigator has no route named " + widget().initialRoute);
    }
    if (!context().findAncestorState<NavigatorStateImpl>()) {
        auto ask = guard([this](bool* handled) { *handled = maybePop(); });
        backHandler_ = context().window().addBackHandler([ask]() mutable {
            bool handled = false;
            ask(&handled);
            return handled;
        });
    }
}

void NavigatorStateImpl::dispose() {
    if (backHandler_)
        context().window().removeBackHandler(backHandler_);
    for (auto& r : leaving_)
        r->dispose();
    for (auto& r : history_)
        r->dispose();
    leaving_.clear();
    history_.clear();
}

Widget NavigatorStateImpl::build(BuildContext&) {
    return Overlay{.initialEntries = initialEntries_, .key = overlayKey_};
}

OverlayState* NavigatorStateImpl::overlay() const {
    return overlayKey_.currentState();
}

std::shared_ptr<Route> NavigatorStateImpl::routeFor(const RouteSettings& settings) {
    const Navigator& w = widget();
    std::shared_ptr<Route> route;
    if (w.onGenerateRoute)
        route = w.onGenerateRoute(settings);
    if (!route) {
        if (auto it = w.routes.find(settings.name); it != w.routes.end())
            route = PageRouteBuilder::simple(it->second, settings);
    }
    if (!route && w.onUnknownRoute)
        route = w.onUnknownRoute(settings);
    return route;
}

void NavigatorStateImpl::updateSecondary() {
    std::vector<Route*> stack;
    for (auto& r : history_)
        stack.push_back(r.get());
    for (auto& r : leaving_)
        stack.push_back(r.get());
    for (std::size_t i = 0; i < stack.size(); ++i) {
        auto* below = dynamic_cast<ModalRoute*>(stack[i]);
        if (!below)
            continue;
        ModalRoute* above = i + 1 < stack.size() ? dynamic_cast<ModalRoute*>(stack[i + 1]) : nullptr;
        // A route that cannot move the one below leaves it be, and the one below that too.
        ModalRoute* mover = nullptr;
        for (std::size_t j = i + 1; j < stack.size() && !mover; ++j) {
            auto* candidate = dynamic_cast<ModalRoute*>(stack[j]);
            if (candidate && candidate->canTransitionFrom(*below) && below->canTransitionTo(*candidate))
                mover = candidate;
            else
                break;
        }
        (void)above;
        auto* proxy = dynamic_cast<ProxyAnimation*>(below->secondaryAnimation().get());
        if (proxy)
            proxy->setParent(mover ? mover->animation() : nullptr);
    }
}

Promise<std::any> NavigatorStateImpl::push(std::shared_ptr<Route> route) {
    if (!route)
        return Promise<std::any>::rejected(
            std::make_exception_ptr(std::invalid_argument("no route to push")));
    Route* previous = top();
    route->attach(this);
    auto entries = route->install();
    std::shared_ptr<OverlayEntry> above;
    if (!leaving_.empty() && !leaving_.back()->overlayEntries().empty())
        above = leaving_.back()->overlayEntries().back();
    else if (previous && !previous->overlayEntries().empty())
        above = previous->overlayEntries().back();
    if (OverlayState* o = overlay())
        o->insertAll(entries, above);
    else
        initialEntries_.insert(initialEntries_.end(), entries.begin(), entries.end());
    history_.push_back(route);
    route->didPush(true);
    route->didChangePrevious(previous);
    if (previous)
        previous->didChangeNext(route.get());
    updateSecondary();
    for (auto& o : widget().observers)
        o->didPush(*route, previous);
    return route->popped();
}

Promise<std::any> NavigatorStateImpl::pushNamed(const std::string& name, std::any arguments) {
    auto route = routeFor({name, std::move(arguments)});
    if (!route) {
        log::error("the navigator has no route named " + name);
        return Promise<std::any>::rejected(
            std::make_exception_ptr(std::invalid_argument("no route named " + name)));
    }
    return push(route);
}

Promise<std::any> NavigatorStateImpl::pushReplacement(std::shared_ptr<Route> route, std::any result) {
    if (!route)
        return Promise<std::any>::rejected(
            std::make_exception_ptr(std::invalid_argument("no route to push")));
    std::shared_ptr<Route> old = history_.empty() ? nullptr : history_.back();
    auto promise = push(route);
    if (old) {
        std::erase(history_, old);
        route->didChangePrevious(history_.size() > 1 ? history_[history_.size() - 2].get() : nullptr);
        old->didPop(result);
        // It stays on screen, under the new page, until that one has come in.
        auto modal = std::dynamic_pointer_cast<ModalRoute>(route);
        std::weak_ptr<Route> weakOld = old;
        leaving_.insert(leaving_.begin(), old);
        if (auto c = modal ? modal->controller() : nullptr; c && c->isAnimating()) {
            auto id = std::make_shared<std::uint64_t>(0);
            std::weak_ptr<AnimationController> weakController = c;
            *id = c->addStatusListener([this, weakOld, id, weakController](AnimationStatus s) {
                if (s != AnimationStatus::Completed)
                    return;
                if (auto o = weakOld.lock())
                    finalize(*o);
                if (auto ctl = weakController.lock())
                    ctl->removeStatusListener(*id);
            });
        } else {
            finalize(*old);
        }
        updateSecondary();
    }
    return promise;
}

Promise<std::any> NavigatorStateImpl::pushReplacementNamed(const std::string& name, std::any arguments,
                                                           std::any result) {
    auto route = routeFor({name, std::move(arguments)});
    if (!route) {
        log::error("the navigator has no route named " + name);
        return Promise<std::any>::rejected(
            std::make_exception_ptr(std::invalid_argument("no route named " + name)));
    }
    return pushReplacement(route, std::move(result));
}

Promise<std::any> NavigatorStateImpl::pushAndRemoveUntil(std::shared_ptr<Route> route,
                                                         const std::function<bool(Route&)>& keep) {
    auto promise = push(route);
    while (history_.size() > 1) {
        auto below = history_[history_.size() - 2];
        if (keep(*below))
            break;
        removeRoute(*below);
    }
    return promise;
}

bool NavigatorStateImpl::pop(std::any result) {
    if (history_.size() <= 1)
        return false;
    std::shared_ptr<Route> route = history_.back();
    history_.pop_back();
    leaving_.push_back(route);
    Route* newTop = top();
    updateSecondary();
    if (!route->didPop(result))
        finalize(*route);
    if (newTop)
        newTop->didPopNext(route.get());
    for (auto& o : widget().observers)
        o->didPop(*route, newTop);
    return true;
}

bool NavigatorStateImpl::maybePop(std::any result) {
    Route* t = top();
    if (!t)
        return false;
    if (!t->willPop())
        return true;
    if (history_.size() <= 1)
        return false;
    return pop(std::move(result));
}

void NavigatorStateImpl::popUntil(const std::function<bool(Route&)>& predicate) {
    while (top() && !predicate(*top()) && pop()) {
    }
}

void NavigatorStateImpl::removeRoute(Route& route) {
    auto it = std::find_if(history_.begin(), history_.end(), [&](auto& r) { return r.get() == &route; });
    if (it == history_.end())
        return;
    std::shared_ptr<Route> keep = *it;
    it = history_.erase(it);
    Route* below = it == history_.begin() ? nullptr : std::prev(it)->get();
    if (it != history_.end())
        (*it)->didChangePrevious(below);
    Route* previous = top();
    keep->dispose();
    updateSecondary();
    for (auto& o : widget().observers)
        o->didRemove(*keep, previous);
}

void NavigatorStateImpl::finalize(Route& route) {
    auto it = std::find_if(leaving_.begin(), leaving_.end(), [&](auto& r) { return r.get() == &route; });
    if (it == leaving_.end())
        return;
    std::shared_ptr<Route> keep = *it;
    leaving_.erase(it);
    keep->dispose();
    updateSecondary();
}

void NavigatorStateImpl::didStartUserGesture() {
    if (++gestures_ == 1 && top()) {
        Route* previous = history_.size() > 1 ? history_[history_.size() - 2].get() : nullptr;
        for (auto& o : widget().observers)
            o->didStartUserGesture(*top(), previous);
    }
}

void NavigatorStateImpl::didStopUserGesture() {
    if (gestures_ > 0 && --gestures_ == 0)
        for (auto& o : widget().observers)
            o->didStopUserGesture();
}

// WillPopScope

void WillPopScope::State::didChangeDependencies() {
    unregister();
    route_ = ModalRoute::of(context());
    auto ask = guard([this](bool* answer) { *answer = !widget().onWillPop || widget().onWillPop(); });
    std::function<bool()> callback = [ask]() mutable {
        bool answer = true;
        ask(&answer);
        return answer;
    };
    if (route_) {
        routeAlive_ = route_->weak_from_this();
        id_ = route_->addScopedWillPopCallback(callback);
    } else {
        // Outside any route it answers the back button itself, after the navigators below it.
        backHandler_ = context().window().addBackHandler([callback] { return !callback(); });
    }
}

void WillPopScope::State::unregister() {
    if (route_ && !routeAlive_.expired())
        route_->removeScopedWillPopCallback(id_);
    route_ = nullptr;
    if (backHandler_ && mounted())
        context().window().removeBackHandler(backHandler_);
    backHandler_ = 0;
}

void WillPopScope::State::dispose() {
    unregister();
}

} // namespace pelmora::ui
