/*
 * Gives each test a freshly wired first scene over the build's catalogue. The constructor clears
 * the process-wide frame loop, bundles and store, points preferences and bundles at the test's own
 * folders, builds the scene, and then hands its services to the store. From there a test
 * dispatches actions through the store and calls settle, which pumps frames until the scene's
 * loader has nothing pending. The destructor clears the same shared state again.
 */
#include "scene_fixture.h"

#include <chrono>
#include <thread>

#include "core/models/model_json.h"
#include "core/util/config.h"
#include "platform/base/crypto.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/preferences.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/screen.h"
#include "scene/ar_manager.h"
#include "scene/scene_services.h"

namespace pelmora::scene::testing {
namespace {

// Reports its closing to the owner it refers to, so the CountingDialogs must outlive it.
// Destroying a dialog that was not closed counts nothing, and open() then still includes it.
class CountedDialog final : public core::LoadingDialog {
public:
    explicit CountedDialog(CountingDialogs& owner) : owner_(owner) {}
    ~CountedDialog() override = default;
    void close() override {
        // A dialog counts once however often it is closed: one shown and closed twice leaves
        // open() at 0, not -1.
        if (open_)
            ++owner_.closed;
        open_ = false;
    }

private:
    CountingDialogs& owner_;
    bool open_ = true;
};

} // namespace

std::unique_ptr<core::LoadingDialog> CountingDialogs::showLoadingDialog(const std::string& message) {
    ++shown;
    messages.push_back(message);
    return std::make_unique<CountedDialog>(*this);
}

std::vector<core::Ref<core::Asset>> catalogueAssets() {
    const auto bytes = files::readBytes(kCatalogueFolder / "catalogue.json");
    const Json document = Json::parse(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::vector<core::Ref<core::Asset>> assets;
    // Each entry is turned back into text so that it goes through the model's own parser.
    for (const auto& item : document.at("assets"))
        assets.push_back(std::make_shared<core::Asset>(core::parseJsonString<core::Asset>(item.dump())));
    return assets;
}

SceneTest::SceneTest() {
    // The crypto library sets itself up once per process, keeping what it makes for the thread that
    // asked; asked here first, that is the main thread, which it cleans up at exit, and not the
    // bundles' worker thread.
    (void)crypto::sha256(crypto::bytesOf("set up"));
    engine::frame_loop::reset();
    engine::asset_bundles::reset();
    core::StoreProvider::reset();
    Preferences::openShared(folder / "preferences.json");
    useServerRoot("http://127.0.0.1:9");
    // Size and orientation are separate settings, so a test that turns the screen has to set both.
    engine::Screen::setSize(390, 844);
    engine::Screen::setCurrentOrientation(engine::ScreenOrientation::Portrait);
    scene::registerComponents();
    engine::asset_bundles::configure({.runtimeFolder = kBundleFolder,
                                      .cacheFolder = folder / "cache",
                                      .fetcher = std::make_shared<engine::FolderFetcher>(kCatalogueFolder)});
    const auto catalogue = files::readBytes(kCatalogueFolder / "addressable" / "content_catalog.json");
    engine::asset_bundles::setCatalogue(engine::ContentCatalogue::parse(
        std::string_view(reinterpret_cast<const char*>(catalogue.data()), catalogue.size())));
    // Both device factories return null, so the scene gets no camera driver and no microphone. The
    // dialogs object is also given to the store below, so one set of counters serves both.
    scene = app::buildFirstScene(
        {.dialogs = dialogs,
         .cameraDrivers =
             [](facetrack::CameraBackEnd) { return std::unique_ptr<facetrack::QuorvelDriver>(); },
         .openMicrophone = [] { return std::unique_ptr<media::Microphone>(); }});
    core::StoreProvider::configure({.scene = app::sceneServices(), .dialogs = dialogs});
    assets = catalogueAssets();
}

// The body runs before the members are destroyed, so the shared state is cleared while the scene,
// the dialogs and the folder still exist.
SceneTest::~SceneTest() {
    engine::frame_loop::reset();
    engine::asset_bundles::reset();
    core::StoreProvider::reset();
}

void SceneTest::useServerRoot(const std::string& root) {
    core::Config::UseSettings({.apiRoot = root,
                               .webRoot = root,
                               .privateKey = "K0123456789abcdefghijklmnopqrstu",
                               .deviceCode = "D0123456789ABCDEFGHIJKLMNOPQRSTU"});
}

void SceneTest::loadCharacters() {
    core::FetchAssetsSuccessAction page;
    page.tabType = core::TabCharacter;
    // Set to an empty list first, so the pushes have a list to add to and a catalogue without
    // characters still gives a list.
    page.assets = std::vector<core::Ref<core::Asset>>{};
    for (const auto& each : assets)
        if (each->category && (each->category->name == "role" || each->category->name == "bs-head"))
            page.assets->push_back(each);
    page.totalSize = static_cast<int>(page.assets->size());
    core::StoreProvider::store().dispatch(core::Action(page));
}

core::Ref<core::Asset> SceneTest::asset(int id) const {
    for (const auto& each : assets)
        if (each->id == id)
            return each;
    ADD_FAILURE() << "no asset " << id;
    return nullptr;
}

void SceneTest::pick(int tab, int id) {
    core::CommonSelectAction action;
    action.selectTabType = tab;
    action.selectAsset = asset(id);
    core::StoreProvider::store().dispatch(core::Action(action));
}

// Returns on the fourth idle frame in a row, since a frame may start further loads; a pending load
// sets the count back to 0. After 120 seconds it records a failure instead of hanging.
void SceneTest::settle(const std::function<void()>& eachRound) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int quiet = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        engine::asset_bundles::finishPendingWork();
        if (eachRound)
            eachRound();
        engine::frame_loop::frame();
        if (scene.loader->pendingLoads() == 0 && ++quiet > 3)
            return;
        if (scene.loader->pendingLoads() != 0) {
            quiet = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ADD_FAILURE() << "loads still pending";
}

// A key whose object is null is left out.
std::vector<std::string> SceneTest::loadedKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, object] : scene.loader->gameObjects())
        if (object)
            keys.push_back(key);
    return keys;
}

} // namespace pelmora::scene::testing
