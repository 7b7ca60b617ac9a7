/*
 * Draws the recording controls and drives the recorder from them. recordState_ is the hub: taps,
 * retry and a finished save change it, and the builders choose pictures, hints and side buttons
 * from it. It goes from none to recording and then back and forth between recording and paused;
 * retry or a save, offered while paused, brings it back to none. The recorded seconds come from
 * the view model, and a negative value means that there is no time to show yet. The stop behind a
 * save finishes later, so its outcome is handled in promise callbacks.
 */
#include "screens/main/bottom_menu.h"

#include <fmt/core.h>

#include <array>
#include <limits>

#include "core/storage/database.h"
#include "core/util/date_convert.h"
#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/buttons.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/image.h"
#include "platform/ui/media_query.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "scene/global_manager.h"
#include "scene/replay_manager.h"
#include "scene/thumb_capture_helper.h"
#include "screens/avatar/screen_shape.h"
#include "widgets/basic/custom_button.h"
#include "widgets/dialogs/custom_dialog_utils.h"
#include "widgets/dialogs/custom_loading_dialog.h"
#include "widgets/dialogs/custom_toast.h"
#include "widgets/global_context.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::screens {
namespace {

constexpr const char* kSavingMessage = "保存中";
constexpr const char* kSaveFailed = "保存失败，请重试";

// Shared by a start that throws and by a save that fails.
void showSaveFailed() {
    widgets::CustomToast::show(
        {.message = kSaveFailed, .duration = std::chrono::milliseconds(2000), .radius = 4});
}
constexpr double kRecordIconSize = 100;

ui::Widget picture(const char* asset, double width, double height) {
    return ui::Image{.asset = asset, .width = width, .height = height, .fit = ui::BoxFit::Fill};
}

// The record button's pictures: start, pause, continue.
const std::array<ui::Widget, 3>& recordIcons() {
    // Built on first use and then shared by later builds. recordButton picks from it by index, so
    // a change of order here needs the same change there.
    static const std::array<ui::Widget, 3> icons{picture("Images/btn_start", 64, 64),
                                                 picture("Images/btn_pause", 64, 64),
                                                 picture("Images/btn_continue", 64, 64)};
    return icons;
}

engine::Ref<scene::GlobalManager> globalManager() {
    return scene::GlobalManager::Instance();
}

// An empty reference also stands for a missing global manager, so callers test one result instead
// of two.
engine::Ref<scene::ReplayManager> replayManager() {
    const auto global = globalManager();
    return global ? global->Replay() : engine::Ref<scene::ReplayManager>();
}

// A line of text centred across the width it is given (a text lines itself up within its own width).
ui::Widget centredLine(std::string text) {
    return ui::Center{.child = ui::Text{.data = std::move(text),
                                        .style = theme::CTextStyle::PLargeWhite,
                                        .textAlign = ui::TextAlign::Center}};
}

ui::Widget sideButton(ui::Alignment alignment, ui::EdgeInsets padding, const char* asset, double width,
                      double height, ui::Callback onPressed) {
    return ui::Align{
        .alignment = alignment,
        .child = widgets::CustomButton{
            .onPressed = std::move(onPressed), .padding = padding, .child = picture(asset, width, height)}};
}

} // namespace

ui::Widget BottomMenu::State::build(ui::BuildContext&) {
    // initSuccess_ limits the closing to once for a recording: a start clears it, and the first
    // build with seconds at 0 or more sets it again. While seconds is -1 the dialog stays open.
    if (!initSuccess_ && widget().viewModel.seconds >= 0) {
        initSuccess_ = true;
        closeStartDialog();
    }
    // The orientation given here is that of the builder's own box. Each layout checks the screen's
    // shape as well and hands over to the other one when the two disagree.
    return ui::OrientationBuilder{.builder = [this](ui::BuildContext& context, ui::Orientation orientation) {
        return orientation == ui::Orientation::Portrait ? buildPortraitLayout(context)
                                                        : buildLandscapeLeftLayout(context);
    }};
}

