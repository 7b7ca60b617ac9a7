// The root of the interface over the 3D view: the store provider around the application widget,
// whose home is the router. The application widget's own navigator holds the router on a plain
// page route and keeps the overlay that toasts show in, above every page of the app navigator.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/widget.h"
#include "screens/app/app_router.h"

namespace pelmora::screens {

struct AppRootOptions {
    // The router's pages; without any, "/" shows a plain start page.
    std::shared_ptr<const AppRoutes> routes;
};

// Reads the app's store (making it on first access) and returns the root widget. Puts the screen
// in full-screen mode, lets it follow the device, and switches the debug log off in a production
// build.
ui::Widget makeAppRoot(AppRootOptions options = {});

// The font families the interface names, each resolved to an installed font by the text layer.
const std::vector<std::string>& appFontFamilies();

// The resource folder that holds "Images/…": <resources> of the app's folders.
void useResourceFolder(const std::string& resources);

} // namespace pelmora::screens
