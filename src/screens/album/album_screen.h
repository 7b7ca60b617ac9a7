// The album: the current user's recorded videos (or, while nobody is logged in, those recorded
// logged out) as a grid of covers, newest first. A tap on a cover opens its preview; in select
// mode taps mark covers, and "删除" deletes the marked videos with their files at once.
#pragma once

#include <map>

#include "core/store/view_models.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct AlbumScreen {
    core::AlbumViewModel viewModel;
    core::AlbumActionModel actionModel;
    // The album blurs the 3D view behind it; the copy of it that nothing opens does not.
    bool blurBehind = true;
    ui::Key key;

    class State : public ui::State<AlbumScreen> {
    public:
        void initState() override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;

        bool selectMode() const { return selectMode_; }
        const std::map<int, int>& selectItems() const { return selectItems_; }

    private:
        ui::Widget buildNavigationBar();
        ui::Widget buildContent(ui::BuildContext& context);
        ui::Widget buildTile(const core::VideoLite& video, double side);
        ui::Widget buildDeleteBar();
        void LoadVideos();
        void deleteSelected();

        bool selectMode_ = false;
        std::map<int, int> selectItems_; // video id to 1: the marked videos
    };
};

} // namespace pelmora::screens
