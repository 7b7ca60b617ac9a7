// Whether the screen stands upright: its height at least its width. The avatar menu's strips and
// lists run along the screen's short side, so they flip at a square screen the same way.
#pragma once

#include "platform/ui/media_query.h"

namespace pelmora::screens {

inline bool screenIsUpright(ui::BuildContext& context) {
    const ui::Size size = ui::MediaQuery::of(context).size;
    return size.height >= size.width;
}

} // namespace pelmora::screens
