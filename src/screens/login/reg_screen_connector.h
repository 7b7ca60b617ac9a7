// The registration page, bound to the store, for the login that it completes.
#pragma once

#include "core/models/wire/parameters.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct RegScreenConnector {
    // The phone code, number and SMS code of the login; an empty record when none.
    core::Ref<core::LoginParameter> loginParameter;
    ui::Key key;

    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
