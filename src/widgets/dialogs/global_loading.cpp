/*
 * Fills a container with the given colour and centres a spinner along its column; it keeps no
 * state, so both colours come straight from the fields.
 */
#include "widgets/dialogs/global_loading.h"

#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "widgets/basic/custom_activity_indicator.h"

namespace pelmora::widgets {

ui::Widget GlobalLoading::build(ui::BuildContext&) const {
    return ui::Container{
        .color = color,
        .child = ui::Column{.mainAxisAlignment = ui::MainAxisAlignment::Center,
                            .children = {CustomActivityIndicator{.loadingColor = loadingColor}}}};
}

} // namespace pelmora::widgets
