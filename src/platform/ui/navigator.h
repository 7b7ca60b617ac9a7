// Pages and dialogs as routes on a navigator's stack. A route puts its entries (a barrier, its
// page) into the navigator's overlay, runs its transition in on push and out on pop, and gives the
// pusher a promise of its result. Navigators nest; Navigator::of finds the nearest one (or the
// root), a global key reaches one from anywhere. Observers hear every push and pop; a WillPopScope
// in a page may refuse a pop. The root navigator answers the back button.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/promise.h"
#include "platform/ui/animation.h"
#include "platform/ui/overlay.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

struct Navigator;
using NavigatorState = class NavigatorStateImpl;

struct RouteSettings {
    std::string name;
    std::any arguments;
};

class Route : public std::enable_shared_from_this<Route> {
public:
    explicit Route(RouteSettings settings = {}) : settings(std::move(settings)) {}
    virtual ~Route();
    RouteSettings settings;

    NavigatorState* navigator() const { return navigator_; }
    bool isCurrent() const;
    bool isFirst() const;
    bool isActive() const;
    // Settles with the value the route was popped with (empty when none).
    Promise<std::any> popped() const { return popped_; }

    // Whether the route takes the whole screen, so that those below need not paint.
    virtual bool opaque() const { return true; }
    // Asked before a pop by the back button or maybePop: false keeps the route.
    virtual bool willPop();
    virtual bool canTransitionTo(const Route& /*next*/) const { return true; }
    virtual bool canTransitionFrom(const Route& /*previous*/) const { return true; }

    // Called by the navigator.
    void attach(NavigatorState* navigator) { navigator_ = navigator; }
    virtual std::vector<std::shared_ptr<OverlayEntry>> install() = 0;
    virtual void didPush(bool animated);
    // Starts leaving; returns false when the route is gone at once.
    virtual bool didPop(const std::any& result);
    virtual void didChangeNext(Route* next);
    // The route below this one is now `previous` (none at the bottom): after this route's push,
    // and when the route below it is replaced or removed.
    virtual void didChangePrevious(Route* previous);
    virtual void didPopNext(Route* next);
    virtual void dispose();
    const std::vector<std::shared_ptr<OverlayEntry>>& overlayEntries() const { return entries_; }

protected:
    void finished();
    NavigatorState* navigator_ = nullptr;
    std::vector<std::shared_ptr<OverlayEntry>> entries_;
    Promise<std::any> popped_;
    bool popping_ = false;
};

using RoutePageBuilder = std::function<Widget(BuildContext&, std::shared_ptr<Animation<double>> animation,
                                              std::shared_ptr<Animation<double>> secondaryAnimation)>;
using RouteTransitionsBuilder =
    std::function<Widget(BuildContext&, std::shared_ptr<Animation<double>> animation,
                         std::shared_ptr<Animation<double>> secondaryAnimation, const Widget& child)>;

// A route with a barrier below its page and a transition in and out.
class ModalRoute : public Route {
public:
    using Route::Route;
    ~ModalRoute() override;

    virtual Duration transitionDuration() const { return std::chrono::milliseconds(300); }
    virtual Duration reverseTransitionDuration() const { return transitionDuration(); }
    virtual std::optional<Color> barrierColor() const { return std::nullopt; }
    virtual bool barrierDismissible() const { return false; }
    virtual bool maintainState() const { return true; }
    virtual Widget buildPage(BuildContext& context, std::shared_ptr<Animation<double>> animation,
                             std::shared_ptr<Animation<double>> secondaryAnimation) = 0;
    virtual Widget buildTransitions(BuildContext& context, std::shared_ptr<Animation<double>> animation,
                                    std::shared_ptr<Animation<double>> secondaryAnimation,
                                    const Widget& child);

    // The animation of this route's push and pop, and that of the route above it.
    std::shared_ptr<Animation<double>> animation() const { return controller_; }
    std::shared_ptr<AnimationController> controller() const { return controller_; }
    std::shared_ptr<Animation<double>> secondaryAnimation() const { return secondary_; }

