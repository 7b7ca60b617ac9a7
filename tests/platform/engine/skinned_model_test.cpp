/*
 * Draws small glTF models with a software OpenGL context into a 96 by 96 picture and judges
 * skinning, morphing, face culling and emission by which pixels turn red or glow. The fixture sets
 * up a context, a device on it, a camera and a box with two bones. A test changes a bone, a weight
 * or the model, then calls frame(), which runs the frame loop once and reads the screen back. The
 * context must exist before the device and outlive it, and the frame loop holds a plain pointer to
 * the device between SetUp and TearDown.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "glb_builder.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/offscreen_context.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/screen.h"

namespace pelmora::engine {
namespace {

// The first and last red column of a row of the picture, or {-1, -1}.
std::pair<int, int> redSpan(const Picture& picture, int row) {
    // Only the outermost red pixels count, so a gap inside the span goes unnoticed. Blue is not
    // looked at.
    int first = -1, last = -1;
    for (int x = 0; x < picture.width; ++x)
        if (picture.at(x, row).r > 128 && picture.at(x, row).g < 64) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

class SkinnedModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a value that is already set in the environment. It has to come
        // before the context is made, since the driver is chosen then.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        Screen::setSize(96, 96);
        context_.emplace();
        device_.emplace();
        frame_loop::setRenderDevice(&*device_);
        auto camera = GameObject::create("camera")->addComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color::black();
        camera->transform().setPosition({0, 1, -5});
        model_ = asset_bundles::instantiate(*asset_bundles::parse(testing::skinnedBox().build(), "box"));
        renderer_ = model_->getComponentInChildren<SkinnedMeshRenderer>();
        upper_ = model_->transform().find("root/upper");
    }
    void TearDown() override {
        // The frame loop lets go of the device before the device is destroyed, and the device goes
        // before the context it draws with.
        frame_loop::setRenderDevice(nullptr);
        frame_loop::reset();
        device_.reset();
        context_.reset();
    }
    Picture frame() {
        frame_loop::frame();
        return device_->readScreen();
    }

    std::optional<OffscreenContext> context_;
    std::optional<RenderDevice> device_;
    Ref<GameObject> model_;
    Ref<SkinnedMeshRenderer> renderer_;
    // Points into the hierarchy of model_ without owning it, so it must not be used after a test
    // destroys the model.
    Transform* upper_ = nullptr;
};

// Rows of the picture at heights 0.25 and 1.75 of the box, whose front is 4.5 in front of the camera.
constexpr int kLowRow = 34;
constexpr int kHighRow = 62;

TEST_F(SkinnedModelTest, TheSilhouetteFollowsTheBoneAndTheMorph) {
    ASSERT_TRUE(renderer_);
    ASSERT_NE(upper_, nullptr);
    const Picture rest = frame();
    const auto low = redSpan(rest, kLowRow);
    const auto high = redSpan(rest, kHighRow);
    ASSERT_GE(low.first, 0) << "the box is not drawn";
    EXPECT_NEAR(low.first, 39, 2);
    EXPECT_NEAR(low.second, 56, 2);
    EXPECT_NEAR(high.first, low.first, 1);
    EXPECT_NEAR(high.second, low.second, 1);
    EXPECT_EQ(redSpan(rest, 75).first, -1); // above the box

    // The upper bone carries the top ring: 1 to the right shears the upper half.
    upper_->setLocalPosition({1, 1, 0});
    const Picture moved = frame();
    // The low row lies below the part that bends, so it must match exactly, while the high row
    // takes 0.75 of the bone's shift: 0.75 * 18.5 is about 14 pixels.
    EXPECT_EQ(redSpan(moved, kLowRow), low);
    EXPECT_NEAR(redSpan(moved, kHighRow).first - high.first, 14, 3);
    EXPECT_NEAR(redSpan(moved, kHighRow).second - high.second, 14, 3);
    upper_->setLocalPosition({0, 1, 0});

    // "Widen" pushes the top ring out by 0.5 on each side; at 1.75 that is 0.375, about 7 pixels.
    const int widen = renderer_->sharedMesh()->getBlendShapeIndex("Widen");
    renderer_->setBlendShapeWeight(widen, 100);
    const Picture wide = frame();
    EXPECT_EQ(redSpan(wide, kLowRow), low);
    EXPECT_NEAR(high.first - redSpan(wide, kHighRow).first, 7, 2);
    EXPECT_NEAR(redSpan(wide, kHighRow).second - high.second, 7, 2);
    // Weights run to 100, so 50 gives half of the 7 pixels.
    renderer_->setBlendShapeWeight(widen, 50);
    EXPECT_NEAR(high.first - redSpan(frame(), kHighRow).first, 3.5, 1.5);

    // Morph and bone together, then both undone.
    renderer_->setBlendShapeWeight(widen, 100);
    upper_->setLocalPosition({1, 1, 0});
    const auto both = redSpan(frame(), kHighRow);
    // The two shifts add up on the right edge: 14 from the bone and 7 from the morph.
    EXPECT_NEAR(both.second - high.second, 21, 3);
    renderer_->setBlendShapeWeight(widen, 0);
    upper_->setLocalPosition({0, 1, 0});
    EXPECT_EQ(redSpan(frame(), kHighRow), high);
}

// The device's counters run on from frame to frame, so the test compares differences. Two frames
// first let everything that is made on first use come into being.
TEST_F(SkinnedModelTest, OnlyChangedBlendShapesCostAndWarmFramesMakeNothing) {
    frame();
    frame();
    const RenderStats warm = device_->stats();
    for (int i = 0; i < 5; ++i)
        frame();
    const RenderStats still = device_->stats();
    EXPECT_EQ(still.gpuAllocations, warm.gpuAllocations);
    EXPECT_EQ(still.blendShapePasses, warm.blendShapePasses);
    EXPECT_EQ(still.uploadedBytes, warm.uploadedBytes);

    renderer_->setBlendShapeWeight(0, 30);
    upper_->setLocalRotation(Quaternion::euler(0, 0, 10));
    frame();
    const RenderStats changed = device_->stats();
    EXPECT_EQ(changed.gpuAllocations, warm.gpuAllocations);
    EXPECT_EQ(changed.blendShapePasses, still.blendShapePasses + 1);
    EXPECT_EQ(changed.blendShapesApplied, still.blendShapesApplied + 1);
    // A matrix of 4 by 4 floats takes 64 bytes. Both bones are sent although only the upper one
    // turned.
    EXPECT_EQ(changed.uploadedBytes, still.uploadedBytes + 2 * 64); // the two bones' matrices

    // A second instance shares the mesh but has its weights of its own.
    auto copy = instantiate(*model_);
    copy->transform().setPosition({100, 0, 0});
    frame();
    EXPECT_EQ(copy->getComponentInChildren<SkinnedMeshRenderer>()->getBlendShapeWeight(0), 30);
}

// The square spans x from -1 to 1 and heights 0 to 2, so it covers the middle row whichever way it
// faces. Only culling of its back can make the red vanish after the half turn.
TEST_F(SkinnedModelTest, GltfFrontFacesFaceTheViewer) {
    destroyImmediate(*model_);
    // A square in glTF's x-y plane, counter-clockwise seen from +z: glTF's viewer side, which is -z
    // here, where the camera stands.
    testing::GlbBuilder glb;
    const int position = glb.addFloats({-1, 0, 0, 1, 0, 0, 1, 2, 0, -1, 2, 0}, "VEC3", true);
    const int index = glb.addUnsignedShorts({0, 1, 2, 0, 2, 3}, "SCALAR");
    glb.json["meshes"] = Json::array(
        {{{"primitives",
           Json::array({{{"attributes", {{"POSITION", position}}}, {"indices", index}, {"material", 0}}})}}});
    // Unlit, so the red reaches the picture at full strength without a light in the scene.
    glb.json["materials"] = Json::array({{{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}},
                                          {"extensions", {{"KHR_materials_unlit", Json::object()}}}}});
    glb.json["nodes"] = Json::array({{{"mesh", 0}}});
    auto square = asset_bundles::instantiate(*asset_bundles::parse(glb.build(), "square"));
    EXPECT_NE(redSpan(frame(), 48).first, -1);
    square->transform().setRotation(Quaternion::euler(0, 180, 0));
    EXPECT_EQ(redSpan(frame(), 48).first, -1);
}

// A glTF material's emissive factor (linear) glows on top of the light, which here is none.
TEST_F(SkinnedModelTest, EmissiveMaterialsGlowInTheirOwnLight) {
    destroyImmediate(*model_);
    testing::GlbBuilder glb;
    const int position = glb.addFloats({-1, 0, 0, 1, 0, 0, 1, 2, 0, -1, 2, 0}, "VEC3", true);
    const int index = glb.addUnsignedShorts({0, 1, 2, 0, 2, 3}, "SCALAR");
    glb.json["meshes"] = Json::array(
        {{{"primitives",
           Json::array({{{"attributes", {{"POSITION", position}}}, {"indices", index}, {"material", 0}}})}}});
    // The black base colour leaves emission as the only source of light from the surface.
    glb.json["materials"] = Json::array(
        {{{"pbrMetallicRoughness", {{"baseColorFactor", {0, 0, 0, 1}}}}, {"emissiveFactor", {0.5, 0, 0.2}}}});
    glb.json["nodes"] = Json::array({{{"mesh", 0}}});
    asset_bundles::instantiate(*asset_bundles::parse(glb.build(), "glowing"));
    const Color32 glow = frame().at(48, 48);
    // The linear factors come out encoded as sRGB: 0.5 becomes about 0.735, or 188 of 255, and 0.2
    // becomes about 0.485, or 124.
    EXPECT_NEAR(glow.r, 188, 2);
    EXPECT_NEAR(glow.g, 0, 1);
    EXPECT_NEAR(glow.b, 124, 2);
}

} // namespace
} // namespace pelmora::engine
