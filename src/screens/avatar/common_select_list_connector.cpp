/*
 * Binds one catalogue tab's list to the store: the tab number picks the part of the state that
 * becomes the view model, and the actions come from the dispatcher and the store's action set.
 */
#include "screens/avatar/common_select_list_connector.h"

#include "core/store/connector_models.h"
#include "core/store/store_provider.h"
#include "screens/avatar/common_select_list.h"
#include "widgets/store_connector_pattern.h"

namespace pelmora::screens {

ui::Widget CommonSelectListConnector::build(ui::BuildContext&) const {
    // The callbacks capture this copy and not the connector, so they do not depend on how long it
    // lives.
    const int tab = tabType;
    return widgets::connect<core::CommonSelectViewModel>(
        [tab](const core::AppState& state) { return core::connectors::commonSelectViewModel(state, tab); },
        [tab](ui::BuildContext&, const core::CommonSelectViewModel& model,
              core::AppDispatcher dispatch) -> ui::Widget {
            auto actions =
                core::connectors::commonSelectActionModel(dispatch, core::StoreProvider::actions());
            // A pick always names this list's own tab.
            const auto select = actions.selectItem;
            // The wrapper calls the action saved in select; reading the member here would make it
            // call itself.
            actions.selectItem = [select, tab](int, const core::Ref<core::Asset>& asset) {
                select(tab, asset);
            };
            return CommonSelectList{.viewModel = model, .actionModel = std::move(actions)};
        });
}

} // namespace pelmora::screens
