/*
 * Shows recorded videos in a two-column grid and lets the user open them or mark and delete them.
 * The videos come from the view model; the page asks for them through the loadVideos action when
 * it opens and again after a deletion, and draws whatever model it is then given. Its own state is
 * just the select mode and the marked ids, changed inside setState once the page is up so that the
 * bar, the tiles and the delete bar are rebuilt together.
 */
#include "screens/album/album_screen.h"

#include "core/storage/database.h"
#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/icon.h"
#include "platform/ui/image.h"
#include "platform/ui/media_query.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "screens/setting/secondary_page_scene.h"
#include "widgets/basic/custom_app_bar.h"
#include "widgets/basic/custom_button.h"
#include "widgets/basic/custom_safe_area.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::screens {

namespace {
// The whole list: the reducer applies neither number.
constexpr int kFirstPage = 1;
constexpr int kPageSize = 9999;
} // namespace

// The state starts with nothing marked and requests the list before the scene behind is prepared.
// With blurBehind the shared helper does that preparation; without it the page itself hides the
// preview and holds portrait, provided there is a scene.
void AlbumScreen::State::initState() {
    selectMode_ = false;
    selectItems_.clear();
    LoadVideos();
    if (widget().blurBehind) {
        enterSecondaryPage();
    } else if (auto* scene = secondaryPageScene()) {
        scene->hidePreview();
        scene->holdPortrait();
    }
}

// Runs whichever branch initState() took, so both kinds of album leave through the same helper.
void AlbumScreen::State::dispose() {
    leaveSecondaryPage();
}

void AlbumScreen::State::LoadVideos() {
    // The action may be unset, and calling an empty std::function throws std::bad_function_call.
    if (const auto& load = widget().actionModel.loadVideos)
        load(kFirstPage, kPageSize);
}

// The order matters: the marks are the only record of what to delete, so they are cleared after
// the loop, and the list is requested last so that the reload comes after the deletions. With
// nothing marked the loop does nothing, yet select mode still ends and the list is still reloaded.
void AlbumScreen::State::deleteSelected() {
    for (const auto& [videoId, marked] : selectItems_)
        core::VideoDBApi::DeleteVideo(videoId);
    setState([&] {
        selectMode_ = false;
        selectItems_.clear();
    });
    LoadVideos();
}

ui::Widget AlbumScreen::State::build(ui::BuildContext& context) {
    // The grid takes the height that the two bars leave. Outside select mode an empty box stands
    // in for the delete bar, so the grid reaches down to the safe area.
    return ui::Container{
        .color = theme::CColors::White,
        .child = widgets::CustomSafeArea{
            .top = true,
            .bottom = true,
            .child = ui::Container{
                .color = theme::CColors::Transparent,
                .child =
                    ui::Column{.children = {buildNavigationBar(),
                                            ui::Expanded{.child = buildContent(context)},
                                            selectMode_ ? buildDeleteBar() : ui::Widget(ui::SizedBox{})}},
            }}};
}

ui::Widget AlbumScreen::State::buildNavigationBar() {
    return widgets::CustomAppBar{
        .onBack = widget().actionModel.mainRouterPop,
        .title = ui::Text{.data = "我的视频", .style = theme::CTextStyle::PXLargeMedium},
        .rightWidget =
            widgets::CustomButton{
                .onPressed = guard([this] {
                    setState([&] {
                        // Leaving select mode drops the marks. Together with initState() and
                        // deleteSelected() this keeps the rule that marks exist only in select
                        // mode, so entering it starts from an empty selection.
                        if (selectMode_)
                            selectItems_.clear();
                        selectMode_ = !selectMode_;
                    });
                }),
                .padding = ui::EdgeInsets::only(8, 0, 8, 0),
                .width = 50,
                .height = 30,
                .alignment = ui::Alignment::center(),
                .child = ui::Text{.data = selectMode_ ? "取消" : "选择", .style = theme::CTextStyle::Caption},
            },
        .bottomSeparatorColor = theme::CColors::Transparent,
        .backgroundColor = theme::CColors::Transparent,
        .backColor = theme::CColors::Black,
        .width = 44,
        .height = 44,
    };
}

