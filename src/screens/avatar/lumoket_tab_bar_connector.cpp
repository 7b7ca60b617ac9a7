/*
 * Binds the avatar tab bar to the store: the converter derives a view model from the app state,
 * and the builder turns that model into a bar.
 */
#include "screens/avatar/lumoket_tab_bar_connector.h"

#include "core/store/connector_models.h"
#include "screens/avatar/lumoket_tab_bar.h"
#include "widgets/store_connector_pattern.h"

namespace pelmora::screens {

ui::Widget LumoketTabBarConnector::build(ui::BuildContext&) const {
    static const widgets::Converter<core::LumoketTabBarViewModel> converter =
        core::connectors::lumoketTabBarViewModel;
    // Captures nothing, so one static builder serves every connector.
    static const widgets::ViewModelBuilder<core::LumoketTabBarViewModel> builder =
        [](ui::BuildContext&, const core::LumoketTabBarViewModel& model, core::AppDispatcher) -> ui::Widget {
        return LumoketTabBar{.viewModel = model, .actionModel = {}};
    };
    return widgets::connect<core::LumoketTabBarViewModel>(converter, builder);
}

} // namespace pelmora::screens
