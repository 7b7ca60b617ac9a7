#include "avatar_menu_fixture.h"

#include <fmt/format.h>

namespace pelmora::screens::testing {

std::string assetsPage(int first, int count, int total, bool usable) {
    std::string assets;
    for (int id = first; id < first + count; ++id) {
        if (!assets.empty())
            assets += ",";
        // Port 9 refuses at once: the thumbnails stay empty and nothing leaves the machine.
        assets +=
            fmt::format(R"({{"id":{0},"title":"item {0}","preview":[{{"url":"http://127.0.0.1:9/{0}.png"}}],)"
                        R"("usable":{1}}})",
                        id, usable ? "true" : "false");
    }
    return fmt::format(R"({{"code":20000,"assets":[{}],"total":{}}})", assets, total);
}

AvatarMenuTest::AvatarMenuTest() {
    ui::setResourceFolder(PELMORA_RESOURCES);
    services.server = catalogue;
    core::StoreProvider::reset();
    core::StoreProvider::configure(services);
}

AvatarMenuTest::~AvatarMenuTest() {
    // A call left open holds the services, and so the server that holds the call.
    catalogue->pending.clear();
    core::StoreProvider::reset();
}

} // namespace pelmora::screens::testing
