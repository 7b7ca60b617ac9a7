// The avatar menu's tab bar: a page view with one page per catalogue tab and a last page for the
// voice effects, over (or, on a screen wider than tall, beside) a strip of buttons that switch
// pages. Only taps change the page. The clothing, accessory and make-up tabs are there when the
// catalogue held items for them as the bar was made; they are not added or removed while it stands.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "core/store/view_models.h"
#include "platform/ui/scroll.h"
#include "platform/ui/widget.h"
#include "screens/avatar/lumoket_tab_bar_item.h"

namespace pelmora::screens {

struct LumoketTabBar {
    core::LumoketTabBarViewModel viewModel;
    core::LumoketTabBarActionModel actionModel;
    ui::Key key;

    class State : public ui::State<LumoketTabBar> {
    public:
        void initState() override;
        ui::Widget build(ui::BuildContext& context) override;

        const std::vector<LumoketTabBarItem>& tabs() const { return tabs_; }
        int selectedIndex() const { return selectedIndex_; }
        const std::shared_ptr<ui::PageController>& pageController() const { return pageController_; }

    private:
        ui::Widget buildContentView() const;
        ui::Widget buildBottomTabBar(bool upright);
        ui::Widget buildItem(const LumoketTabBarItem& tab, bool upright);

        std::vector<LumoketTabBarItem> tabs_;
        std::vector<ui::Widget> controllers_;
        std::shared_ptr<ui::PageController> pageController_;
        int selectedIndex_ = 0;
        std::set<int> shown_; // the pages shown so far
    };
};

} // namespace pelmora::screens
