// The main screen, the app's first page: transparent over the live avatar, with a tap area that
// closes the avatar menu, a thin bar with the settings button, and the bottom panel. In portrait the
// bar lies along the top and the panel along the bottom; in landscape the bar stands at the left
// edge and the panel at the right. Main thread.
#pragma once

#include "core/store/view_models.h"
#include "platform/ui/icon.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct MainScreen {
    core::MainScreenViewModel viewModel;
    core::MainScreenActionModel actionModel;
    ui::Key key;

    class State : public ui::State<MainScreen> {
    public:
        // A menu entry of the bar; nothing builds one.
        struct Choice {
            std::string title;
            ui::IconData icon;
        };

        ui::Widget build(ui::BuildContext& context) override;

        // The development refresh: reads the current character from the catalogue again and rebuilds
        // the avatar with it.
        static void RefreshCurrentAsset();

    private:
        ui::Widget buildPortraitLayout(ui::BuildContext& context);
        ui::Widget buildLandscapeLeftLayout(ui::BuildContext& context);
        // A third layout, with the bar at the right edge; nothing builds it.
        ui::Widget buildLandscapeRightLayout(ui::BuildContext& context);
        ui::Widget buildNavigationBar();
        ui::Widget buildNavigationBarLandscapeLeft();
        ui::Widget buildNavigationBarLandscapeRight();
        ui::Widget layout(ui::BuildContext& context, ui::Widget bar, ui::Widget panel);
    };
};

} // namespace pelmora::screens
