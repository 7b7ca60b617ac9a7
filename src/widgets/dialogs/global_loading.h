// A spinner centred on a box filled with `color`, for a whole area that is loading.
#pragma once

#include "platform/ui/widget.h"
#include "widgets/basic/loading_types.h"
#include "widgets/theme/c_colors.h"

namespace pelmora::widgets {

struct GlobalLoading {
    ui::Color color = theme::CColors::White;
    LoadingColor loadingColor = LoadingColor::black;
    ui::Key key;

    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::widgets
