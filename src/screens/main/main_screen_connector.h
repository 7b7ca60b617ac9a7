// The main screen, bound to the store.
#pragma once

#include "platform/ui/widget.h"

namespace pelmora::screens {

struct MainScreenConnector {
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
