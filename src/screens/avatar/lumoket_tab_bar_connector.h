// The avatar tab bar, bound to the store.
#pragma once

#include "platform/ui/widget.h"

namespace pelmora::screens {

struct LumoketTabBarConnector {
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
