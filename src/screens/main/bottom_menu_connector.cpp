#include "screens/main/bottom_menu_connector.h"

#include "platform/ui/box.h"

namespace pelmora::screens {

// The bar itself is not built yet; it takes its place empty.
ui::Widget BottomMenuConnector::build(ui::BuildContext&) const {
    return ui::SizedBox{};
}

} // namespace pelmora::screens