// The dialog that the start opened, and only that one; after this frame, so that no route leaves
// the navigator while the bar builds.
void BottomMenu::State::closeStartDialog() {
    if (!startDialog_)
        return;
    // The move leaves startDialog_ null, so a further call finds nothing to close, and the
    // callback owns the dialog until it has run.
    addPostFrameCallback([dialog = std::move(startDialog_)] { dialog->close(); });
}

ui::Widget BottomMenu::State::buildPortraitLayout(ui::BuildContext& context) {
    // The two layouts test the same function for opposite answers, so the handover ends after one
    // step: called on a wide screen, this one passes to the landscape layout, whose own test then
    // lets it build.
    if (!screenIsUpright(context))
        return buildLandscapeLeftLayout(context);
    btnPositionType_ = 0;
    // Three cells of equal flex keep the record button in the middle even when the side cells hold
    // empty boxes during a recording.
    return ui::Container{
        .padding = ui::EdgeInsets::all(15),
        .width = std::numeric_limits<double>::infinity(),
        .height = 310,
        .margin = ui::EdgeInsets::only(0, 50, 0, 0),
        .child =
            ui::Stack{
                .fit = ui::StackFit::Loose,
                .children =
                    {
                        timerLine(5),
                        ui::Row{.children = {ui::Expanded{.flex = 1, .child = buildLeftBtn()},
                                             ui::Expanded{.flex = 1,
                                                          .child = ui::Center{.child = recordButton(
                                                                                  ui::EdgeInsets::all(8))}},
                                             ui::Expanded{.flex = 1, .child = buildRightBtn()}}},
                        hintLine(5),
                    },
            },
    };
}

ui::Widget BottomMenu::State::buildLandscapeLeftLayout(ui::BuildContext& context) {
    if (screenIsUpright(context))
        return buildPortraitLayout(context);
    btnPositionType_ = 1;
    auto* root = widgets::GlobalContext::context();
    // The height is taken from the root context, and from the local one while there is no root.
    const double height = ui::MediaQuery::of(root ? *root : context).size.height;
    return ui::Container{
        .padding = ui::EdgeInsets::all(15),
        .width = 270,
        .height = height,
        .margin = ui::EdgeInsets::only(90, 0, 0, 0),
        .child =
            ui::Column{
                .children =
                    {
                        ui::Expanded{.flex = 1, .child = buildLeftBtnLandscape()},
                        ui::Expanded{
                            .flex = 1,
                            .child =
                                ui::Align{
                                    .alignment = ui::Alignment::centerLeft(),
                                    .child =
                                        ui::Stack{
                                            .fit = ui::StackFit::Loose,
                                            .children = {timerLine(0),
                                                         recordButton(ui::EdgeInsets::symmetric(0, 20)),
                                                         hintLine(0)},
                                        },
                                },
                        },
                        ui::Expanded{.flex = 1, .child = buildRightBtnLandscape()},
                    },
            },
    };
}

ui::Widget BottomMenu::State::recordButton(ui::EdgeInsets padding) {
    const auto& icons = recordIcons();
    // The pause picture needs both the recording state and a count of seconds. Just after a start,
    // with seconds still at -1, the start picture stays; at 0 it becomes the pause picture. Paused
    // shows the continue picture whatever the seconds are.
    const bool running = recordState_ == RecordBtnState::recording && widget().viewModel.seconds >= 0;
    const ui::Widget& icon = running                                  ? icons[1]
                             : recordState_ == RecordBtnState::paused ? icons[2]
                                                                      : icons[0];
    return ui::IconButton{.icon = icon,
                          .onPressed = guard([this] { RecordBtnTaped(); }),
                          .iconSize = kRecordIconSize,
                          .padding = padding};
}

ui::Widget BottomMenu::State::timerLine(double top) const {
    // A negative count gives an empty placeholder, so the stack keeps its three children. With 12
    // seconds left in the view model and the state at none, the line is there but blank; while
    // recording or paused the same 12 is formatted and shown.
    const int seconds = widget().viewModel.seconds;
    if (seconds < 0)
        return ui::Positioned{.child = ui::SizedBox{}};
    const bool under = recordState_ != RecordBtnState::none;
    return ui::Positioned{
        .left = 0,
        .top = top,
        .right = 0,
        .child = centredLine(under ? core::DateConvert::FormatStringWithSeconds(seconds) : ""),
    };
}

