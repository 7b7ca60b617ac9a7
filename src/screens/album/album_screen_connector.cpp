/*
 * Binds the album, its unblurred copy and the video preview to the store. In each build() a
 * converter derives a view model from the app state and a builder turns that model and the
 * dispatcher into the screen, with widgets::connect joining the two.
 */
#include "screens/album/album_screen_connector.h"

#include "core/store/connector_models.h"
#include "screens/album/album_screen.h"
#include "screens/album/preview_screen.h"
#include "widgets/store_connector_pattern.h"

namespace pelmora::screens {

ui::Widget AlbumScreenConnector::build(ui::BuildContext&) const {
    // Neither function depends on the connector instance, so one static copy serves all builds.
    static const widgets::Converter<core::AlbumViewModel> converter = core::connectors::albumViewModel;
    static const widgets::ViewModelBuilder<core::AlbumViewModel> builder =
        [](ui::BuildContext&, const core::AlbumViewModel& model, core::AppDispatcher dispatch) -> ui::Widget {
        return AlbumScreen{.viewModel = model, .actionModel = core::connectors::albumActionModel(dispatch)};
    };
    return widgets::connect<core::AlbumViewModel>(converter, builder);
}

ui::Widget AssetsScreenConnector::build(ui::BuildContext&) const {
    // The assets model is converted into the album's type so that the same AlbumScreen can show
    // it.
    static const widgets::Converter<core::AlbumViewModel> converter = [](const core::AppState& state) {
        return core::AlbumViewModel(core::connectors::assetsViewModel(state));
    };
    static const widgets::ViewModelBuilder<core::AlbumViewModel> builder =
        [](ui::BuildContext&, const core::AlbumViewModel& model, core::AppDispatcher dispatch) -> ui::Widget {
        return AlbumScreen{.viewModel = model,
                           .actionModel = core::connectors::assetsActionModel(dispatch),
                           .blurBehind = false};
    };
    return widgets::connect<core::AlbumViewModel>(converter, builder);
}

ui::Widget PreviewScreenConnector::build(ui::BuildContext&) const {
    static const widgets::ViewModelBuilder<core::PreviewScreenViewModel> builder =
        [](ui::BuildContext&, const core::PreviewScreenViewModel& model,
           core::AppDispatcher dispatch) -> ui::Widget {
        return PreviewScreen{.viewModel = model,
                             .actionModel = core::connectors::previewScreenActionModel(dispatch)};
    };
    // The converter needs this connector's id, so it is made anew on each build and cannot be
    // static like the builder. It captures a copy of the id, not `this`, and so does not depend on
    // how long the connector lives.
    const int id = videoId;
    return widgets::connect<core::PreviewScreenViewModel>(
        [id](const core::AppState& state) { return core::connectors::previewScreenViewModel(state, id); },
        builder);
}

} // namespace pelmora::screens
