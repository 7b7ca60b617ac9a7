// The recording control bar: one large record button that starts, pauses and resumes a recording,
// the recording time over it and a hint under it, and beside it the album and avatar-menu buttons
// while nothing is recorded, or retry (throw the recording away) and save while it is paused.
// Saving waits for the finished file, stores its cover and its row in the album and opens its
// preview; a failed save shows a toast and keeps the recording paused, ready for another try.
//
// A column at the left of a screen wider than high, a row otherwise. It drives the recording
// manager through the global manager and locks the orientation from the start until retry or a
// save; it closes only the dialogs it opened. Main thread.
#pragma once

#include <memory>

#include "core/store/services.h"
#include "core/store/view_models.h"
#include "platform/ui/widget.h"

namespace pelmora::scene {
class ReplayManager;
}

namespace pelmora::screens {

enum class RecordBtnState { none, recording, paused };

struct BottomMenu {
    core::BottomMenuViewModel viewModel;
    core::BottomMenuActionModel actionModel;
    ui::Key key;

    class State : public ui::State<BottomMenu> {
    public:
        ui::Widget build(ui::BuildContext& context) override;

        RecordBtnState recordState() const { return recordState_; }
        void RecordBtnTaped();
        void BtnSaveClicked();

    private:
        ui::Widget buildPortraitLayout(ui::BuildContext& context);
        ui::Widget buildLandscapeLeftLayout(ui::BuildContext& context);
        ui::Widget buildLeftBtn();
        ui::Widget buildRightBtn();
        ui::Widget buildLeftBtnLandscape();
        ui::Widget buildRightBtnLandscape();
        ui::Widget recordButton(ui::EdgeInsets padding);
        ui::Widget timerLine(double top) const;
        ui::Widget hintLine(double bottom) const;
        void retry();
        void closeStartDialog();

        RecordBtnState recordState_ = RecordBtnState::none;
        int btnPositionType_ = 0; // 0 after a portrait build, 1 after a landscape one
        bool initSuccess_ = false;
        std::shared_ptr<core::LoadingDialog> startDialog_;
    };
};

} // namespace pelmora::screens