ui::Widget AlbumScreen::State::buildContent(ui::BuildContext& context) {
    // The 40 covers the grid's padding and gap, 10 + 10 + 10, and leaves 10 to spare. On a screen
    // 400 wide a cell measures (400 - 30) / 2 = 185 and a cover 180, so covers stay inside their
    // cells.
    const double side = (ui::MediaQuery::of(context).size.width - 40) / 2;
    const std::vector<core::VideoLite>& videos = widget().viewModel.videos;
    return ui::Container{.color = theme::CColors::Transparent,
                         .child = ui::GridView{
                             .crossAxisCount = 2,
                             .mainAxisSpacing = 10,
                             .crossAxisSpacing = 10,
                             .childAspectRatio = 1,
                             .padding = ui::EdgeInsets::all(10),
                             .itemCount = static_cast<int>(videos.size()),
                             .itemBuilder = [this, side](ui::BuildContext&, int index) -> ui::Widget {
                                 // The model is read again through widget() when a tile is built,
                                 // so the closure keeps no reference to the list seen above. at()
                                 // throws std::out_of_range if an index no longer fits, where
                                 // operator[] would read past the end.
                                 return buildTile(
                                     widget().viewModel.videos.at(static_cast<std::size_t>(index)), side);
                             },
                         }};
}

ui::Widget AlbumScreen::State::buildTile(const core::VideoLite& video, double side) {
    // The tap handler outlives this call, so it captures the id by value and not the reference to
    // the record.
    const int videoId = video.videoId;
    ui::Widget cover = ui::Image{
        .asset = video.videoCoverPath.value_or(""), .width = side, .height = side, .fit = ui::BoxFit::Cover};
    if (selectMode_) {
        const bool marked = selectItems_.contains(videoId);
        // The old cover is copied into the stack's children before the assignment replaces it, so
        // the picture ends up beneath the mark. An unmarked tile gets the same stack with an empty
        // widget in the corner.
        cover = ui::Stack{
            .clipBehavior = ui::Clip::HardEdge,
            .children = {cover,
                         ui::Positioned{.top = 8,
                                        .right = 8,
                                        .child = ui::Container{
                                            .child = marked ? ui::Widget(ui::Icon{
                                                                  .icon = ui::IconData::named("check_circle"),
                                                                  .color = theme::CColors::Green})
                                                            : ui::Widget()}}}};
    }
    return widgets::CustomButton{
        .onPressed = guard([this, videoId] {
            // The mode is checked at the moment of the tap: outside select mode the tap opens the
            // preview and changes no state here.
            if (!selectMode_) {
                if (const auto& open = widget().actionModel.pushToPreview)
                    open(videoId);
                return;
            }
            setState([&] {
                // erase() returns how many entries it removed, which makes this a toggle. The
                // first tap on video 7 removes 0 and so adds {7: 1}; the second removes 1 and adds
                // nothing. Only the key's presence counts as a mark.
                if (!selectItems_.erase(videoId))
                    selectItems_[videoId] = 1;
            });
        }),
        .padding = ui::EdgeInsets::only(8, 0, 8, 0),
        .width = side,
        .alignment = ui::Alignment::center(),
        .child = cover,
    };
}

// build() adds this bar in select mode only. The button deletes on the tap itself, with no
// question in between.
ui::Widget AlbumScreen::State::buildDeleteBar() {
    return ui::Container{
        .color = theme::CColors::BgBlackMaskColor,
        .height = 48,
        .child =
            ui::Stack{.children = {ui::Positioned{
                          .right = 0,
                          .bottom = 0,
                          .height = 48,
                          .child = widgets::CustomButton{
                              .onPressed = guard([this] { deleteSelected(); }),
                              .padding = ui::EdgeInsets::only(8, 5, 8, 0),
                              .width = 50,
                              .height = 30,
                              .alignment = ui::Alignment::center(),
                              .child = ui::Text{.data = "删除", .style = theme::CTextStyle::CaptionWhite},
                          }}}}};
}

} // namespace pelmora::screens
