/*
 * Connects the two pages to the store: a converter derives the view model from the store, and a
 * builder turns it and the dispatcher into the page. Both pages read the same view model and
 * differ in their action models.
 */
#include "screens/setting/setting_screen_connector.h"

#include "core/store/connector_models.h"
#include "screens/setting/about_screen.h"
#include "screens/setting/setting_screen.h"
#include "widgets/store_connector_pattern.h"

namespace pelmora::screens {

ui::Widget SettingScreenConnector::build(ui::BuildContext&) const {
    // Static, so every build passes the same converter and builder objects. That works because the
    // builder captures nothing; the model and the dispatcher arrive as arguments.
    static const widgets::Converter<core::SettingScreenViewModel> converter =
        core::connectors::settingScreenViewModel;
    static const widgets::ViewModelBuilder<core::SettingScreenViewModel> builder =
        [](ui::BuildContext&, const core::SettingScreenViewModel& model,
           core::AppDispatcher dispatch) -> ui::Widget {
        return SettingScreen{.viewModel = model,
                             .actionModel = core::connectors::settingScreenActionModel(dispatch)};
    };
    return widgets::connect<core::SettingScreenViewModel>(converter, builder);
}

ui::Widget AboutScreenConnector::build(ui::BuildContext&) const {
    static const widgets::Converter<core::SettingScreenViewModel> converter =
        core::connectors::settingScreenViewModel;
    // Same pattern as the settings page, but the actions come from aboutScreenActionModel, so the
    // two pages' actions can change separately.
    static const widgets::ViewModelBuilder<core::SettingScreenViewModel> builder =
        [](ui::BuildContext&, const core::SettingScreenViewModel& model,
           core::AppDispatcher dispatch) -> ui::Widget {
        return AboutScreen{.viewModel = model,
                           .actionModel = core::connectors::aboutScreenActionModel(dispatch)};
    };
    return widgets::connect<core::SettingScreenViewModel>(converter, builder);
}

} // namespace pelmora::screens
