// The avatar menu's widgets against the app's store, over fakes of the layers above the store and
// a server whose every answer the test gives by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/store/store_fixture.h"
#include "core/store/store_provider.h"
#include "platform/ui/picture.h"
#include "platform/ui/store_connector.h"
#include "platform/ui/widget_tester.h"

namespace pelmora::screens::testing {

// Keeps what each catalogue query asked for.
class CatalogueServer : public core::ScriptedServer {
public:
    std::vector<core::AssetsParameter> queries;
    Promise<core::Ref<core::AssetsResponse>> FetchAssets(core::AssetsParameter& parameters) override {
        queries.push_back(parameters);
        return ScriptedServer::FetchAssets(parameters);
    }
};

// A page of catalogue items with ids from `first`, titled "item <id>", as the server sends it.
std::string assetsPage(int first, int count, int total, bool usable = true);

class AvatarMenuTest : public core::StoreTest {
protected:
    AvatarMenuTest();
    ~AvatarMenuTest() override;

    core::AppStore& appStore() { return core::StoreProvider::store(); }
    core::AppState& appState() { return appStore().state(); }
    ui::Widget underStore(ui::Widget child) {
        return ui::StoreProvider<core::AppState, core::Action>{.store = &appStore(),
                                                               .child = std::move(child)};
    }
    // Writes a screenshot to the folder named by PELMORA_SCREENSHOTS, when it is set.
    static void screenshot(ui::WidgetTester& tester, const std::string& name) {
        if (const char* folder = std::getenv("PELMORA_SCREENSHOTS"))
            tester.screenshot(std::string(folder) + "/" + name + ".png");
    }

    std::shared_ptr<CatalogueServer> catalogue = std::make_shared<CatalogueServer>();
};

} // namespace pelmora::screens::testing
