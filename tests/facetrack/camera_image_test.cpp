/*
 * Renders camera pictures through the real materials and reads pixels back, to check colour
 * conversion and texture set-up. A test fills plane textures with one flat colour, binds them to a
 * material, and render() puts that on the quad, runs one frame and samples the screen. The
 * scripted driver serves here as the source of the conversion matrices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "facetrack/camera_image.h"
#include "live_fixture.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/primitives.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/game_object.h"
#include "scripted_driver.h"
#include "scripted_tracker.h"

namespace pelmora::facetrack {
namespace {

using engine::Color32;
using engine::Matrix4x4;

// A camera-image quad that fills the view of a camera at the origin.
class CameraImageTest : public testing::LiveFixture {
protected:
    CameraImageTest() {
        auto cameraObject = engine::GameObject::create("camera");
        camera = cameraObject->addComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        // Blue is the sign of a miss: a pixel that the quad does not cover fails the grey checks,
        // where R, G and B must agree.
        camera->backgroundColor = engine::Color(0, 0, 1, 1);
        camera->orthographic = true;
        // This is half the view's height, so the view is one unit high and the unit quad fills it
        // from top to bottom.
        camera->orthographicSize = 0.5f;
        quad = engine::createPrimitive(engine::PrimitiveType::Quad);
        quad->transform().setPosition({0, 0, 1});
    }

    // Replaces the quad's whole material list, so nothing from an earlier call in the same test is
    // drawn. The frame must run before the read-back, or the screen would still hold the previous
    // picture.
    Color32 render(const std::shared_ptr<engine::Material>& material, int x = 32, int y = 32) {
        quad->getComponent<engine::MeshRenderer>()->setMaterials({material});
        engine::frame_loop::frame();
        return device().readScreen().at(x, y);
    }

    // Builds a 4 x 4 luma plane with 2 x 2 chroma planes, the halved layout of 4:2:0. Each plane
    // holds a single value, so the sampled position and the filtering do not affect the colour.
    std::shared_ptr<engine::Material> yuvMaterial(std::uint8_t y, std::uint8_t u, std::uint8_t v,
                                                  const Matrix4x4& conversion) {
        auto material = makeCameraMaterial(kYuvShaderName);
        const auto plane = [&](const char* property, int size, std::uint8_t value) {
            auto texture = planeTexture(nullptr, size, size);
            uploadPlane(*texture, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size), value));
            material->setTexture(property, texture);
            resetScaleOffset(*material, property);
        };
        plane("_MainTex", 4, y);
        plane("_UTex", 2, u);
        plane("_VTex", 2, v);
        material->setMatrix("_ColorConversion", conversion);
        setGammaCorrection(*material);
        return material;
    }

    testing::ScopedScriptedTracker tracker;
    testing::ScriptedDriver driver{testing::oneFrontCamera()};
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::GameObject> quad;
};

struct Grey {
    const char* name;
    std::uint8_t y;
    int expected; // each of R, G and B, of 255
};

TEST_F(CameraImageTest, ConvertsGreyPlanesWithEachMatrix) {
    const auto check = [&](const char* matrix, const Matrix4x4& conversion, Grey grey) {
        // U and V of 128 are neutral chroma, which leaves Y alone to set the grey. The tolerance
        // of 3 leaves room for 8-bit rounding.
        const Color32 pixel = render(yuvMaterial(grey.y, 128, 128, conversion));
        for (const int channel : {pixel.r, pixel.g, pixel.b})
            EXPECT_NEAR(channel, grey.expected, 3) << matrix << " " << grey.name;
        EXPECT_EQ(pixel.a, 255);
    };
    check("full", driver.colorConversionBt601Full, {"white", 255, 255});
    check("full", driver.colorConversionBt601Full, {"black", 0, 0});
    check("full", driver.colorConversionBt601Full, {"mid", 128, 128});
    check("709", driver.colorConversionBt709, {"black", 0, 0});
    // Limited range as given: white overflows to 1, and the black of 16 is lifted to 0.073.
    check("limited", driver.colorConversionBt601Limited, {"white", 255, 255});
    // 0.073 * 255 is 18.6, hence the expected 19.
    check("limited", driver.colorConversionBt601Limited, {"black", 16, 19});
    // Before the first frame the material shows opaque black.
    check("zero", driver.colorConversionZero, {"any", 200, 0});
}

TEST_F(CameraImageTest, ConvertsColour) {
    // Pure red in full-range BT.601: Y 76, U 85, V 255.
    const Color32 red = render(yuvMaterial(76, 85, 255, driver.colorConversionBt601Full));
    EXPECT_GT(red.r, 240);
    EXPECT_LT(red.g, 12);
    EXPECT_LT(red.b, 12);
}

TEST_F(CameraImageTest, ShowsBgraPicturesUnchanged) {
    auto material = makeCameraMaterial(kRgbShaderName);
    auto texture = bgraTexture(nullptr, 2, 2);
    // Four pixels in the byte order B, G, R, A. The three colours differ, so a swap of channels
    // shows up as 10 in red.
    const std::vector<std::uint8_t> pixels = {10, 120, 200, 255, 10, 120, 200, 255,
                                              10, 120, 200, 255, 10, 120, 200, 255};
    uploadPlane(*texture, pixels);
    material->setTexture("_MainTex", texture);
    resetScaleOffset(*material, "_MainTex");
    setGammaCorrection(*material);
    const Color32 pixel = render(material);
    EXPECT_NEAR(pixel.r, 200, 2);
    EXPECT_NEAR(pixel.g, 120, 2);
    EXPECT_NEAR(pixel.b, 10, 2);
}

TEST_F(CameraImageTest, ReusesTexturesOfTheSameSize) {
    auto texture = planeTexture(nullptr, 8, 4);
    EXPECT_EQ(planeTexture(texture, 8, 4), texture);
    // 4 x 8 holds as many bytes as 8 x 4 but must not reuse the texture: width and height are
    // compared one by one.
    EXPECT_NE(planeTexture(texture, 4, 8), texture);
    EXPECT_EQ(texture->filterMode(), engine::FilterMode::Point);
    EXPECT_EQ(texture->wrapMode(), engine::WrapMode::Clamp);
    EXPECT_FALSE(texture->mipmaps());
    auto material = makeCameraMaterial(kYuvShaderName);
    setGammaCorrection(*material);
    EXPECT_EQ(material->getFloat("_GammaCorrection"), 2.2f);
}

} // namespace
} // namespace pelmora::facetrack
