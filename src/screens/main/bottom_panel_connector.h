// The bottom panel of the main screen, bound to the store: the recording bar, or the avatar menu
// with the preset buttons.
#pragma once

#include "platform/ui/widget.h"

namespace pelmora::screens {

struct BottomPanelConnector {
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
