// A live recording of the dressed avatar on a 720 x 1280 screen, as the app makes one: ten seconds
// of real time, the frame loop at up to 60 frames a second with the software renderer, the writer
// dropping what it cannot take in time. Reports the pictures that the file holds and what the camera
// input costs the main thread on each frame it draws.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/first_scene.h"
#include "core/models/model_json.h"
#include "core/store/store_provider.h"
#include "core/util/config.h"
#include "platform/base/app_paths.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/main_queue.h"
#include "platform/base/preferences.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/offscreen_context.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/screen.h"
#include "platform/media/recording_reader.h"
#include "scene/scene_services.h"
#include "support/temporary_folder.h"

namespace pelmora::scene {
namespace {

using Clock = std::chrono::steady_clock;

const std::filesystem::path kCatalogueFolder = PELMORA_CATALOGUE_FOLDER;

// The catalogue's characters in the store, as the bottom panel's first page brings them.
void storeCharacters() {
    // The store must be configured before this is called, as the page is dispatched straight into
    // it.
    const auto bytes = files::readBytes(kCatalogueFolder / "catalogue.json");
    const Json document = Json::parse(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    core::FetchAssetsSuccessAction page;
    // The page is made to look like a fetched one: `assets` is set to an empty list first, because
    // the loop appends through it.
    page.tabType = core::TabCharacter;
    page.assets = std::vector<core::Ref<core::Asset>>{};
    for (const auto& item : document.at("assets")) {
        auto asset = std::make_shared<core::Asset>(core::parseJsonString<core::Asset>(item.dump()));
        // Assets without a category are left out, as are those of any category but these two.
        if (asset->category && (asset->category->name == "role" || asset->category->name == "bs-head"))
            page.assets->push_back(asset);
    }
    // The total is the number kept, not the number in the catalogue, so the page presents itself
    // as the complete list.
    page.totalSize = static_cast<int>(page.assets->size());
    core::StoreProvider::store().dispatch(core::Action(page));
}

// Takes its own copy, so sorting leaves the caller's order alone. `share` runs from 0 to 1.
double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index is cut down to a whole number, with no interpolation: for 10 values and a share of
    // 0.95, 0.95 * 9 = 8.55 picks index 8, the second largest.
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

void TenSecondsAt720x1280(benchmark::State& state) {
    // Data, cache and bundle cache all lie in this folder, so a run starts without files from an
    // earlier one. As the first local it is destroyed last, after everything that may still use
    // it.
    testing::TemporaryFolder folder;
    app_paths::set({.persistentData = folder / "data", .temporaryCache = folder / "data" / "cache"});
    files::makeFolders(folder / "data");
    Preferences::openShared(folder / "data" / "preferences.json");
    core::Config::UseSettings({.apiRoot = "http://127.0.0.1:9",
                               .webRoot = "http://127.0.0.1:9",
                               .privateKey = "K0123456789abcdefghijklmnopqrstu",
                               .deviceCode = "D0123456789ABCDEFGHIJKLMNOPQRSTU"});
    // The context comes before the device that draws with it, and as locals they go in the
    // opposite order.
    engine::OffscreenContext context;
    engine::RenderDevice device; // multisampled, as the app's
    engine::frame_loop::setRenderDevice(&device);
    engine::Screen::setSize(720, 1280);
    registerComponents();
    engine::asset_bundles::configure({.runtimeFolder = PELMORA_BUNDLE_FOLDER,
                                      .cacheFolder = folder / "cache",
                                      .fetcher = std::make_shared<engine::FolderFetcher>(kCatalogueFolder)});
    const auto catalogue = files::readBytes(kCatalogueFolder / "addressable" / "content_catalog.json");
    engine::asset_bundles::setCatalogue(engine::ContentCatalogue::parse(
        std::string_view(reinterpret_cast<const char*>(catalogue.data()), catalogue.size())));
    // Both factories return null, so the scene gets neither a camera driver nor a microphone and
    // the run does not depend on the machine's hardware.
    auto scene = app::buildFirstScene(
        {.cameraDrivers =
             [](facetrack::CameraBackEnd) { return std::unique_ptr<facetrack::QuorvelDriver>(); },
         .openMicrophone = [] { return std::unique_ptr<media::Microphone>(); }});
    // The services have to be in the store before the characters are dispatched, and the
    // characters before the default avatar is loaded.
    core::StoreProvider::configure({.scene = app::sceneServices()});
    storeCharacters();
    scene.loader->LoadDefault();
    // Waits for five frames in a row without a pending load. One load may start another a frame
    // later: after three quiet frames a new load sets the count back to 0, so recording does not
    // begin half dressed.
    for (int quiet = 0; quiet < 5;) {
        engine::asset_bundles::finishPendingWork();
        engine::frame_loop::frame();
        quiet = scene.loader->pendingLoads() == 0 ? quiet + 1 : 0;
    }
    scene.global->FixOrientation();

    // Listeners run in the order they were added: one before the camera input's and one after it
    // time its work.
    Clock::time_point before;
    std::vector<double> costs;
    const auto first = engine::frame_loop::addEndOfFrameListener([&] { before = Clock::now(); });
    double frameSeconds = 0;
    int frames = 0;
    for (auto _ : state) {
        auto dialog = scene.replay->StartRecording();
        // Added after StartRecording(), so that it runs behind a listener which the recording
        // adds. Each call stores the milliseconds since the first listener ran, one entry per
        // frame.
        const auto last = engine::frame_loop::addEndOfFrameListener([&] {
            costs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        });
        const auto end = Clock::now() + std::chrono::seconds(10);
        auto next = Clock::now();
        while (Clock::now() < end) {
            const auto started = Clock::now();
            engine::frame_loop::frame();
            // Sums the time inside frame() alone; the sleep below is not part of the mean.
            frameSeconds += std::chrono::duration<double>(Clock::now() - started).count();
            ++frames;
            // The schedule moves on by 16,666 microseconds whatever the frame took. After a frame
            // of 40 ms `next` lies about 23 ms in the past, so the following frames start without
            // a pause until the schedule is caught up.
            next += std::chrono::microseconds(1'000'000 / 60);
            std::this_thread::sleep_until(std::max(next, Clock::now()));
        }
        // The order matters: stop, wait for the recorder to finish, then run what is due on the
        // main queue. The result is looked at after that, and anything but a resolved one counts
        // as a failure.
        auto finished = scene.replay->StopRecording();
        scene.replay->recorder()->waitUntilDone();
        main_queue::runDue();
        // The next iteration would add its own, and each frame would then be entered twice.
        engine::frame_loop::removeEndOfFrameListener(last);
        if (!finished.isResolved()) {
            state.SkipWithError(errorMessage(finished.failure()).c_str());
            break;
        }
        // Counted by decoding the finished file, so this is what a player would find and not what
        // was handed to the writer.
        int pictures = 0;
        pelmora::testing::decodePictures(finished.value(),
                                         [&](double, const pelmora::testing::RgbPicture&) { ++pictures; });
        state.counters["pictures_in_file"] = pictures;
        state.counters["pictures_dropped"] =
            static_cast<double>(scene.replay->recorder()->writer().framesDropped());
        state.counters["duration_s"] = pelmora::testing::inspect(finished.value()).duration;
    }
    // The listener refers to locals of this function and must not outlive it.
    engine::frame_loop::removeEndOfFrameListener(first);
    // Frames on which the input drew (at most 30 a second) take far longer than the others.
    std::vector<double> drawn;
    // Half a millisecond separates the two kinds of frame. The median and the 95th percentile are
    // taken over the frames above it; with none, both are reported as 0.
    for (double cost : costs)
        if (cost > 0.5)
            drawn.push_back(cost);
    state.counters["loop_frames"] = frames;
    state.counters["frame_ms_mean"] = frames ? 1000 * frameSeconds / frames : 0;
    state.counters["input_frames"] = static_cast<double>(drawn.size());
    state.counters["input_ms_median"] = percentile(drawn, 0.5);
    state.counters["input_ms_p95"] = percentile(drawn, 0.95);
    // The global state is cleared while the device still exists. The device is a local, so the
    // frame loop must let go of its pointer before this function returns.
    engine::frame_loop::reset();
    engine::frame_loop::setRenderDevice(nullptr);
    engine::asset_bundles::reset();
    core::StoreProvider::reset();
}
// One iteration, as each already takes ten seconds of real time.
BENCHMARK(TenSecondsAt720x1280)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace pelmora::scene
