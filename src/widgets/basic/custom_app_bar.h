// The bar at the top of the secondary pages: a back arrow (while the page's route can pop), a title
// and a right-hand widget, spread along the bar. In landscape-left the bar stands upright at the
// side, the right-hand widget on top.
#pragma once

#include <optional>

#include "platform/ui/gesture_detector.h"
#include "platform/ui/widget.h"
#include "widgets/theme/c_colors.h"

namespace pelmora::widgets {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct CustomAppBarUtil {
    static constexpr double appBarHeight = 44;
    static constexpr double appBarWidth = 44;
};

struct CustomAppBar {
    ui::Callback onBack;
    ui::Widget title;
    ui::Widget leftWidget;
    ui::Widget rightWidget; // an empty box 56 wide when none
    ui::Color bottomSeparatorColor = theme::CColors::Separator2;
    ui::Color backgroundColor = theme::CColors::Black;
    ui::Color backColor = theme::CColors::White;
    double width = CustomAppBarUtil::appBarWidth;
    double height = CustomAppBarUtil::appBarHeight;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    ui::Key key;

    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::widgets
