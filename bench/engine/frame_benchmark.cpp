// What a steady frame costs the GPU: objects made per frame once warm, and the price of blend-shape
// weights that change against those that stay.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/engine/frame_loop.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/offscreen_context.h"
#include "platform/engine/render/primitives.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/screen.h"

namespace pelmora::engine {
namespace {

constexpr int kShapes = 52; // a face rig's count
constexpr int kSide = 100;  // a grid of 100 × 100 vertices

// A face-sized grid with a full rig of blend shapes, skinned to one bone.
std::shared_ptr<Mesh> faceMesh() {
    // Vertices are laid row by row from -0.5 to 0.49, so vertex (x, y) has index y * 100 + x; the
    // triangles below rely on that.
    auto mesh = Mesh::create();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            mesh->vertices.emplace_back(x / float(kSide) - 0.5f, y / float(kSide) - 0.5f, 0);
    std::vector<std::uint32_t> triangles;
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const auto a = static_cast<std::uint32_t>(y * kSide + x);
            // Two triangles for each cell, sharing the diagonal from a to a + 101. The first cell
            // gives 0, 100, 101 and 0, 101, 1. The loops stop one short of the edge, so the
            // largest index is 9999.
            triangles.insert(triangles.end(), {a, a + kSide, a + kSide + 1, a, a + kSide + 1, a + 1});
        }
    mesh->subMeshes = {triangles};
    for (int s = 0; s < kShapes; ++s) {
        BlendShape shape{"shape" + std::to_string(s), {}, {}};
        // Each shape needs one delta for each vertex. Adding s shifts the wave, so the shapes
        // differ from one another.
        for (std::size_t v = 0; v < mesh->vertices.size(); ++v)
            shape.deltaVertices.emplace_back(0, 0, 0.01f * std::sin(float(v + s)));
        mesh->blendShapes.push_back(std::move(shape));
    }
    mesh->bindPoses = {Matrix4x4::identity()};
    // Every vertex hangs wholly on bone 0, the only one there is: one bind pose here, one entry in
    // the renderer's bones.
    mesh->boneWeights.assign(mesh->vertices.size(), BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}});
    mesh->markChanged();
    return mesh;
}

// A warmed-up scene with its own GL context and device. The frame loop is given a plain pointer to
// the device, so a Scene must outlive the frames run on it.
struct Scene {
    Scene() {
        // The final 0 keeps a value already in the environment. It is set before the context is
        // made because Mesa reads it when GL starts.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        Screen::setSize(390, 844);
        context.emplace();
        device.emplace();
        frame_loop::setRenderDevice(&*device);
        auto camera = GameObject::create("camera")->addComponent<Camera>();
        camera->transform().setPosition({0, 0, -2});
        camera->clearFlags = CameraClearFlags::Skybox;
        auto face = GameObject::create("face");
        renderer = face->addComponent<SkinnedMeshRenderer>();
        renderer->setSharedMesh(faceMesh());
        // The face's own transform is its single bone, so turning the object turns the skinned
        // mesh.
        renderer->bones = {Ref<Transform>(&face->transform())};
        renderer->setMaterial(Material::create("Standard"));
        for (int i = 0; i < 8; ++i)
            createPrimitive(PrimitiveType::Sphere)->transform().setPosition({i * 0.3f - 1, -1, 1});
        // First-time work falls into these frames, before a benchmark reads the statistics or
        // starts timing.
        for (int i = 0; i < 3; ++i)
            frame_loop::frame();
    }
    ~Scene() {
        // The reverse of construction: the loop lets go of the device and is reset before the
        // device is destroyed, and the context goes last.
        frame_loop::setRenderDevice(nullptr);
        frame_loop::reset();
        device.reset();
        context.reset();
    }
    std::optional<OffscreenContext> context;
    std::optional<RenderDevice> device;
    Ref<SkinnedMeshRenderer> renderer;
};

// Frames with `changed` of the 52 weights moving each frame and the bone turning.
void BM_Frame(benchmark::State& state) {
    Scene scene;
    const int changed = static_cast<int>(state.range(0));
    // Read after the warm-up, so the differences taken at the end leave out what building the
    // scene cost.
    const RenderStats before = scene.device->stats();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // A step of 7 gives every chosen weight a new value each frame: shape 0 gets 7, 14 and so
        // on to 98, then 5. With an argument of 0 no weight is set.
        for (int s = 0; s < changed; ++s)
            scene.renderer->setBlendShapeWeight(s, float((frame * 7 + s) % 100));
        scene.renderer->transform().setLocalRotation(Quaternion::euler(0, float(frame % 30), 0));
        frame_loop::frame();
        scene.device->readScreen(); // waits for the GPU, so that the frame's whole cost is counted
    }
    const RenderStats after = scene.device->stats();
    // The device's own count of frames is the divisor, so the figures are for each frame it drew.
    const double frames = double(after.frames - before.frames);
    state.counters["gpu_allocations_per_frame"] =
        double(after.gpuAllocations - before.gpuAllocations) / frames;
    state.counters["blend_shape_passes_per_frame"] =
        double(after.blendShapePasses - before.blendShapePasses) / frames;
    state.counters["blend_shapes_applied_per_frame"] =
        double(after.blendShapesApplied - before.blendShapesApplied) / frames;
    state.counters["uploaded_bytes_per_frame"] = double(after.uploadedBytes - before.uploadedBytes) / frames;
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Arg(8)->Arg(52)->Unit(benchmark::kMillisecond);

// The blend-shape work alone: one renderer's weights applied, without drawing the rest.
void BM_BlendShapeUpdate(benchmark::State& state) {
    Scene scene;
    const int changed = static_cast<int>(state.range(0));
    // The face alone is moved to layer 1 and the cameras are limited to it. With the screen at 8 ×
    // 8 pixels, little drawing is left beside the blend shapes. One frame runs before timing to
    // take in these changes.
    scene.renderer->gameObject().setLayer(1);
    for (auto& camera : Camera::allCameras())
        camera->cullingMask = 1u << 1;
    Screen::setSize(8, 8);
    frame_loop::frame();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // The bone stays still here, unlike in BM_Frame, so the run with argument 0 is the cost of
        // a frame in which nothing of the face changes; compare the others with it.
        for (int s = 0; s < changed; ++s)
            scene.renderer->setBlendShapeWeight(s, float((frame * 7 + s) % 100));
        frame_loop::frame();
        scene.device->readScreen();
    }
}
BENCHMARK(BM_BlendShapeUpdate)->Arg(0)->Arg(1)->Arg(8)->Arg(52)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pelmora::engine
