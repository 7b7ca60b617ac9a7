/*
 * Binds the login page to the store, combining the app state with the route's bgTransparent into
 * one view model.
 */
#include "screens/login/login_screen_main_connector.h"

#include "core/store/connector_models.h"
#include "core/store/store_provider.h"
#include "screens/login/login_screen_main.h"
#include "widgets/store_connector_pattern.h"

namespace pelmora::screens {

ui::Widget LoginScreenMainConnector::build(ui::BuildContext&) const {
    // Static because it captures nothing; the actions are made from the dispatcher handed in at
    // each build.
    static const widgets::ViewModelBuilder<core::LoginViewModel> builder =
        [](ui::BuildContext&, const core::LoginViewModel& model, core::AppDispatcher dispatch) -> ui::Widget {
        return LoginScreenMain{
            .ViewModel = model,
            .actionModel = core::connectors::loginActionModel(dispatch, core::StoreProvider::actions())};
    };
    // The converter captures this copy, so it does not depend on the connector's lifetime.
    const bool transparent = bgTransparent;
    return widgets::connect<core::LoginViewModel>(
        [transparent](const core::AppState& state) {
            return core::connectors::loginViewModel(state, transparent);
        },
        builder);
}

} // namespace pelmora::screens
