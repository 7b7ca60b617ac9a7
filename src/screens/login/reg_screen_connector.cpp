/*
 * Binds the registration page to the store for one login: the converter wraps the login record
 * given to this connector and reads nothing from the store's state.
 */
#include "screens/login/reg_screen_connector.h"

#include "core/store/connector_models.h"
#include "core/store/store_provider.h"
#include "screens/login/reg_screen.h"
#include "widgets/store_connector_pattern.h"

namespace pelmora::screens {

ui::Widget RegScreenConnector::build(ui::BuildContext&) const {
    static const widgets::ViewModelBuilder<core::RegisterViewModel> builder =
        [](ui::BuildContext&, const core::RegisterViewModel& model,
           core::AppDispatcher dispatch) -> ui::Widget {
        return RegScreen{
            .ViewModel = model,
            .actionModel = core::connectors::registerActionModel(dispatch, core::StoreProvider::actions())};
    };
    // The converter captures this local copy instead of the connector, so it does not need the
    // connector to outlive the build.
    const core::Ref<core::LoginParameter> parameter = loginParameter;
    return widgets::connect<core::RegisterViewModel>(
        [parameter](const core::AppState&) { return core::connectors::registerViewModel(parameter); },
        builder);
}

} // namespace pelmora::screens
