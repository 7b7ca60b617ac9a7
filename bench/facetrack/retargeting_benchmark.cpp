// What a frame of face tracking costs: retargeting a face of 49 blend shapes onto an avatar with 49
// blend shapes and 3 joints (which must allocate nothing), against the tracker's own work on one
// frame of the sample clip.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

#include "facetrack/quorvel_controller.h"
#include "facetrack/quorvel_retargeter.h"
#include "platform/base/app_paths.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/transform.h"
#include "platform/media/camera_plugin.h"
#include "platform/media/camera_sources.h"
#include "scripted_driver.h"
#include "scripted_tracker.h"

namespace {
// Allocations from every thread count while this is on, hence the atomics. Relaxed order is
// enough, as only the total matters and no other data depends on it.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

// Counts every allocation of the program while `counting` is on. The memory itself comes from the
// C allocator, on both sides.
void* operator new(std::size_t size) {
    // The standard array form of new calls this one by default, so arrays are counted too.
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so an empty request asks for one
    // byte.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
    std::free(memory);
}
// Compilers may call this form when they know the size; it has to be replaced too, so that memory
// from malloc always goes back to free.
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop

namespace pelmora::facetrack {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Makes retarget() callable from outside, so that the loop times it alone instead of a whole
// frame.
class BenchRetargeter : public QuorvelRetargeter {
public:
    using QuorvelRetargeter::retarget;
};

void retargeting(benchmark::State& state) {
    // Declared first, so it is still in place when everything made below it in this function goes
    // out of scope.
    testing::ScopedScriptedTracker tracker;
    auto tracking = engine::GameObject::create("Tracking");
    // The controller gets a scripted driver with one front camera whichever back end it asks for,
    // so no real camera takes part.
    tracking->addComponent(std::make_unique<QuorvelController>(
        [](CameraBackEnd) { return std::make_unique<testing::ScriptedDriver>(testing::oneFrontCamera()); }));
    engine::frame_loop::frame();

    const auto names = testing::standardBlendShapeNames();
    auto avatar = engine::GameObject::create("Avatar");
    auto face = engine::GameObject::create("Face");
    face->transform().setParent(&avatar->transform(), false);
    auto mesh = engine::Mesh::create();
    mesh->vertices.assign(3, Vector3::zero());
    mesh->subMeshes = {{0, 1, 2}};
    // Paths in the recipe start below the avatar and must match the objects made here: Head, EyeL
    // under it, Jaw under that. The three rotate lines account for the 3 rotation targets, and one
    // blend_shape line for each name accounts for the 49 others.
    std::string recipe =
        "rotate HeadPose Head\nrotate LeftEyePose Head/EyeL\nrotate JawOpen Head/EyeL/Jaw 30 1 0 0\n";
    for (const auto& name : names) {
        // Three deltas for three vertices. They are all zero, since the mesh only has to offer the
        // shapes by name.
        mesh->blendShapes.push_back({name, std::vector<Vector3>(3), {}});
        recipe += "blend_shape " + name + " Face " + name + "\n";
    }
    face->addComponent<engine::SkinnedMeshRenderer>()->setSharedMesh(mesh);
    auto head = engine::GameObject::create("Head");
    head->transform().setParent(&avatar->transform(), false);
    auto eye = engine::GameObject::create("EyeL");
    eye->transform().setParent(&head->transform(), false);
    auto jaw = engine::GameObject::create("Jaw");
    jaw->transform().setParent(&eye->transform(), false);
    auto retargeter = avatar->addComponent<BenchRetargeter>();
    retargeter->recipe = recipe;
    retargeter->blend = 0.5f;
    // The recipe and blend are set before this frame, in which the retargeter gets the chance to
    // compile them.
    engine::frame_loop::frame();
    // A target that did not resolve would make the loop do less work and look faster, so anything
    // but the full 49 and 3 ends the run.
    if (!retargeter->initialized() || retargeter->compiled().blendShapeTargets.size() != 49 ||
        retargeter->compiled().rotationTargets.size() != 3) {
        state.SkipWithError("the avatar did not compile as expected");
        return;
    }

    auto pose = std::make_shared<QuorvelPose>();
    pose->blendShapeWeights.assign(49, 0.3f);
    pose->headPosition = {0, 0, 0.5f};
    pose->headRotation = Quaternion::angleAxis(170, Vector3::up());
    pose->eyePositions = {{0.03f, 0, 0.5f}, {-0.03f, 0, 0.5f}};
    pose->eyeRotations = {Quaternion::angleAxis(5, Vector3::right()), Quaternion::identity()};
    // Made once ahead of the loop, so that passing the pose costs no conversion inside it.
    const PoseHandle& handle = pose;

    // Cleared before counting starts, since the setup above allocates a great deal.
    allocations = 0;
    counting = true;
    float wave = 0;
    for (auto _ : state) {
        // Climbs by 0.01 until it has passed 1, then returns to 0, so weight 7 differs from one
        // call to the next.
        wave = wave > 1 ? 0 : wave + 0.01f;
        pose->blendShapeWeights[7] = wave;
        retargeter->retarget(handle);
    }
    // Switched off before the counters are filled in, because adding an entry to their map
    // allocates.
    counting = false;
    state.counters["allocations"] = static_cast<double>(allocations.load());
    // A single allocation over all iterations is enough to report the run as an error.
    if (allocations.load() != 0)
        state.SkipWithError("retargeting allocated");
    retargeter->enabled();
    engine::frame_loop::reset();
}
BENCHMARK(retargeting)->Unit(benchmark::kMicrosecond);

// The tracker's work on one frame of the clip, while it follows the face: the frame fed, processed
// and read back as the controller reads it.
class FrameDriver : public QuorvelDriver {
public:
    // Stands in for what a camera would report. The size must be that of the frames given to
    // track(), which passes on only bytes and their count.
    FrameDriver(int width, int height) {
        width_ = width;
        height_ = height;
        imageFormat_ = ImageFormat::Yuv420;
        horizontalFieldOfView_ = 70.428f;
    }
    ~FrameDriver() override { closeQuietly(); }
    // From here on the camera calls are stubs: starting and stopping only open and close the
    // tracking session, and frames come in through track().
    bool cameraPermissionGranted() override { return true; }
    Routine requestCameraPermission() override { co_return; }
    std::vector<VideoDevice> enumerateCamera() override { return {}; }
    void selectCamera(int) override {}
    void startCamera() override { openQuorvelSession(); }
    void stopCamera() override { closeQuorvelSession(); }
    void openSettingsDialog() override {}
    bool run() override { return false; }
    void track(std::span<const std::uint8_t> frame, std::uint64_t timestamp) {
        // feedFrame() takes no time argument, so the stamp has to be stored before the call.
        timeStampInMicroseconds_ = timestamp;
        feedFrame(frame.data(), static_cast<int>(frame.size()));
    }
};

void trackedFrame(benchmark::State& state) {
    app_paths::set(app_paths::besideProgram());
    media::CameraPlugin camera({.setting = PELMORA_CAMERA_SAMPLE});
    camera.setImageFormat(media::CameraPlugin::yv12);
    camera.enumerateCamera();
    camera.selectCamera(0);
    camera.setActive(true);
    std::vector<std::uint8_t> frame;
    // Waits 5 ms after each miss, about 10 s in all. The bytes are copied because the snapshot
    // lasts only for its own pass of the loop.
    for (int attempt = 0; attempt < 2000 && frame.empty(); ++attempt) {
        if (auto snapshot = camera.takeSnapshot())
            frame.assign(snapshot->bytes.begin(), snapshot->bytes.end());
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (frame.empty()) {
        state.SkipWithError("the sample clip gave no frame");
        return;
    }
    FrameDriver driver(camera.width, camera.height);
    driver.maxNumFaces = 1;
    // Opening the context or the session may throw; the error's text then becomes the reason the
    // benchmark is skipped.
    try {
        driver.openQuorvelContext();
        driver.startCamera();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    // Sized once, after opening, so that reading the weights back reuses the same buffer for each
    // frame.
    std::vector<float> weights(static_cast<std::size_t>(driver.numBlendShapes()));
    std::uint64_t timestamp = 0;
    int faces = 0;
    for (auto _ : state) {
        // Time moves on by a thirtieth of a second, in microseconds, while the picture stays the
        // same: three frames are stamped 33333, 66666 and 99999.
        timestamp += 33333;
        driver.track(frame, timestamp);
        // Weights and head pose are read only when there is a face, so an iteration without one
        // does less work.
        if (driver.getNumFaces() > 0) {
            ++faces;
            driver.getBlendShapeWeights(0, weights);
            benchmark::DoNotOptimize(driver.getHeadPose(0));
        }
    }
    // The share of iterations with a face, from 0 to 1. Read the time together with it: a low
    // share means that much of the time went on frames where nothing was followed.
    state.counters["face found"] = static_cast<double>(faces) / static_cast<double>(state.iterations());
}
BENCHMARK(trackedFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pelmora::facetrack
