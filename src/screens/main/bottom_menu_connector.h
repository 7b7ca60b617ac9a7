// The recording control bar, bound to the store: the lower part of the main screen while the avatar
// menu is closed.
#pragma once

#include "platform/ui/widget.h"

namespace pelmora::screens {

struct BottomMenuConnector {
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
