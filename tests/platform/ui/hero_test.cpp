/*
 * Checks the flight of a shared hero between two pages: where the flying copy is, which originals
 * hide, and when the flight ends. App sets up a navigator with three routes and a HeroController
 * as observer, and offers lookups for the top route, the flying copy and the hidden flags. The
 * tests read the route's animation value, compute the expected rectangle between kSmall and kBig
 * from it, and compare that with the copy on screen. A first push needs one pumped frame before
 * its flight can be measured, as the new page has no layout until then.
 */
#include <gtest/gtest.h>

#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/hero.h"
#include "platform/ui/navigator.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_tester.h"

namespace pelmora::ui {
namespace {

using namespace std::chrono_literals;

constexpr Rect kSmall = Rect::fromLTWH(20, 30, 40, 40);
constexpr Rect kBig = Rect::fromLTWH(100, 300, 160, 120);

// The text labels the page the child comes from: both pages share the tag "photo", so "small" or
// "big" tells which child is flying.
Widget heroAt(Rect at, std::string tag, std::string text) {
    return Positioned{.left = at.left,
                      .top = at.top,
                      .width = at.width(),
                      .height = at.height(),
                      .child = Hero{.tag = std::move(tag),
                                    .child = ColoredBox{.color = Color(0xFF3366CC),
                                                        .child = Text{.data = std::move(text)}}}};
}

Widget page(std::vector<Widget> heroes) {
    return Container{.color = Color(0xFFFFFFFF),
                     .child = Stack{.fit = StackFit::Expand, .children = std::move(heroes)}};
}

struct App {
    GlobalKey<NavigatorState> key{"heroes"};
    std::shared_ptr<HeroController> heroes = std::make_shared<HeroController>();
    WidgetTester tester{{.size = {360, 640}}};

    App() {
        tester.pumpWidget(Navigator{
            .routes = {{"/", [](BuildContext&) { return page({heroAt(kSmall, "photo", "small")}); }},
                       {"/big",
                        [](BuildContext&) {
                            return page({heroAt(kBig, "photo", "big"),
                                         heroAt(Rect::fromLTWH(10, 500, 50, 50), "alone", "alone")});
                        }},
                       {"/plain", [](BuildContext&) { return page({}); }}},
            .observers = {heroes},
            .key = key});
    }
    // Needs the Navigator to be mounted, which the constructor takes care of; the key has no state
    // before that.
    NavigatorState& nav() { return *key.currentState(); }
    // The last entry of the history. After a pop this is the page below, so tests fetch the
    // leaving route's controller before they call pop.
    std::shared_ptr<ModalRoute> top() {
        return std::dynamic_pointer_cast<ModalRoute>(nav().history().back());
    }

