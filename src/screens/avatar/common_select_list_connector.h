// The selection list of one catalogue tab (1 character, 2 scene, 3 clothing, 4 accessory,
// 5 make-up), bound to the store.
#pragma once

#include "platform/ui/widget.h"

namespace pelmora::screens {

struct CommonSelectListConnector {
    int tabType = 0;
    ui::Key key;

    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
