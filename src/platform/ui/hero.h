// Heroes: a widget marked with a tag flies from one page to the next. When a page route is pushed
// or popped and both the leaving and the arriving page hold a hero of the same tag, the hero moves
// from its place and size on the one page to those on the other, in the navigator's overlay over
// the route's transition, following the route's animation eased fast-out-slow-in; both originals
// are hidden meanwhile. A pop during a flight sends it back from where it is; a back swipe moves
// it with the finger. A hero without a partner on the other page stays on its page.
//
// The HeroController flies them: a navigator observer, one per navigator, that lives at least as
// long as the navigator. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui/navigator.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

struct Hero {
    std::string tag;
    Widget child;
    Key key;

    class State : public ui::State<Hero> {
    public:
        Widget build(BuildContext& context) override;
        // While hidden it keeps its place and size but paints nothing and takes no touches.
        void setHidden(bool hidden);
        bool hidden() const { return hidden_; }

    private:
        bool hidden_ = false;
    };
};

class HeroController : public RouteObserver, public std::enable_shared_from_this<HeroController> {
public:
    void didPush(Route& route, Route* previous) override;
    void didPop(Route& route, Route* previous) override;
    void didRemove(Route& route, Route* previous) override;
    void didStartUserGesture(Route& route, Route* previous) override;
    void didStopUserGesture() override;

    // The tags of the heroes in the air.
    std::vector<std::string> flying() const;

    struct Flight;

private:
    // `upper` is the route pushed or popped, `lower` the one under it.
    void prepare(Route& upper, Route* lower, bool push, bool gesture);
    // False when a page is not built yet.
    bool start(const std::shared_ptr<ModalRoute>& upper, const std::shared_ptr<ModalRoute>& lower, bool push,
               bool gesture);
    void land(const std::string& tag);
    std::map<std::string, std::shared_ptr<Flight>> flights_;
    std::uint64_t transitions_ = 0;
};

} // namespace pelmora::ui
