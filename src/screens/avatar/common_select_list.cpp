/*
 * Shows one catalogue tab as a list of tiles and fetches its pages as they are needed. A request
 * starts in build when the store wants a refresh, or in onScroll at the end of the list; both go
 * through LoadMore, which notes in asked_ what the list held. When the request ends, answered_ is
 * set and the next build compares the new view model with that note, to reset the count of tries
 * or step the page back. isShowLoading_ keeps requests from overlapping.
 */
#include "screens/avatar/common_select_list.h"

#include <fmt/format.h>

#include "platform/ui/box.h"
#include "platform/ui/effects.h"
#include "platform/ui/flex.h"
#include "platform/ui/scroll_view.h"
#include "screens/avatar/screen_shape.h"
#include "screens/avatar/select_tile.h"
#include "widgets/basic/custom_activity_indicator.h"
#include "widgets/image/cached_network_image.h"

namespace pelmora::screens {
namespace {

// The character tab asks for two categories in one request. An unknown tab gives an empty list.
std::vector<std::string> categoriesOf(int tabType) {
    switch (tabType) {
    case core::TabCharacter:
        return {"role", "bs-head"};
    case core::TabScene:
        return {"scene"};
    case core::TabBody:
        return {"body"};
    case core::TabAccessory:
        return {"accessory"};
    case core::TabMaterial:
        return {"material"};
    default:
        return {};
    }
}

} // namespace

void CommonSelectList::State::initState() {
    currentRequestTimes_ = 0;
    scrollListener_ = scrollController_->addListener(guard([this] { onScroll(); }));
}

void CommonSelectList::State::dispose() {
    scrollController_->removeListener(scrollListener_);
}

ui::Widget CommonSelectList::State::build(ui::BuildContext& context) {
    const core::CommonSelectViewModel& model = widget().viewModel;
    if (answered_) {
        // The store has handled the answer; the view model shows whether a page came with it.
        answered_ = false;
        // A refresh counts as answered once the store drops its mark, since page 1 may hold no
        // more items than before. A further page must make the list longer: from 20 items to 40
        // resets the tries, while 20 and still 20 takes page_ from 2 back to 1.
        const bool arrived =
            asked_.refresh ? !model.needRefresh : model.selectListItems.size() > asked_.items;
        if (arrived)
            currentRequestTimes_ = 0;
        else if (!asked_.refresh && page_ > 1)
            --page_; // so that the next try asks for the same page
    }
    // While the mark stands, each build comes back here, so a failed refresh is tried again until
    // canLoad refuses after 5 tries.
    if (model.needRefresh) {
        page_ = 1;
        LoadMore();
    }
    const bool upright = screenIsUpright(context);
    const int items = static_cast<int>(model.selectListItems.size());
    return ui::ListView{
        .scrollDirection = upright ? ui::Axis::Horizontal : ui::Axis::Vertical,
        .controller = scrollController_,
        .itemCount = items + 1,
        .itemBuilder = [this, items](ui::BuildContext& row, int index) -> ui::Widget {
            // The one index past the items is the progress indicator: with 20 items, index 20.
            return index < items ? buildTile(row, index) : buildProgressIndicator();
        },
        .addAutomaticKeepAlives = true,
    };
}

bool CommonSelectList::State::LoadMore() {
    if (!canLoad())
        return false;
    const core::CommonSelectViewModel& model = widget().viewModel;
    setState([&] {
        isShowLoading_ = true;
        ++currentRequestTimes_;
    });
    core::AssetsParameter parameters;
    parameters.category = categoriesOf(model.tabType);
    parameters.page = page_;
    parameters.pageSize = pageSize;
    // The character tab sends no asset id; the other tabs send the selected one from the view
    // model.
    if (model.tabType != core::TabCharacter)
        parameters.assetId = model.selectAssetId;
    asked_ = {.refresh = model.needRefresh, .items = model.selectListItems.size()};
    const int tabType = model.tabType;
    // LoadMore can run inside build, so the fetch waits for the end of the frame. The parameters
    // and the tab are copied, because the view model may have changed by then.
    addPostFrameCallback([this, parameters, tabType] {
        const auto fetch = widget().actionModel.fetchAssets;
        std::function<void()> done = guard([this] {
            setState([this] {
                isShowLoading_ = false;
                answered_ = true;
            });
        });
        // Even without a fetch action the request must be finished, or isShowLoading_ would stay
        // set and block every later one.
        if (!fetch) {
            done();
            return;
        }
        try {
            fetch(parameters, tabType).finally_(done);
        } catch (...) {
            // A throw from the call itself would leave the loading flag set, so it is cleared
            // before the exception goes on.
            done();
            throw;
        }
    });
    return true;
}

void CommonSelectList::State::onScroll() {
    const ui::ScrollMetrics metrics = scrollController_->metrics();
    if (metrics.pixels != metrics.maxScrollExtent)
        return;
    // With a totalSize of 45, page 2 covers 40 and page 3 is asked for; page 3 covers 60 and ends
    // it. canLoad is tested before page_ moves, since a refused LoadMore would leave the number
    // one too high.
    if (page_ * pageSize >= widget().viewModel.totalSize || !canLoad())
        return;
    ++page_;
    LoadMore();
}

ui::Widget CommonSelectList::State::buildTile(ui::BuildContext&, int index) const {
    const core::CommonSelectViewModel& model = widget().viewModel;
    const auto& item = model.selectListItems[index];
    const bool usable = item->asset && item->asset->usable;
    std::string mask;
    // The mask of an unusable item wins over that of a selected one, and such a tile gets no tap
    // handler.
    if (!usable)
        mask = "Images/btn_mask_";
    else if (model.selectedIndex.contains(item->id))
        mask = "Images/btn_mask";
    ui::Callback onTap;
    if (usable) {
        const auto select = widget().actionModel.selectItem;
        const auto asset = item->asset;
        const int tabType = model.tabType;
        onTap = [select, tabType, asset] {
            if (select)
                select(tabType, asset);
        };
    }
    return SelectTile{
        .picture = widgets::CachedNetworkImage{.src = fmt::format("{}?width={}&height={}",
                                                                  item->imgUrl.value_or(""), 240, 240)},
        .mask = mask,
        .title = item->title.value_or(""),
        .onTap = onTap,
    };
}

// Hidden by opacity and not removed, so it keeps its room and the list's length does not jump when
// loading starts or ends.
ui::Widget CommonSelectList::State::buildProgressIndicator() const {
    return ui::Padding{
        .padding = ui::EdgeInsets::only(0, 14, 0, 14),
        .child =
            ui::Opacity{
                .opacity = isShowLoading_ ? 1.0 : 0.0,
                .child =
                    ui::Row{
                        .mainAxisAlignment = ui::MainAxisAlignment::Center,
                        .mainAxisSize = ui::MainAxisSize::Min,
                        .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                        .children = {ui::Padding{
                            .padding = ui::EdgeInsets::all(0),
                            .child =
                                widgets::CustomActivityIndicator{.animating = widgets::AnimatingType::repeat,
                                                                 .loadingColor = widgets::LoadingColor::white,
                                                                 .size = widgets::LoadingSize::normal}}},
                    },
            },
    };
}

} // namespace pelmora::screens
