/*
 * Joins the view model taken from the store with an action model made from the dispatcher alone,
 * and hands both to the recording bar.
 */
#include "screens/main/bottom_menu_connector.h"

#include "core/store/connector_models.h"
#include "screens/main/bottom_menu.h"
#include "widgets/store_connector_pattern.h"

namespace pelmora::screens {

ui::Widget BottomMenuConnector::build(ui::BuildContext&) const {
    // Converter and builder capture nothing, so they are made once and reused by later builds.
    static const widgets::Converter<core::BottomMenuViewModel> converter =
        core::connectors::bottomMenuViewModel;
    static const widgets::ViewModelBuilder<core::BottomMenuViewModel> builder =
        [](ui::BuildContext&, const core::BottomMenuViewModel& model,
           core::AppDispatcher dispatch) -> ui::Widget {
        return BottomMenu{.viewModel = model,
                          .actionModel = core::connectors::bottomMenuActionModel(dispatch)};
    };
    return widgets::connect<core::BottomMenuViewModel>(converter, builder);
}

} // namespace pelmora::screens
