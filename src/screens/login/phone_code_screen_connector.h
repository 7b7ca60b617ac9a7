// The country-code page (route "/phoneCode"), bound to the store.
#pragma once

#include "platform/ui/widget.h"

namespace pelmora::screens {

struct PhoneCodeScreenConnector {
    ui::Key key;

    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
