// The settings and about pages, bound to the store.
#pragma once

#include "platform/ui/widget.h"

namespace pelmora::screens {

struct SettingScreenConnector {
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

struct AboutScreenConnector {
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
