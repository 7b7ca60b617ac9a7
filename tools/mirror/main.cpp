// pelmora-mirror: runs a camera file through the real tracker and retargeter onto a character of
// the catalogue, in the app's first scene drawn by the software renderer, and writes side-by-side
// PNG frames at chosen times: the footage as a mirror shows it on the left, the app's view (the
// avatar and the floating camera preview) on the right. What the user does, the avatar should do
// on the same side of the screen.
//
//     build/tools/pelmora-mirror CLIP --out DIR [--character ID|TITLE|all] [--at 1.5,4] [--size WxH]
#include <fmt/core.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/first_scene.h"
#include "clip_driver.h"
#include "core/models/model_json.h"
#include "core/store/store_provider.h"
#include "core/util/config.h"
#include "facetrack/quorvel_controller.h"
#include "platform/base/app_paths.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/preferences.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/offscreen_context.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/screen.h"
#include "platform/media/recording_reader.h"
#include "scene/ar_manager.h"
#include "scene/scene_services.h"
#include "side_by_side.h"

namespace pelmora::mirror {
namespace {

// Times are seconds into the clip. main() sorts them, and mirrorOne() relies on that order.
struct Options {
    std::filesystem::path clip;
    std::filesystem::path out;
    std::string character = "all";
    std::vector<double> times{1, 2, 3, 4, 5, 6};
    int width = 390;
    int height = 844;
};

class QuietDialog final : public core::LoadingDialog {
public:
    void close() override {}
};

// Drops the messages, since a run without a window has nowhere to show them. showLoadingDialog()
// still returns a real object, so its caller has something to close.
class QuietDialogs final : public core::Dialogs {
public:
    std::unique_ptr<core::LoadingDialog> showLoadingDialog(const std::string&) override {
        return std::make_unique<QuietDialog>();
    }
    void showToast(const std::string&) override {}
};

// Turns each entry back into text because the model parser takes a JSON string. A document without
// "assets" makes at() throw, which ends the run.
std::vector<core::Ref<core::Asset>> catalogueAssets(const std::filesystem::path& catalogue) {
    const auto bytes = files::readBytes(catalogue / "catalogue.json");
    const Json document = Json::parse(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::vector<core::Ref<core::Asset>> assets;
    for (const auto& item : document.at("assets"))
        assets.push_back(std::make_shared<core::Asset>(core::parseJsonString<core::Asset>(item.dump())));
    return assets;
}

// An asset without a category counts as no character and is skipped.
bool isCharacter(const core::Asset& asset) {
    return asset.category && (asset.category->name == "role" || asset.category->name == "bs-head");
}

// Falls back from title to name to id, so the result is usable even for an asset with neither. The
// same text is matched against --character and goes into the file names.
std::string titleOf(const core::Asset& asset) {
    return asset.title.value_or(asset.name.value_or(std::to_string(asset.id)));
}

// Bundles come from the build's folders, as the scene's tests serve them, without a server.
void setUpBundles(const std::filesystem::path& resources, const std::filesystem::path& cache) {
    const auto catalogue = resources / "catalogue";
    engine::asset_bundles::configure({.runtimeFolder = resources / "bundles",
                                      .cacheFolder = cache,
                                      .fetcher = std::make_shared<engine::FolderFetcher>(catalogue)});
    const auto listing = files::readBytes(catalogue / "addressable" / "content_catalog.json");
    engine::asset_bundles::setCatalogue(engine::ContentCatalogue::parse(
        std::string_view(reinterpret_cast<const char*>(listing.data()), listing.size())));
}

// Steps the loader and the frame loop until nothing has been pending for four frames in a row,
// because a finished load may start another on a later frame. With pending counts 0, 0, 1, 0, 0,
// 0, 0 the counter runs 1, 2, 0, 1, 2, 3, 4 and the seventh frame returns. The limit of 120
// seconds is real time, not the scene's clock.
void settle(scene::ARManager& loader) {
    int quiet = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        engine::asset_bundles::finishPendingWork();
        engine::frame_loop::frame();
        if (loader.pendingLoads() == 0 && ++quiet > 3)
            return;
        if (loader.pendingLoads() != 0) {
            quiet = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    throw std::runtime_error("the character did not load");
}

// Widens three bytes a pixel to four, swaps red and blue and makes the result opaque. Pixel 1, for
// example, takes its blue from byte 5 of the source and writes it to byte 4.
std::vector<std::uint8_t> bgraOf(const testing::RgbPicture& picture) {
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(picture.width) * picture.height * 4);
    for (std::size_t i = 0, n = static_cast<std::size_t>(picture.width) * picture.height; i < n; ++i) {
        bgra[i * 4 + 0] = picture.rgb[i * 3 + 2];
        bgra[i * 4 + 1] = picture.rgb[i * 3 + 1];
        bgra[i * 4 + 2] = picture.rgb[i * 3 + 0];
        bgra[i * 4 + 3] = 255;
    }
    return bgra;
}

// Builds a fresh scene for one character, waits for it to load, then plays the clip through it
// from the start. Each decoded picture goes to the driver, followed by one frame of the loop, so
// the scene steps once for each picture used.
void mirrorOne(const Options& options, const core::Asset& character, const testing::StreamFacts& video,
               engine::RenderDevice& device, ManualClock& clock, const std::filesystem::path& work) {
    // These are shared by the whole process, so what the previous character left must go before
    // the new scene is built.
    engine::frame_loop::reset();
    engine::asset_bundles::reset();
    core::StoreProvider::reset();
    Preferences::openShared(work / "preferences.json");
    engine::Screen::setSize(options.width, options.height);
    // A square window counts as portrait.
    engine::Screen::setCurrentOrientation(options.width > options.height
                                              ? engine::ScreenOrientation::LandscapeLeft
                                              : engine::ScreenOrientation::Portrait);
    setUpBundles(app_paths::get().resources, work / "cache");
    scene::registerComponents();
    // The factory below gives the driver away and leaves this plain pointer to it, which does not
    // own it. If the factory is never called the pointer stays null, the callback skips each
    // picture, and the run ends with the error about no face.
    ClipDriver* driver = nullptr;
    auto dialogs = std::make_shared<QuietDialogs>();
    auto built = app::buildFirstScene(
        {.dialogs = dialogs, .cameraDrivers = [&driver, &video](facetrack::CameraBackEnd) {
             auto made = std::make_unique<ClipDriver>(video.width, video.height);
             driver = made.get();
             return std::unique_ptr<facetrack::QuorvelDriver>(std::move(made));
         }});
    core::StoreProvider::configure({.scene = app::sceneServices(), .dialogs = dialogs});

    // The store gets a page holding just this character, in place of a fetched one, before
    // LoadDefault() runs.
    core::FetchAssetsSuccessAction page;
    page.tabType = core::TabCharacter;
    page.assets = std::vector<core::Ref<core::Asset>>{std::make_shared<core::Asset>(character)};
    page.totalSize = 1;
    core::StoreProvider::store().dispatch(core::Action(page));
    built.loader->LoadDefault();
    settle(*built.loader);
    // settle() reports only that no load is pending, so the object itself is looked for before any
    // footage is played.
    if (!built.loader->gameObjects().contains("character"))
        throw std::runtime_error(fmt::format("{} did not load", titleOf(character)));

    const auto& times = options.times;
    std::size_t next = 0;
    int tracked = 0;
    double previous = 0;
    const std::string clip = options.clip.stem().string();
    testing::decodePictures(options.clip, [&](double time, const testing::RgbPicture& picture) {
        // Once the last chosen time is served, the remaining pictures are ignored. One of another
        // size is skipped too, because the driver was built for the size in the clip's facts.
        if (next >= times.size() || !driver || picture.width != video.width || picture.height != video.height)
            return;
        // The clock moves by the gap between pictures, not by how long decoding took. The clamp
        // keeps it from going back if a picture's time is earlier than the one before.
        clock.advance(std::chrono::duration_cast<Duration>(Seconds(std::max(0.0, time - previous))));
        previous = time;
        // Stamped as the camera stamps its frames, never at 0.
        driver->give(bgraOf(picture), static_cast<std::uint64_t>(time * 1e6) + 1);
        // The first picture at or after a chosen time is the one written; the small margin absorbs
        // rounding in the times. At 30 pictures a second and a chosen time of 1, the picture at
        // 0.967 is passed over and the one at 1.000 is taken.
        const bool shoot = time + 1e-6 >= times[next];
        // Without a device the frame still runs the tracker and the scene, so the pose at a chosen
        // time follows from the pictures before it, while only the chosen frames are drawn.
        engine::frame_loop::setRenderDevice(shoot ? &device : nullptr);
        engine::frame_loop::frame();
        // Counts the frames that brought a new result with at least one pose, for the check after
        // the clip.
        tracked += built.controller->didUpdate() && !built.controller->poses().empty();
        if (!shoot)
            return;
        const auto drawn = device.readScreen();
        const auto file = options.out / fmt::format("{}-{}-{:05.2f}s.png", clip, titleOf(character), time);
        writeSideBySide(picture, drawn, fmt::format("{} {:.2f} s, mirrored", clip, time), file);
        std::printf("%s\n", file.c_str());
        // One picture may serve several times: with 1.01 and 1.02 chosen, the picture at 1.033
        // answers both and a single file is written.
        while (next < times.size() && times[next] <= time + 1e-6)
            ++next;
    });
    engine::frame_loop::setRenderDevice(nullptr);
    // This is known only after the clip has been played, so pictures may already have been written
    // by then.
    if (tracked == 0)
        throw std::runtime_error("the tracker found no face in " + options.clip.string() +
                                 " (is its model in the build's resources?)");
}

int run(const Options& options) {
    // Must come before the context is created for Mesa to see it. The last argument, 0, keeps a
    // value already set in the environment.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The catalogue and the bundles are both found through these paths, so they are set before
    // either is read.
    app_paths::set(app_paths::besideProgram());
    const auto facts = testing::inspect(options.clip);
    // Checked before the output folder is made, so a clip without usable video leaves no empty
    // folder behind.
    const auto* video = facts.find("h264");
    if (!video)
        throw std::runtime_error(options.clip.string() + " holds no H.264 video");
    files::makeFolders(options.out);
    // The store's preferences and the bundle cache of each run, thrown away at the end.
    struct WorkFolder {
        // The process id keeps two runs at the same time out of each other's folder.
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / fmt::format("pelmora-mirror-{}", getpid());
        WorkFolder() { files::makeFolders(path); }
        // Passing an error code keeps remove_all from throwing on a file system error, which in a
        // destructor would end the program.
        ~WorkFolder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } workFolder;
    const auto& work = workFolder.path;
    core::Config::UseSettings({.apiRoot = "http://127.0.0.1:9",
                               .webRoot = "http://127.0.0.1:9",
                               .privateKey = "K0123456789abcdefghijklmnopqrstu",
                               .deviceCode = "D0123456789ABCDEFGHIJKLMNOPQRSTU"});
    ManualClock clock;
    // Declared before the device, so it is destroyed after it. The work folder, declared earlier
    // still, outlives both.
    engine::OffscreenContext context;
    engine::RenderDevice device{engine::RenderDevice::Options{.samples = 1}};
    int made = 0;
    for (const auto& asset : catalogueAssets(app_paths::get().resources / "catalogue")) {
        if (!isCharacter(*asset))
            continue;
        // Matches the id or the whole title exactly; part of a title or a different case selects
        // nothing.
        if (options.character != "all" && options.character != std::to_string(asset->id) &&
            options.character != titleOf(*asset))
            continue;
        mirrorOne(options, *asset, *video, device, clock, work);
        ++made;
    }
    // Clears what the last character left while the device and the context still exist, as both
    // are destroyed on return.
    engine::frame_loop::reset();
    engine::asset_bundles::reset();
    core::StoreProvider::reset();
    if (made == 0)
        throw std::runtime_error("no character " + options.character);
    return 0;
}

} // namespace
} // namespace pelmora::mirror

int main(int argc, char** argv) {
    pelmora::mirror::Options options;
    CLI::App command{"The avatar beside the footage it mirrors, as PNG frames"};
    command.add_option("clip", options.clip, "A video file, as the front camera")
        ->required()
        ->check(CLI::ExistingFile);
    command.add_option("--out", options.out, "Where the frames go")->required();
    command.add_option("--character", options.character, "A character's id or title, or all");
    command.add_option("--at", options.times, "Seconds into the clip")->delimiter(',');
    std::string size;
    command.add_option("--size", size, "The window, WxH (default 390x844)");
    CLI11_PARSE(command, argc, argv);
    // Both numbers must be read: "390x844" yields 2 and is accepted, while "390" yields 1 and ends
    // with status 2.
    if (!size.empty() && std::sscanf(size.c_str(), "%dx%d", &options.width, &options.height) != 2) {
        std::fprintf(stderr, "pelmora-mirror: --size takes WxH\n");
        return 2;
    }
    // mirrorOne() walks the times with one index that only moves forward. Given "4,1.5" unsorted,
    // it would wait for 4 and count 1.5 as served by the same picture.
    std::sort(options.times.begin(), options.times.end());
    try {
        return pelmora::mirror::run(options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "pelmora-mirror: %s\n", failure.what());
        return 1;
    }
}