    bool willPop() override;
    // Each callback may refuse a pop (WillPopScope adds one).
    std::uint64_t addScopedWillPopCallback(std::function<bool()> callback);
    void removeScopedWillPopCallback(std::uint64_t id);
    bool hasScopedWillPopCallback() const { return !willPopCallbacks_.empty(); }
    // The route whose page holds `context`.
    static ModalRoute* of(BuildContext& context);
    // The page as built by buildPage, below the transitions; none until it is built. The page
    // fills the navigator's overlay once the transitions are done.
    BuildContext* subtreeContext() const { return subtree_.currentContext(); }
    const GlobalKey<>& subtreeKey() const { return subtree_; }
    // Rebuilds the page (the route's own state changed).
    void changedInternalState();

    std::vector<std::shared_ptr<OverlayEntry>> install() override;
    void didPush(bool animated) override;
    bool didPop(const std::any& result) override;
    void didChangeNext(Route* next) override;
    void didPopNext(Route* next) override;
    void dispose() override;

private:
    std::shared_ptr<AnimationController> controller_;
    std::shared_ptr<ProxyAnimation> secondary_ = std::make_shared<ProxyAnimation>(0);
    GlobalKey<> subtree_{"route page"};
    std::map<std::uint64_t, std::function<bool()>> willPopCallbacks_;
    std::uint64_t nextCallback_ = 1;
    std::uint64_t statusListener_ = 0;
};

class PageRoute : public ModalRoute {
public:
    explicit PageRoute(RouteSettings settings = {}, bool fullscreenDialog = false)
        : ModalRoute(std::move(settings)), fullscreenDialog(fullscreenDialog) {}
    bool fullscreenDialog;
    bool opaque() const override { return true; }
    bool canTransitionTo(const Route& next) const override;
    bool canTransitionFrom(const Route& previous) const override;
};

// A page route made of functions; without a transitions builder the page just appears.
class PageRouteBuilder : public PageRoute {
public:
    struct Options {
        RouteSettings settings;
        RoutePageBuilder pageBuilder;
        RouteTransitionsBuilder transitionsBuilder;
        Duration transitionDuration = std::chrono::milliseconds(300);
        bool opaque = true;
        bool maintainState = true;
        bool fullscreenDialog = false;
    };
    explicit PageRouteBuilder(Options options)
        : PageRoute(options.settings, options.fullscreenDialog), options_(std::move(options)) {}
    static std::shared_ptr<PageRouteBuilder> make(Options options) {
        return std::make_shared<PageRouteBuilder>(std::move(options));
    }
    // A page that slides in from the right.
    static std::shared_ptr<PageRouteBuilder> simple(WidgetBuilder page, RouteSettings settings = {});

    Duration transitionDuration() const override { return options_.transitionDuration; }
    bool opaque() const override { return options_.opaque; }
    bool maintainState() const override { return options_.maintainState; }
    Widget buildPage(BuildContext& context, std::shared_ptr<Animation<double>> animation,
                     std::shared_ptr<Animation<double>> secondaryAnimation) override;
    Widget buildTransitions(BuildContext& context, std::shared_ptr<Animation<double>> animation,
                            std::shared_ptr<Animation<double>> secondaryAnimation,
                            const Widget& child) override;

private:
    Options options_;
};

// A route that shows over the page below it, which stays visible (dialogs, menus).
class PopupRoute : public ModalRoute {
public:
    using ModalRoute::ModalRoute;
    bool opaque() const override { return false; }
};

class RouteAware {
public:
    virtual ~RouteAware() = default;
    virtual void didPush() {}
    virtual void didPop() {}
    virtual void didPushNext() {}
    virtual void didPopNext() {}
};

