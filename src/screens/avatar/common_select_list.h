// One catalogue tab of the avatar menu: the tab's items as tiles, 20 to a page from the server,
// page 1 again whenever the store marks the tab for refresh, and the next page when the list is
// scrolled to its end. A tap on a usable tile asks the store to dress the avatar with it.
//
// The state stays alive inside the tab bar's page view, so its page number, its request counter
// and its scroll offset survive page switches and the connector's rebuilds.
#pragma once

#include <cstdint>
#include <memory>

#include "core/store/view_models.h"
#include "platform/ui/scroll.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct CommonSelectList {
    core::CommonSelectViewModel viewModel;
    core::CommonSelectActionModel actionModel;
    ui::Key key;

    // Tries in a row that may go without a page arriving before the list stops asking.
    static constexpr int maxRequestsWithoutPage = 5;
    static constexpr int pageSize = 20;

    class State : public ui::State<CommonSelectList> {
    public:
        void initState() override;
        void dispose() override;
        bool wantKeepAlive() const override { return true; }
        ui::Widget build(ui::BuildContext& context) override;

        int page() const { return page_; }
        bool isShowLoading() const { return isShowLoading_; }
        int requestsWithoutPage() const { return currentRequestTimes_; }

    private:
        // Asks for page_ unless a request is on its way or the tries are used up; false then.
        bool LoadMore();
        bool canLoad() const { return !isShowLoading_ && currentRequestTimes_ < maxRequestsWithoutPage; }
        void onScroll();
        ui::Widget buildTile(ui::BuildContext& context, int index) const;
        ui::Widget buildProgressIndicator() const;

        std::shared_ptr<ui::ScrollController> scrollController_ = std::make_shared<ui::ScrollController>();
        std::uint64_t scrollListener_ = 0;
        int page_ = 1;
        bool isShowLoading_ = false;
        int currentRequestTimes_ = 0;
        // What the list looked like when its request left, and whether the answer has been handled.
        struct Asked {
            bool refresh = false;
            std::size_t items = 0;
        } asked_;
        bool answered_ = false;
    };
};

} // namespace pelmora::screens
