/*
 * Binds a small page to the real store and follows one round trip: the converter turns the state
 * into a view model, the builder makes the page from it, and the page's action dispatches back to
 * the store. Each dispatch builds the page anew, but its State object and the typed text must live
 * on.
 */
#include <gtest/gtest.h>

#include "core/store/store_provider.h"
#include "platform/base/app_paths.h"
#include "platform/base/preferences.h"
#include "platform/ui/text_field.h"
#include "platform/ui/widget_tester.h"
#include "support/temporary_folder.h"
#include "widgets/store_connector_pattern.h"

namespace pelmora::widgets {
namespace {

// A page built the way every store-bound page is.
struct MenuViewModel : core::BaseViewModel {
    bool showAvatarMenu = false;
};
struct MenuActionModel : core::BaseActionModel {
    std::function<void(bool)> showMenu;
};

// Counts over the whole process, so a test compares it with an earlier reading.
int builds = 0;

struct Menu {
    MenuViewModel viewModel;
    MenuActionModel actionModel;
    ui::Key key;
    class State : public ui::State<Menu> {
    public:
        // Kept in the State and not in the widget, which is made anew on each rebuild; otherwise
        // the typed text would be lost.
        std::shared_ptr<ui::TextEditingController> name = std::make_shared<ui::TextEditingController>();
        ui::Widget build(ui::BuildContext&) override {
            ++builds;
            // The key mirrors the view model, so a test can see from outside which value the last
            // build used.
            return ui::TextField{.controller = name,
                                 .key = widget().viewModel.showAvatarMenu ? "open" : "closed"};
        }
    };
};

struct MenuConnector {
    ui::Widget build(ui::BuildContext&) const {
        // Made once and shared by all builds, so it may depend on nothing but the state passed in.
        static const Converter<MenuViewModel> converter = [](const core::AppState& state) {
            MenuViewModel model;
            model.isLoggedIn = state.loginState.isLoggedIn;
            model.showAvatarMenu = state.bottomMenuState.showAvatarMenu;
            return model;
        };
        static const ViewModelBuilder<MenuViewModel> builder =
            [](ui::BuildContext&, const MenuViewModel& model, core::AppDispatcher dispatch) -> ui::Widget {
            MenuActionModel actions;
            // Holds the dispatcher by value, because the callback is called long after the builder
            // has returned.
            actions.showMenu = [dispatch](bool show) {
                dispatch(core::BottomMenuAction{.showAvatarMenu = show});
            };
            // The constant key lets the new Menu take over the State of the old one.
            return Menu{.viewModel = model, .actionModel = actions, .key = "menu"};
        };
        return connect<MenuViewModel>(converter, builder);
    }
};

TEST(StoreConnectorPattern, EveryActionRebuildsThePageAndItsStateKeepsWhatWasTyped) {
    testing::TemporaryFolder folder;
    // Paths and preferences are set before the store is reset, so that it starts with the
    // temporary folder in place.
    app_paths::set({.persistentData = folder / "data", .temporaryCache = folder / "data" / "cache"});
    Preferences::openShared(folder / "data" / "preferences.json");
    core::StoreProvider::reset();
    auto& store = core::StoreProvider::store();
    ui::WidgetTester tester;
    tester.pumpWidget(
        ui::StoreProvider<core::AppState, core::Action>{.store = &store, .child = MenuConnector{}});
    tester.pump();
    auto& state = tester.state<Menu::State>(ui::find::key("menu"));
    tester.enterText(ui::find::type<ui::TextField>(), "李雷");
    tester.pump();

    const int before = builds;
    store.dispatch(core::BottomMenuAction{.showAvatarMenu = false}); // changes nothing
    tester.pump();
    // Equal view models are not filtered out: one dispatch gives one build, even if no value
    // changed.
    EXPECT_EQ(builds, before + 1);
    EXPECT_TRUE(tester.exists(ui::find::key("closed")));

    // Refers to the widget of the last build, so it is used before the next pump replaces it.
    const Menu& page = *tester.findOne(ui::find::key("menu")).widget().as<Menu>();
    page.actionModel.showMenu(true);
    tester.pump();
    EXPECT_TRUE(tester.exists(ui::find::key("open")));
    EXPECT_TRUE(store.state().bottomMenuState.showAvatarMenu);
    // Comparing addresses shows it is the same object and not a new State with equal content.
    EXPECT_EQ(&tester.state<Menu::State>(ui::find::key("menu")), &state) << "the state survives";
    EXPECT_EQ(state.name->text(), "李雷");
}

} // namespace
} // namespace pelmora::widgets