class RouteObserver {
public:
    virtual ~RouteObserver() = default;
    virtual void didPush(Route& route, Route* previous);
    virtual void didPop(Route& route, Route* previous);
    virtual void didRemove(Route& /*route*/, Route* /*previous*/) {}
    virtual void didReplace(Route* /*newRoute*/, Route* /*oldRoute*/) {}
    virtual void didStartUserGesture(Route& /*route*/, Route* /*previous*/) {}
    virtual void didStopUserGesture() {}

    // Tells `aware` of the pushes and pops that concern `route`.
    void subscribe(RouteAware& aware, Route& route);
    void unsubscribe(RouteAware& aware);

private:
    std::map<RouteAware*, Route*> subscribers_;
};

struct Navigator {
    std::string initialRoute = "/";
    std::function<std::shared_ptr<Route>(const RouteSettings&)> onGenerateRoute;
    std::function<std::shared_ptr<Route>(const RouteSettings&)> onUnknownRoute;
    // A simpler table: each name builds its page in a PageRouteBuilder::simple route.
    std::map<std::string, WidgetBuilder> routes;
    std::vector<std::shared_ptr<RouteObserver>> observers;
    Key key;

    using State = NavigatorStateImpl;
    // The nearest navigator above `context` (the outermost with `root`); throws when none.
    static NavigatorState& of(BuildContext& context, bool root = false);
    static NavigatorState* maybeOf(BuildContext& context, bool root = false);
};

class NavigatorStateImpl : public ui::State<Navigator> {
public:
    void initState() override;
    void dispose() override;
    Widget build(BuildContext& context) override;

    Promise<std::any> push(std::shared_ptr<Route> route);
    Promise<std::any> pushNamed(const std::string& name, std::any arguments = {});
    Promise<std::any> pushReplacement(std::shared_ptr<Route> route, std::any result = {});
    Promise<std::any> pushReplacementNamed(const std::string& name, std::any arguments = {},
                                           std::any result = {});
    Promise<std::any> pushAndRemoveUntil(std::shared_ptr<Route> route,
                                         const std::function<bool(Route&)>& keep);
    // Pops the top route; false when there is only one.
    bool pop(std::any result = {});
    bool canPop() const { return history_.size() > 1; }
    // Asks the top route first; true when the request was handled (popped or refused).
    bool maybePop(std::any result = {});
    void popUntil(const std::function<bool(Route&)>& predicate);
    void removeRoute(Route& route);

    bool userGestureInProgress() const { return gestures_ > 0; }
    void didStartUserGesture();
    void didStopUserGesture();

    const std::vector<std::shared_ptr<Route>>& history() const { return history_; }
    Route* top() const { return history_.empty() ? nullptr : history_.back().get(); }
    OverlayState* overlay() const;
    // Called by a route once it has left.
    void finalize(Route& route);

private:
    std::shared_ptr<Route> routeFor(const RouteSettings& settings);
    void updateSecondary();
    std::vector<std::shared_ptr<Route>> history_;
    std::vector<std::shared_ptr<Route>> leaving_;
    GlobalKey<OverlayState> overlayKey_{"navigator overlay"};
    std::vector<std::shared_ptr<OverlayEntry>> initialEntries_;
    int gestures_ = 0;
    std::uint64_t backHandler_ = 0;
};

// Gives the page's route a say before it is popped: `onWillPop` answering false keeps it.
struct WillPopScope {
    std::function<bool()> onWillPop;
    Widget child;
    Key key;
    class State : public ui::State<WillPopScope> {
    public:
        void didChangeDependencies() override;
        void didUpdateWidget(const WillPopScope&) override {}
        void dispose() override;
        Widget build(BuildContext&) override { return widget().child; }

    private:
        void unregister();
        ModalRoute* route_ = nullptr;
        std::weak_ptr<Route> routeAlive_;
        std::uint64_t id_ = 0;
        std::uint64_t backHandler_ = 0;
    };
};

} // namespace pelmora::ui
