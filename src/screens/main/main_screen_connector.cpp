/*
 * Binds the main screen to the store: the state is converted to a view model, and the builder
 * joins it with actions made from the dispatcher.
 */
#include "screens/main/main_screen_connector.h"

#include "core/store/connector_models.h"
#include "screens/main/main_screen.h"
#include "widgets/store_connector_pattern.h"

namespace pelmora::screens {

ui::Widget MainScreenConnector::build(ui::BuildContext&) const {
    static const widgets::Converter<core::MainScreenViewModel> converter =
        core::connectors::mainScreenViewModel;
    // The actions are made anew on each build from the dispatcher handed in, so nothing is
    // captured.
    static const widgets::ViewModelBuilder<core::MainScreenViewModel> builder =
        [](ui::BuildContext&, const core::MainScreenViewModel& model,
           core::AppDispatcher dispatch) -> ui::Widget {
        return MainScreen{.viewModel = model,
                          .actionModel = core::connectors::mainScreenActionModel(dispatch)};
    };
    return widgets::connect<core::MainScreenViewModel>(converter, builder);
}

} // namespace pelmora::screens