// Hidden by the same test as timerLine, so the time and the hint appear in the same build. The
// text names what the next tap will do, not the present state.
ui::Widget BottomMenu::State::hintLine(double bottom) const {
    if (widget().viewModel.seconds < 0)
        return ui::Positioned{.child = ui::SizedBox{}};
    const char* hint = recordState_ == RecordBtnState::paused      ? "点击继续"
                       : recordState_ == RecordBtnState::recording ? "点击暂停"
                                                                   : "";
    return ui::Positioned{
        .left = 0,
        .right = 0,
        .bottom = bottom,
        .child = centredLine(hint),
    };
}

// The side cells follow recordState_: none offers the ways to other pages, paused offers retry and
// save, and recording leaves both cells empty, so a running recording has to be paused before
// these buttons come back.
ui::Widget BottomMenu::State::buildLeftBtn() {
    if (recordState_ == RecordBtnState::none)
        return sideButton(ui::Alignment::centerLeft(), ui::EdgeInsets::only(20, 10, 16, 10),
                          "Images/btn_album", 48, 48, widget().actionModel.pushToAlbum);
    if (recordState_ == RecordBtnState::paused)
        return sideButton(ui::Alignment::centerRight(), ui::EdgeInsets::only(16, 10, 0, 10),
                          "Images/btn_retry", 90, 40, guard([this] { retry(); }));
    return ui::SizedBox{};
}

// While paused, save is aligned to the left of the right cell and retry to the right of the left
// cell, which puts both next to the record button. In the none state the buttons are aligned to
// the outer edges instead.
ui::Widget BottomMenu::State::buildRightBtn() {
    if (recordState_ == RecordBtnState::none)
        return sideButton(ui::Alignment::centerRight(), ui::EdgeInsets::only(16, 10, 20, 10),
                          "Images/btn_vexil", 48, 48, widget().actionModel.switchToAvatarTab);
    if (recordState_ == RecordBtnState::paused)
        return sideButton(ui::Alignment::centerLeft(), ui::EdgeInsets::only(0, 10, 16, 10),
                          "Images/btn_save_video", 90, 40, guard([this] { BtnSaveClicked(); }));
    return ui::SizedBox{};
}

// This is the top cell of the landscape column, and buildRightBtnLandscape fills the bottom one.
// While paused, retry goes to the upper end and save to the lower end, with the record button
// between them. The states map to the same actions as upright.
ui::Widget BottomMenu::State::buildLeftBtnLandscape() {
    if (recordState_ == RecordBtnState::none)
        return sideButton(ui::Alignment::center(), ui::EdgeInsets::only(0, 10, 0, 30), "Images/btn_album", 48,
                          48, widget().actionModel.pushToAlbum);
    if (recordState_ == RecordBtnState::paused)
        return sideButton(ui::Alignment::topCenter(), ui::EdgeInsets::only(0, 10, 0, 10), "Images/btn_retry",
                          90, 40, guard([this] { retry(); }));
    return ui::SizedBox{};
}

ui::Widget BottomMenu::State::buildRightBtnLandscape() {
    if (recordState_ == RecordBtnState::none)
        return sideButton(ui::Alignment::center(), ui::EdgeInsets::only(0, 10, 0, 10), "Images/btn_vexil", 48,
                          48, widget().actionModel.switchToAvatarTab);
    if (recordState_ == RecordBtnState::paused)
        return sideButton(ui::Alignment::bottomCenter(), ui::EdgeInsets::only(0, 10, 0, 10),
                          "Images/btn_save_video", 90, 40, guard([this] { BtnSaveClicked(); }));
    return ui::SizedBox{};
}

