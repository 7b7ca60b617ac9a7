#include "screens/main/bottom_panel_connector.h"

#include "platform/ui/box.h"

namespace pelmora::screens {

// The panel itself is not built yet; it takes its place empty.
ui::Widget BottomPanelConnector::build(ui::BuildContext&) const {
    return ui::SizedBox{};
}

} // namespace pelmora::screens
