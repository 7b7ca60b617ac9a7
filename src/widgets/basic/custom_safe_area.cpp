/*
 * Reads the device profile at every build to decide on the top inset, while the bottom flag passes
 * through unchanged.
 */
#include "widgets/basic/custom_safe_area.h"

#include "platform/base/device_profile.h"
#include "platform/ui/media_query.h"

namespace pelmora::widgets {

ui::Widget CustomSafeArea::build(ui::BuildContext&) const {
    const bool android = DeviceProfile::current().platform == Platform::Android;
    return ui::SafeArea{.top = top && !android, .bottom = bottom, .child = child};
}

} // namespace pelmora::widgets
