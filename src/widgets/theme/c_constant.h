// The app's fixed layout sizes, in logical pixels.
#pragma once

namespace pelmora::theme {

struct CConstant {
    static constexpr float BottomPanelHeight = 360;
    static constexpr float BottomMenuHeight = 180;
    static constexpr float TabBarHeight = 44;
    static constexpr float AvatarSelectRectWidth = 80;
};

} // namespace pelmora::theme
