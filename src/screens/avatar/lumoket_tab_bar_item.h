// One tab of the avatar tab bar: the place of its button and page, its title and the colours of
// its button when chosen and when not.
#pragma once

#include <string>

#include "platform/ui/geometry.h"
#include "widgets/theme/c_colors.h"

namespace pelmora::screens {

struct LumoketTabBarItem {
    int size = 24; // nothing reads it
    int index = 0;
    std::string title;
    ui::Color activeColor = theme::CColors::TabActiveColor;
    ui::Color inActiveColor = theme::CColors::TabInActiveColor;
};

} // namespace pelmora::screens
