/*
 * Lays the navigation bar and the bottom panel over a full-size tap area, in one of two
 * arrangements chosen by the screen's orientation, and runs the development refresh. The refresh
 * waits for the current frame, fetches the catalogue and copies the matching entry into the preset
 * held by the store before the avatar is reloaded. Its steps are free functions and a static
 * method that use global access points, so a late answer needs no live screen state.
 */
#include "screens/main/main_screen.h"

#include "core/net/rest_api.h"
#include "core/store/store_provider.h"
#include "core/util/config.h"
#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/flex.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/media_query.h"
#include "platform/ui/stack.h"
#include "platform/ui/window.h"
#include "scene/ar_manager.h"
#include "scene/global_manager.h"
#include "screens/main/bottom_panel_connector.h"
#include "widgets/basic/custom_app_bar.h"
#include "widgets/basic/custom_button.h"
#include "widgets/basic/custom_safe_area.h"
#include "widgets/dialogs/custom_toast.h"
#include "widgets/global_context.h"
#include "widgets/theme/c_colors.h"

namespace pelmora::screens {
namespace {

using theme::CColors;

// The width of the panel at the right edge in landscape, and its height along the bottom in
// portrait.
constexpr double panelExtent = 360;

// Decides whether the portrait and landscape-left bars carry the refresh button.
bool developmentBuild() {
    return core::Config::EnvType == core::Config::EnvName(core::Env::Dev);
}

// Uses the global context because the callers run in network callbacks, where no build context is
// at hand.
void showToast(const std::string& message) {
    widgets::CustomToast::show({.context = widgets::GlobalContext::context(),
                                .message = message,
                                .duration = std::chrono::milliseconds(2000),
                                .gravity = widgets::ToastGravity::bottom});
}

ui::Widget iconButton(const char* icon, ui::EdgeInsets padding, ui::Callback onPressed) {
    return widgets::CustomButton{
        .onPressed = std::move(onPressed),
        .padding = padding,
        .child = ui::Icon{.icon = ui::IconData::named(icon), .color = CColors::White},
    };
}

ui::Widget appBar(ui::Widget left, ui::Widget right, widgets::ScreenOrientation orientation) {
    return widgets::CustomAppBar{
        .leftWidget = std::move(left),
        .rightWidget = std::move(right),
        .bottomSeparatorColor = CColors::Transparent,
        .backgroundColor = CColors::Transparent,
        .backColor = CColors::Black,
        .orientation = orientation,
    };
}

// The pointer is borrowed, and null when there is no global manager or no AR manager. Callers
// fetch it anew for each use and test it, rather than keep it across the request.
scene::ARManager* sceneLoader() {
    auto manager = scene::GlobalManager::Instance();
    if (!manager)
        return nullptr;
    return manager->getARManager().get();
}

// Ends the loading state before looking at the answer, so that each early return below leaves it
// closed.
void applyRefreshedCatalogue(const core::AssetsResponse& response) {
    if (auto* loader = sceneLoader())
        loader->LoadEnd();
    // Any code but 20000 counts as a failure: the user sees the toast and the stored preset stays
    // as it was.
    if (response.code != 20000) {
        showToast("刷新失败");
        return;
    }
    // Without a last preset, its root asset or a list in the answer there is nothing to match, and
    // the refresh ends silently.
    auto& state = core::StoreProvider::store().state();
    const auto& preset = state.userPresetState.lastPreset;
    if (!preset || !preset->presets || !preset->presets->rootAsset || !response.assets)
        return;
    // A reference into the store's own preset: the description is replaced in place, with no
    // action dispatched.
    core::UserAsset& root = *preset->presets->rootAsset;
    // Null entries are skipped. If no entry has the root's id, neither the light nor the avatar is
    // touched.
    for (const auto& asset : *response.assets) {
        if (!asset || asset->id != root.id)
            continue;
        root.takeDescriptionOf(*asset);
        // The light is set from the fresh entry before the reload starts.
        if (auto manager = scene::GlobalManager::Instance()) {
            if (asset->disableSystemLight)
                manager->TurnOffLight();
            else
                manager->TurnOnLight();
        }
        if (auto* loader = sceneLoader())
            loader->Reload();
    }
}

} // namespace

// The flag is raised at once, while the loading state and the request wait for the end of the
// frame. Without a window no request is made.
void MainScreen::State::RefreshCurrentAsset() {
    core::StoreProvider::store().state().assetState.needRefreshCharacter = true;
    auto* window = ui::Window::current();
    if (!window)
        return;
    // The callback captures nothing, so it may run after the screen's state is gone.
    window->addPostFrameCallback([] {
        if (auto* loader = sceneLoader())
            loader->LoadBegin();
        core::AssetsParameter parameters;
        // One request for page 1 with up to 9999 entries stands in for paging; a character beyond
        // that count would not be found.
        parameters.category = std::vector<std::string>{"role", "bs-head"};
        parameters.page = 1;
        parameters.pageSize = 9999;
        // A request can fail in two ways: by throwing while it is being started, handled by the
        // outer catch, or later through the promise, handled by catch_. Both must call LoadEnd to
        // match the LoadBegin above.
        try {
            core::AssetRestApi::FetchAssets(parameters)
                .then([](const core::AssetsResponse& response) { applyRefreshedCatalogue(response); })
                .catch_([](const std::exception_ptr& error) {
                    log::error(errorMessage(error));
                    if (auto* loader = sceneLoader())
                        loader->LoadEnd();
                    showToast("刷新失败");
                });
        } catch (const std::exception& error) {
            log::error(error.what());
            if (auto* loader = sceneLoader())
                loader->LoadEnd();
            showToast("刷新失败");
        }
    });
}

ui::Widget MainScreen::State::build(ui::BuildContext&) {
    // Runs again when the orientation changes. Both landscape directions share the landscape-left
    // layout.
    return ui::OrientationBuilder{.builder = [this](ui::BuildContext& context, ui::Orientation orientation) {
        return orientation == ui::Orientation::Landscape ? buildLandscapeLeftLayout(context)
                                                         : buildPortraitLayout(context);
    }};
}

// Shared by the layouts, which differ only in how they position the bar and the panel.
ui::Widget MainScreen::State::layout(ui::BuildContext& context, ui::Widget bar, ui::Widget panel) {
    const ui::MediaQueryData& screen = ui::MediaQuery::of(context);
    const ui::Callback closeMenu = widget().actionModel.switchBottomMenuToRecord;
    // The tap area must stay the first child of the stack: later children lie above it and get
    // their taps first, so only a tap beside them closes the menu. Opaque hit testing is needed
    // because the area draws nothing and would otherwise let taps through.
    ui::Widget tapArea = ui::Positioned{
        .left = 0,
        .top = 0,
        .right = 0,
        .bottom = 0,
        .child =
            ui::GestureDetector{
                .onTap = closeMenu,
                .behavior = ui::HitTestBehavior::Opaque,
                .child = ui::SizedBox{.width = screen.size.width * screen.devicePixelRatio,
                                      .height = screen.size.height * screen.devicePixelRatio}},
    };
    return ui::Container{
        .color = CColors::Transparent,
        .child =
            widgets::CustomSafeArea{
                .top = true,
                .bottom = true,
                .child = ui::Container{.child = ui::Stack{.fit = ui::StackFit::Loose,
                                                          .clipBehavior = ui::Clip::HardEdge,
                                                          .children = {tapArea, std::move(bar),
                                                                       std::move(panel)}}},
            },
    };
}

// The bar takes its height from its content, while the panel's is fixed. With 800 units of height
// inside the safe area, the panel covers 440 to 800.
ui::Widget MainScreen::State::buildPortraitLayout(ui::BuildContext& context) {
    ui::Widget bar = ui::Positioned{
        .left = 0, .top = 0, .right = 0, .child = ui::Column{.children = {buildNavigationBar()}}};
    ui::Widget panel = ui::Positioned{
        .left = 0, .right = 0, .bottom = 0, .height = panelExtent, .child = BottomPanelConnector{}};
    return layout(context, std::move(bar), std::move(panel));
}

// The same extent now serves as a width: of 800 units across, the panel takes 440 to 800 and the
// bar starts at 0.
ui::Widget MainScreen::State::buildLandscapeLeftLayout(ui::BuildContext& context) {
    ui::Widget bar = ui::Positioned{
        .left = 0, .top = 0, .bottom = 0, .child = ui::Row{.children = {buildNavigationBarLandscapeLeft()}}};
    ui::Widget panel = ui::Positioned{
        .top = 0, .right = 0, .bottom = 0, .width = panelExtent, .child = BottomPanelConnector{}};
    return layout(context, std::move(bar), std::move(panel));
}

ui::Widget MainScreen::State::buildLandscapeRightLayout(ui::BuildContext& context) {
    ui::Widget bar = ui::Positioned{.top = 0,
                                    .right = 0,
                                    .bottom = 0,
                                    .child = ui::Row{.children = {buildNavigationBarLandscapeRight()}}};
    ui::Widget panel = ui::Positioned{
        .left = 0, .top = 0, .bottom = 0, .width = panelExtent, .child = BottomPanelConnector{}};
    return layout(context, std::move(bar), std::move(panel));
}

// Outside development builds the left slot receives an empty widget, and the settings button keeps
// its place on the right.
ui::Widget MainScreen::State::buildNavigationBar() {
    ui::Widget refresh;
    if (developmentBuild())
        refresh = iconButton("refresh", ui::EdgeInsets::only(15, 0, 0, 0), [] { RefreshCurrentAsset(); });
    return appBar(
        refresh,
        iconButton("account_circle", ui::EdgeInsets::only(0, 0, 15, 0), widget().actionModel.pushToSetting),
        widgets::ScreenOrientation::Portrait);
}

// The bar stands upright here, so the inset of 15 moves from the horizontal ends of the buttons to
// the vertical ones.
ui::Widget MainScreen::State::buildNavigationBarLandscapeLeft() {
    ui::Widget refresh;
    if (developmentBuild())
        refresh = iconButton("refresh", ui::EdgeInsets::only(0, 0, 0, 15), [] { RefreshCurrentAsset(); });
    return appBar(
        refresh,
        iconButton("account_circle", ui::EdgeInsets::only(0, 15, 0, 0), widget().actionModel.pushToSetting),
        widgets::ScreenOrientation::LandscapeLeft);
}

ui::Widget MainScreen::State::buildNavigationBarLandscapeRight() {
    ui::Widget refresh =
        iconButton("refresh", ui::EdgeInsets::only(0, 15, 0, 0), [] { RefreshCurrentAsset(); });
    ui::Widget menu = iconButton("menu", ui::EdgeInsets::only(0, 0, 0, 15), [] {});
    return appBar(refresh, menu, widgets::ScreenOrientation::LandscapeRight);
}

} // namespace pelmora::screens
