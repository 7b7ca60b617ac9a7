// Where a frame of the whole app goes while it records: the app as main() makes it, without a
// display, against the local server in this process, with the tracker on the sample camera clip.
// Each section (every kind of component by its type, the rendering, what runs after it such as
// the recording's camera input, and the interface) is reported in milliseconds a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/app.h"
#include "core/util/config.h"
#include "platform/engine/frame_profile.h"
#include "scene/ar_manager.h"
#include "scene/replay_manager.h"
#include "server.h"
#include "support/temporary_folder.h"

namespace pelmora {
namespace {

const server::Keys keys{.privateKey = "K0123456789abcdefghijklmnopqrstu",
                        .deviceCode = "D0123456789ABCDEFGHIJKLMNOPQRSTU"};

void WholeAppFrameWhileRecording(benchmark::State& state) {
    testing::TemporaryFolder folder;
    server::Server server({.data = folder / "server", .catalogue = PELMORA_CATALOGUE_FOLDER, .keys = keys});
    server.start();
    core::Config::UseSettings({.apiRoot = server.root(),
                               .webRoot = server.root(),
                               .privateKey = keys.privateKey,
                               .deviceCode = keys.deviceCode});
    {
        app::App app({.width = 720, .height = 1280, .dataFolder = folder / "app"});
        const auto& loader = app.scene().loader;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((loader->gameObjects().empty() || loader->pendingLoads() != 0) &&
               std::chrono::steady_clock::now() < until)
            app.shell().frame();
        if (loader->gameObjects().empty()) {
            state.SkipWithError("the avatar did not show");
            return;
        }
        auto dialog = app.scene().replay->StartRecording();
        for (int i = 0; i < 30; ++i)
            app.shell().frame();
        engine::frame_profile::reset();
        engine::frame_profile::setEnabled(true);
        std::int64_t frames = 0;
        for (auto _ : state) {
            app.shell().frame();
            ++frames;
        }
        engine::frame_profile::setEnabled(false);
        for (const auto& section : engine::frame_profile::sections()) {
            const double milliseconds = std::chrono::duration<double, std::milli>(section.total).count();
            if (milliseconds / static_cast<double>(frames) >= 0.01)
                state.counters[section.name] = milliseconds / static_cast<double>(frames);
        }
        app.scene().replay->StopRecording();
        dialog.reset();
    }
    server.stop();
}
BENCHMARK(WholeAppFrameWhileRecording)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace pelmora
