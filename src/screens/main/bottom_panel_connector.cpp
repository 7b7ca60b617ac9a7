/*
 * Derives the bottom panel's view model from the app state and builds the panel from it, with
 * actions bound to the store's dispatcher. The panel gets its data and its callbacks together, as
 * one widget value.
 */
#include "screens/main/bottom_panel_connector.h"

#include "core/store/connector_models.h"
#include "core/store/store_provider.h"
#include "screens/main/bottom_panel.h"
#include "widgets/store_connector_pattern.h"

namespace pelmora::screens {

ui::Widget BottomPanelConnector::build(ui::BuildContext&) const {
    // Static, so one converter and one builder, neither capturing anything, serve every rebuild of
    // this connector.
    static const widgets::Converter<core::BottomMenuViewModel> converter = [](const core::AppState& state) {
        auto model = core::connectors::bottomPanelViewModel(state);
        // The panel asks for the preset list again when the user changes.
        model.currentUserId = state.loginState.currentUserId;
        return model;
    };
    static const widgets::ViewModelBuilder<core::BottomMenuViewModel> builder =
        [](ui::BuildContext&, const core::BottomMenuViewModel& model,
           core::AppDispatcher dispatch) -> ui::Widget {
        return BottomPanel{.viewModel = model,
                           .actionModel = core::connectors::bottomPanelActionModel(
                               dispatch, core::StoreProvider::actions())};
    };
    return widgets::connect<core::BottomMenuViewModel>(converter, builder);
}

} // namespace pelmora::screens
