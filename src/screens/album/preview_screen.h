// The preview of one recorded video: its name in the bar, the video player, and the button that
// exports the video into the gallery album "Pelmora" (asking a logged-out user to log in first).
// A video id without a record shows the bar alone.
#pragma once

#include "core/store/view_models.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct PreviewScreen {
    core::PreviewScreenViewModel viewModel;
    core::PreviewScreenActionModel actionModel;
    ui::Key key;

    class State : public ui::State<PreviewScreen> {
    public:
        void initState() override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;

    private:
        ui::Widget buildNavigationBar();
        ui::Widget buildContent(ui::BuildContext& context);
        void share();
    };
};

} // namespace pelmora::screens
