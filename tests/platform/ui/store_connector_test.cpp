#include <gtest/gtest.h>

#include "platform/ui/flex.h"
#include "platform/ui/store_connector.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"
#include "platform/ui/widget_tester.h"

namespace pelmora::ui {
namespace {

struct Counts {
    int taps = 0;
    int actions = 0;
};
enum class Act { Tap, Nothing, TapTwiceNested };
using CountStore = Store<Counts, Act>;

struct CountView {
    int taps;
    std::function<void()> onTap;
    std::shared_ptr<int> builds;
    class State : public ui::State<CountView> {
    public:
        std::shared_ptr<TextEditingController> text = std::make_shared<TextEditingController>();
        Widget build(BuildContext&) override {
            ++*widget().builds;
            return Column{.children = {Text{.data = "taps " + std::to_string(widget().taps)},
                                       TextField{.controller = text, .key = Key("note")}}};
        }
    };
};

TEST(StoreConnector, RebuildsAfterEveryActionAndKeepsPageState) {
    CountStore* self = nullptr;
    CountStore store(Counts{}, [&](Counts& s, const Act& a) {
        ++s.actions;
        if (a == Act::Tap)
            ++s.taps;
        if (a == Act::TapTwiceNested) {
            self->dispatch(Act::Tap);
            self->dispatch(Act::Tap);
        }
    });
    self = &store;
    auto builds = std::make_shared<int>(0);
    WidgetTester tester;
    tester.pumpWidget(StoreProvider<Counts, Act>{
        .store = &store,
        .child = StoreConnector<Counts, Act, int>{
            .converter = [](const Counts& s) { return s.taps; },
            .builder = [builds](BuildContext&, const int& taps, Dispatcher<Counts, Act> dispatch) -> Widget {
                return CountView{.taps = taps, .onTap = [dispatch] { dispatch(Act::Tap); }, .builds = builds};
            }}});
    tester.enterText(find::key(Key("note")), "kept");
    int before = *builds;
    store.dispatch(Act::Nothing);
    tester.pump();
    EXPECT_EQ(*builds, before + 1) << "an action that changes nothing still rebuilds";
    store.dispatch(Act::TapTwiceNested);
    tester.pump();
    EXPECT_TRUE(tester.exists(find::text("taps 2")));
    EXPECT_EQ(*builds, before + 2) << "one rebuild for the outer dispatch";
    EXPECT_EQ(tester.state<CountView::State>(find::type<CountView>()).text->text(), "kept");
}

} // namespace
} // namespace pelmora::ui

namespace pelmora::ui {
namespace {

// A page that loads its list from the store as it opens, as the album does.
struct LoadingView {
    int taps;
    std::function<void()> load;
    class State : public ui::State<LoadingView> {
    public:
        void initState() override { widget().load(); }
        Widget build(BuildContext&) override { return Text{.data = "taps " + std::to_string(widget().taps)}; }
    };
};

TEST(StoreConnector, RebuildsForAnActionThatItsNewChildDispatchesAsItOpens) {
    CountStore store(Counts{}, [](Counts& s, const Act& a) {
        if (a == Act::Tap)
            ++s.taps;
    });
    WidgetTester tester;
    tester.pumpWidget(StoreProvider<Counts, Act>{
        .store = &store,
        .child = StoreConnector<Counts, Act, int>{
            .converter = [](const Counts& s) { return s.taps; },
            .builder = [](BuildContext&, const int& taps, Dispatcher<Counts, Act> dispatch) -> Widget {
                return LoadingView{.taps = taps, .load = [dispatch] { dispatch(Act::Tap); }};
            }}});
    EXPECT_TRUE(tester.exists(find::text("taps 1"))) << "in the same frame";
}

} // namespace
} // namespace pelmora::ui
