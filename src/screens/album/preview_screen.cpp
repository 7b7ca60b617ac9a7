/*
 * Plays one recorded video and exports it to the gallery. The page is drawn from the view model,
 * whose record may be absent; then the name is blank and neither player nor button is built. The
 * export button leads a logged-in user to share() and others to the login action. share() puts up
 * a loading dialog, starts the save and lets the promise's outcome choose between a success dialog
 * and a toast, without touching the page again.
 */
#include "screens/album/preview_screen.h"

#include "platform/base/device_profile.h"
#include "platform/base/log.h"
#include "platform/media/gallery_saver.h"
#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/media_query.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "screens/setting/secondary_page_scene.h"
#include "widgets/basic/custom_app_bar.h"
#include "widgets/basic/custom_button.h"
#include "widgets/basic/custom_safe_area.h"
#include "widgets/dialogs/app_dialogs.h"
#include "widgets/dialogs/custom_alert_dialog.h"
#include "widgets/dialogs/custom_dialog_utils.h"
#include "widgets/dialogs/custom_loading_dialog.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"
#include "widgets/video/custom_video_player.h"

namespace pelmora::screens {

namespace {

constexpr const char* kGalleryAlbum = "Pelmora";

void showExported() {
    // The button's closure has to exist before showCustomDialog() returns the handle it must
    // close. Both therefore share one handle object, which is empty at first and filled by the
    // assignment; a tap comes after that and finds the real handle.
    auto handle = std::make_shared<widgets::DialogHandle>();
    *handle = widgets::CustomDialogUtils::showCustomDialog({
        .child =
            widgets::CustomAlertDialog{
                .title = "导出成功,视频已保存至您的相册中.",
                .actions = std::vector<ui::Widget>{widgets::CustomButton{
                    .onPressed = [handle] { handle->close(); },
                    .child =
                        ui::Center{.child = ui::Text{.data = "知道了", .style = theme::CTextStyle::Caption}},
                }},
            },
    });
}

} // namespace

void PreviewScreen::State::initState() {
    // There may be no scene behind the page, and then there is nothing to prepare.
    if (auto* scene = secondaryPageScene()) {
        scene->hidePreview();
        scene->closeGaussianFilter();
        scene->forceCloseGaussianFilter();
        scene->holdPortrait();
    }
}

void PreviewScreen::State::dispose() {
    leaveSecondaryPage();
}

// The dialog's own handle closes it, whatever lies over it by then, and the result shows even when
// the page has closed meanwhile: the video is in the gallery either way.
void PreviewScreen::State::share() {
    const std::optional<core::VideoLite>& video = widget().viewModel.videoLite;
    // Without a record there is nothing to export, and no dialog has been opened yet that would
    // need closing.
    if (!video)
        return;
    // Opened before the save starts, so that both outcomes have a handle to close. A tap outside
    // does not dismiss it; it goes away when one of the two handlers below closes it.
    const widgets::DialogHandle loading = widgets::CustomDialogUtils::showCustomDialog(
        {.barrierDismissible = false, .child = widgets::CustomLoadingDialog{.message = "导出中"}});
    Promise<std::filesystem::path> saved;
    // The save may throw at once instead of returning a promise. Turning that into a rejection
    // sends it through the same handler as a later failure; otherwise the loading dialog would
    // stay open with nobody left to close it.
    try {
        saved = media::saveVideoToGallery(video->videoPath.value_or(""), kGalleryAlbum,
                                          video->videoName.value_or(""));
    } catch (...) {
        saved = Promise<std::filesystem::path>::rejected(std::current_exception());
    }
    // The handlers capture the dialog handle by value and not `this`, because the state may be
    // gone when the save ends.
    saved
        .then([loading](const std::filesystem::path&) {
            log::error("导出成功");
            loading.close();
            showExported();
        })
        .catch_([loading](const std::exception_ptr& failure) {
            log::warning("Export failed: " + errorMessage(failure));
            loading.close();
            widgets::AppDialogs{}.showToast("导出失败，请重试");
        });
}

ui::Widget PreviewScreen::State::build(ui::BuildContext& context) {
    return ui::Container{
        .color = theme::CColors::BgBlackColor,
        .child = widgets::CustomSafeArea{
            .top = true,
            .bottom = true,
            .child = ui::Container{
                .color = theme::CColors::Transparent,
                .child = ui::Column{.children = {buildNavigationBar(),
                                                 ui::Expanded{.child = buildContent(context)}}},
            }}};
}

ui::Widget PreviewScreen::State::buildNavigationBar() {
    // The bar is built without a record too, with an empty title, so the way back is there in
    // either case.
    const std::optional<core::VideoLite>& video = widget().viewModel.videoLite;
    return widgets::CustomAppBar{
        .onBack = widget().actionModel.mainRouterPop,
        // A long name is cut short rather than pushing the arrow off the bar.
        .title = ui::Flexible{.child = ui::Text{.data = video ? video->videoName.value_or("") : "",
                                                .style = theme::CTextStyle::PMediumWhite,
                                                .maxLines = 1,
                                                .overflow = ui::TextOverflow::Ellipsis}},
        .bottomSeparatorColor = theme::CColors::Transparent,
        .backgroundColor = theme::CColors::BgBlackColor,
        .width = 44,
        .height = 44,
    };
}

ui::Widget PreviewScreen::State::buildContent(ui::BuildContext& context) {
    const ui::Size screen = ui::MediaQuery::of(context).size;
    // The spacer is the one entry that does not depend on a record.
    std::vector<ui::Widget> list{ui::SizedBox{.height = 20}};
    if (const std::optional<core::VideoLite>& video = widget().viewModel.videoLite) {
        const std::string path = video->videoPath.value_or("");
        const bool iPhone = DeviceProfile::current().platform == Platform::IPhone;
        // The sizes are divided as doubles: a 1080 by 1920 video gives 0.5625, where integer
        // division would give 0. A height of zero or less yields the ratio 0 and avoids dividing
        // by zero.
        list.emplace_back(widgets::CustomVideoPlayer{
            .url = iPhone ? "file://" + path : path,
            .ratio = video->videoHeight > 0
                         ? static_cast<double>(video->videoWidth) / static_cast<double>(video->videoHeight)
                         : 0,
            .topWidget = ui::SizedBox{},
        });
        list.emplace_back(ui::Padding{
            .padding = ui::EdgeInsets::only(45, 20, 45, 0),
            .child =
                widgets::CustomButton{
                    .onPressed = guard([this] {
                        // The login state is read at the tap and not when the button is built, so
                        // the handler follows the model the widget holds by then. A missing login
                        // action leaves the tap without effect.
                        if (widget().viewModel.isLoggedIn)
                            share();
                        else if (const auto& login = widget().actionModel.pushToLogin)
                            login();
                    }),
                    .padding = ui::EdgeInsets::only(8, 0, 8, 0),
                    .height = 50,
                    .decoration = {.color = theme::CColors::BtnShareBgColor,
                                   .borderRadius = ui::BorderRadius::circular(20)},
                    .alignment = ui::Alignment::center(),
                    .child = ui::Text{.data = "导出至相册", .style = theme::CTextStyle::PLargeMediumWhite},
                },
        });
    }
    // The 44 is the height given to the navigation bar: a screen 800 high leaves 756. The lower
    // bound of 0 keeps a screen shorter than the bar from giving a negative height.
    return ui::Container{
        .color = theme::CColors::BgBlackColor,
        .width = screen.width,
        .height = std::max(screen.height - 44, 0.0),
        .child = ui::Stack{.clipBehavior = ui::Clip::HardEdge,
                           .children = {ui::ListView{.children = std::move(list)}}},
    };
}

} // namespace pelmora::screens
