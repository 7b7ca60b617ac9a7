// The login page, bound to the store.
#pragma once

#include "platform/ui/widget.h"

namespace pelmora::screens {

struct LoginScreenMainConnector {
    bool bgTransparent = false;
    ui::Key key;

    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