    // The flying copy: the text that is not inside a hero.
    std::optional<Rect> shuttle(const std::string& text) {
        // The originals stay in the tree while hidden and carry the same text, so a match counts
        // only if no ancestor up to the root is a Hero.
        for (Element* e : tester.findAll(find::text(text))) {
            bool inHero = false;
            for (Element* up = e; up; up = up->parent())
                inHero = inHero || up->widget().is<Hero>();
            if (!inHero) {
                // The shuttle's box is the hero child's: the coloured box above the text.
                RenderObject* r = e->parent()->renderObject();
                // Gives the box in window coordinates, the same space as kSmall and kBig.
                return r->globalTransform().mapRect(Rect::fromOriginSize({}, r->size()));
            }
        }
        return std::nullopt;
    }
    // Of every hero in the tree, those of covered pages too, in the order of the tree.
    std::vector<bool> hidden() {
        std::vector<bool> out;
        // A std::function because the visitor passes itself on to the children.
        std::function<void(Element&)> visit = [&](Element& e) {
            if (e.widget().is<Hero>())
                out.push_back(static_cast<Hero::State*>(e.state())->hidden());
            e.visitChildren(visit);
        };
        // Starts at the window's root, not at the top page. With "/big" pushed the order is the
        // small photo, the big photo, then the lonely hero.
        visit(*tester.window().rootElement());
        return out;
    }
};

// Moves the four edges separately. Halfway from kSmall to kBig gives left 60, top 165, right 160
// and bottom 245, a box of 100 by 80.
Rect lerp(Rect a, Rect b, double t) {
    return {a.left + (b.left - a.left) * t, a.top + (b.top - a.top) * t, a.right + (b.right - a.right) * t,
            a.bottom + (b.bottom - a.bottom) * t};
}

// Half a pixel of slack on position and size; where names the moment in the failure message.
void expectNear(Rect actual, Rect expected, const std::string& where) {
    EXPECT_NEAR(actual.left, expected.left, 0.5) << where;
    EXPECT_NEAR(actual.top, expected.top, 0.5) << where;
    EXPECT_NEAR(actual.width(), expected.width(), 0.5) << where;
    EXPECT_NEAR(actual.height(), expected.height(), 0.5) << where;
}

TEST(Hero, APushFliesTheHeroOverTheTransitionWhileBothOriginalsHide) {
    App app;
    app.nav().pushNamed("/big");
    app.tester.pump(); // the new page is built and laid out
    app.tester.pump(120ms);
    ASSERT_EQ(app.heroes->flying(), std::vector<std::string>{"photo"}) << "a hero without a partner stays";
    auto shuttle = app.shuttle("big");
    ASSERT_TRUE(shuttle);
    // A push flight follows the curved animation value, not the raw one, so the expected place has
    // to use the same curve.
    double t = Curves::fastOutSlowIn(app.top()->animation()->value());
    // Makes sure that the comparison happens in mid-flight; near either end a copy that did not
    // move could pass.
    EXPECT_GT(t, 0.2);
    EXPECT_LT(t, 0.95);
    expectNear(*shuttle, lerp(kSmall, kBig, t), "midway");
    // The two originals hide; the lonely one slides in with its page.
    EXPECT_EQ(app.hidden(), (std::vector<bool>{true, true, false}));
    // Writes a picture only if the variable names a directory; otherwise getenv returns null and
    // the test leaves no file.
    if (const char* keep = std::getenv("PELMORA_SCREENSHOTS"))
        app.tester.screenshot(std::string(keep) + "/hero-midway.png");

    // After landing the copy is gone and the three originals show again, the covered page's hero
    // among them.
    app.tester.pumpAndSettle();
    EXPECT_TRUE(app.heroes->flying().empty());
    EXPECT_FALSE(app.shuttle("big"));
    EXPECT_EQ(app.hidden(), (std::vector<bool>{false, false, false}));
    expectNear(app.tester.rectOf(find::text("big")), kBig, "landed");
    if (const char* keep = std::getenv("PELMORA_SCREENSHOTS"))
        app.tester.screenshot(std::string(keep) + "/hero-landed.png");
}

TEST(Hero, APopFliesBackAtOnceAndAPopDuringAPushTurnsTheFlightAround) {
    App app;
    app.nav().pushNamed("/big");
    app.tester.pumpAndSettle();

    // Only the animation is kept: the popped route goes, as it would in the app.
    auto popped = app.top()->controller();
    // The flight has to exist before the next frame is pumped, unlike on a push, where the new
    // page must be laid out first.
    app.nav().pop();
    EXPECT_EQ(app.heroes->flying().size(), 1u) << "the page below kept its layout";
    app.tester.pump();
    app.tester.pump(100ms);
    double a = popped->value();
    EXPECT_GT(a, 0.2);
    EXPECT_LT(a, 0.9);
    // The value falls from 1 to 0 on a pop, and the curve is applied to the progress of the
    // return, 1 - a. Subtracting from 1 turns it back into a share of the way from small to big: a
    // = 1 gives kBig and a = 0 gives kSmall.
    expectNear(*app.shuttle("small"), lerp(kSmall, kBig, 1 - Curves::fastOutSlowIn(1 - a)), "going back");
    app.tester.pumpAndSettle();
    EXPECT_TRUE(app.heroes->flying().empty());
    EXPECT_EQ(app.hidden(), (std::vector<bool>{false}));

    app.nav().pushNamed("/big");
    app.tester.pump();
    app.tester.pump(100ms);
    // Taken just before the pop, to show that turning around causes no jump.
    Rect before = *app.shuttle("big");
    auto pushed = app.top()->controller();
    app.nav().pop();
    app.tester.pump();
    Rect turned = *app.shuttle("big");
    expectNear(turned, before, "the flight turns where it is");
    app.tester.pump(60ms);
    Rect back = *app.shuttle("big");
    EXPECT_LT(back.left, turned.left) << "on its way back";
    // The turned flight is still the push's own: the copy is "big", and the curve is applied to
    // the falling value directly. The mirrored formula of a plain pop gives another place midway
    // and would make the copy jump.
    expectNear(back, lerp(kSmall, kBig, Curves::fastOutSlowIn(pushed->value())), "back");
    app.tester.pumpAndSettle();
    EXPECT_TRUE(app.heroes->flying().empty());
    EXPECT_EQ(app.hidden(), (std::vector<bool>{false}));
    expectNear(app.tester.rectOf(find::text("small")), kSmall, "home again");
}

TEST(Hero, APageWithoutAPartnerStartsNoFlight) {
    App app;
    app.nav().pushNamed("/plain");
    // Looks at five frames, 250 ms in all, since a flight could start later than the first one.
    for (int frame = 0; frame < 5; ++frame) {
        app.tester.pump(50ms);
        EXPECT_TRUE(app.heroes->flying().empty());
    }
    app.tester.pumpAndSettle();
    app.nav().pop();
    app.tester.pump(100ms);
    EXPECT_TRUE(app.heroes->flying().empty());
    app.tester.pumpAndSettle();
    EXPECT_EQ(app.hidden(), (std::vector<bool>{false}));
}

TEST(Hero, ASwipeBackMovesTheHeroWithTheFingerAndLandsWhenItLetsGo) {
    // Both endings of a swipe, the page going and the page staying, each with a new App.
    for (bool pops : {true, false}) {
        App app;
        app.nav().pushNamed("/big");
        app.tester.pumpAndSettle();
        auto route = app.top();
        auto controller = route->controller();

        app.nav().didStartUserGesture();
        // The values go down and up again, as a finger may. The expected place uses no curve, so
        // the hero keeps pace with the finger: at 0.35 the left edge is 20 + 80 * 0.35 = 48.
        for (double at : {0.8, 0.35, 0.6}) {
            controller->setValue(at);
            app.tester.pump();
            auto shuttle = app.shuttle("small");
            ASSERT_TRUE(shuttle) << at;
            expectNear(*shuttle, lerp(kSmall, kBig, at), "under the finger");
        }
        // The finger lets go: the page goes or comes back, and the flight lands with it.
        if (pops) {
            app.nav().pop();
            controller->animateBack(0, 200ms);
        } else {
            controller->animateTo(1, 200ms);
        }
        // Longer than the 200 ms run, so the animation is over and just the open gesture holds the
        // flight.
        app.tester.pump(300ms);
        EXPECT_EQ(app.heroes->flying().size(), 1u) << "it waits for the gesture to end";
        app.nav().didStopUserGesture();
        app.tester.pumpAndSettle();
        EXPECT_TRUE(app.heroes->flying().empty()) << pops;
        // A completed pop leaves the small page's single hero; a cancelled one leaves the heroes
        // of both pages, and none may stay hidden.
        EXPECT_EQ(app.hidden(), (pops ? std::vector<bool>{false} : std::vector<bool>{false, false, false}));
    }
}

} // namespace
} // namespace pelmora::ui
