// The recording control bar, bound to the store: the lower part of the main screen while the avatar
// menu is closed. It rebuilds the bar after every action, with the recorded seconds and the user.
#pragma once

#include "platform/ui/widget.h"

namespace pelmora::screens {

struct BottomMenuConnector {
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
