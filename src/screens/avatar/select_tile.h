// One tile of the avatar menu's lists: an 80 by 80 picture with an optional mask laid over it
// (chosen, or out of reach) and the item's name under it. A tap anywhere on it calls onTap.
#pragma once

#include <string>

#include "platform/ui/gesture_detector.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct SelectTile {
    ui::Widget picture;
    // The resource picture over the thumbnail, or none.
    std::string mask;
    std::string title;
    ui::Callback onTap;
    ui::Key key;

    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
