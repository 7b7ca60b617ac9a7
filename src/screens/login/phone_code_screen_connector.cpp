/*
 * Binds the country-code page to the store: the converter turns the store's state into the view
 * model, and the builder pairs that model with an action model made from the dispatcher.
 */
#include "screens/login/phone_code_screen_connector.h"

#include "core/store/connector_models.h"
#include "core/store/store_provider.h"
#include "screens/login/phone_code_screen.h"
#include "widgets/store_connector_pattern.h"

namespace pelmora::screens {

ui::Widget PhoneCodeScreenConnector::build(ui::BuildContext&) const {
    // Neither function captures anything, so one static pair can serve each build.
    static const widgets::Converter<core::PhoneCodeViewModel> converter =
        core::connectors::phoneCodeViewModel;
    static const widgets::ViewModelBuilder<core::PhoneCodeViewModel> builder =
        [](ui::BuildContext&, const core::PhoneCodeViewModel& model,
           core::AppDispatcher dispatch) -> ui::Widget {
        return PhoneCodeScreen{
            .viewModel = model,
            .actionModel = core::connectors::phoneCodeActionModel(dispatch, core::StoreProvider::actions())};
    };
    return widgets::connect<core::PhoneCodeViewModel>(converter, builder);
}

} // namespace pelmora::screens