// In each case the recorder is called first and recordState_ changes only after that call has
// returned, so a call that throws leaves the bar in the state it had.
void BottomMenu::State::RecordBtnTaped() {
    const auto replay = replayManager();
    if (!replay) {
        log::error("There is no recording manager in the scene");
        return;
    }
    switch (recordState_) {
    case RecordBtnState::none: {
        // Not tested for null, because replayManager has just reached the recorder through this
        // same instance.
        const auto global = globalManager();
        // The lock comes before the start, so the recording begins with the orientation already
        // fixed. If the start throws, the lock has to be released here: the state stays at none,
        // where neither retry nor save is on the bar to release it.
        global->FixOrientation();
        try {
            startDialog_ = replay->StartRecording();
        } catch (const std::exception& failure) {
            log::error(fmt::format("The recording did not start: {}", failure.what()));
            global->AutoOrientation();
            // A recording that cannot even start (a full disk, say) cannot be saved either.
            showSaveFailed();
            return;
        }
        // Clearing initSuccess_ arms build to close the dialog of this start.
        setState([this] {
            initSuccess_ = false;
            recordState_ = RecordBtnState::recording;
        });
        break;
    }
    case RecordBtnState::recording:
        replay->PauseRecording();
        setState([this] { recordState_ = RecordBtnState::paused; });
        break;
    case RecordBtnState::paused:
        // A save that failed has stopped the recorder; only retry and save go on from there.
        if (replay->phase() != scene::RecordingPhase::Paused)
            return;
        replay->ResumeRecording();
        setState([this] { recordState_ = RecordBtnState::recording; });
        break;
    }
}

// The state is reset last, so a cancel that throws leaves retry and save on the bar.
void BottomMenu::State::retry() {
    const auto replay = replayManager();
    if (!replay)
        return;
    replay->CancelRecording();
    globalManager()->AutoOrientation();
    setState([this] { recordState_ = RecordBtnState::none; });
}

void BottomMenu::State::BtnSaveClicked() {
    const auto replay = replayManager();
    // Without a video record there is nothing to save. Leaving before the loading dialog opens
    // means that none has to be closed.
    if (!replay || !replay->videoLite())
        return;
    // The handle is shared because both the success and the failure callback close this dialog,
    // after the method itself has returned.
    const auto saving = std::make_shared<widgets::DialogHandle>(widgets::CustomDialogUtils::showCustomDialog(
        {.child = widgets::CustomLoadingDialog{.message = kSavingMessage}}));
    // What the callbacks need is copied now, since the bar may have been rebuilt with another view
    // model by the time the recorder has stopped. The video therefore belongs to the user who was
    // current at the tap. Only saved touches the state, and it goes through guard.
    const auto video = replay->videoLite();
    const int userId = widget().viewModel.currentUserId;
    const auto pushToPreview = widget().actionModel.pushToPreview;
    auto saved = guard([this] { setState([this] { recordState_ = RecordBtnState::none; }); });
    replay->StopRecording()
        .then([video, userId, saving, pushToPreview, saved](const std::filesystem::path&) mutable {
            // The cover is captured before the row is added, so a capture that throws leaves no
            // new row in the album. The failure callback then runs instead of the steps below.
            scene::ThumbCaptureHelper::CaptureScreen(*video->videoCoverPath);
            video->createdAt = core::DateTime{};
            video->userId = userId;
            // A recording goes into the album once, however often its save is tried.
            if (video->videoId == 0)
                core::VideoDBApi::AddVideo(*video);
            saved();
            saving->close();
            // The preview is given the id that the album names as this user's newest, so the row
            // has to be stored before this lookup.
            const auto newest = core::VideoDBApi::FindNewestVideoLite(userId);
            pushToPreview(newest.videoId);
            globalManager()->AutoOrientation();
        })
        .catch_([video, saving](const std::exception_ptr& failure) {
            // Reached when the stop fails or when a step of the success callback throws. Before
            // saved has run, recordState_ is still paused, so retry and save stay on offer. With
            // videoId at 0 the recording is not in the album yet, and the orientation stays locked
            // for the next try.
            saving->close();
            log::debugError("Failed to save video: error = " + errorMessage(failure));
            // A recording that is in the album frees the orientation all the same.
            if (video->videoId != 0)
                if (const auto global = globalManager())
                    global->AutoOrientation();
            showSaveFailed();
        });
}

} // namespace pelmora::screens
