/*
 * Draws a sharp black-to-white edge, shrinks and blurs it, and reads one row of pixels back to see
 * how soft the edge has become. The fixture builds the source picture once per test; blurred()
 * runs the filter on it and soft() turns the row into a count of in-between greys. The pool test
 * repeats the same call and watches the number of pooled textures.
 */
#include <gtest/gtest.h>

#include "platform/engine/frame_loop.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/render/offscreen_context.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/render/texture.h"
#include "scene/gaussian_filter.h"

namespace pelmora::scene {
namespace {

using engine::RenderTexture;

class BlurTest : public ::testing::Test {
protected:
    BlurTest() {
        material = engine::Material::create(gaussianBlurShader());
        // A sharp edge: the left half black, the right half white.
        auto texture = engine::Texture2D::create(64, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                texture->setPixel(
                    x, y, x < 32 ? engine::Color32{0, 0, 0, 255} : engine::Color32{255, 255, 255, 255});
        texture->apply();
        source = RenderTexture::create(64, 32, 0);
        engine::Graphics::blit(*texture, source.get());
    }
    // The grey levels of the middle row across the edge.
    std::vector<int> blurred(int iterations, int lod) {
        auto target = RenderTexture::create(64, 32, 0);
        auto small = GaussianFilter::DownSample(*source, lod, *material);
        GaussianFilter::Blur(*small, *target, iterations, *material);
        RenderTexture::releaseTemporary(small);
        const auto picture = target->readPixels();
        std::vector<int> row;
        // Columns 24 to 39, eight on each side of the edge at x = 32.
        for (int x = 24; x < 40; ++x)
            row.push_back(picture.at(x, 16).r);
        return row;
    }
    static int soft(const std::vector<int>& row) {
        int count = 0;
        for (int value : row)
            count += value > 10 && value < 245;
        return count;
    }

    // Members are destroyed in reverse order, so the textures and the material go before the
    // device, and the device before its context.
    engine::OffscreenContext context;
    engine::RenderDevice device{engine::RenderDevice::Options{.samples = 1}};
    std::shared_ptr<engine::Material> material;
    std::shared_ptr<RenderTexture> source;
};

TEST_F(BlurTest, IterationsSoftenTheEdgeUpToTenAndNoneCopies) {
    EXPECT_EQ(soft(blurred(0, 0)), 0);
    EXPECT_GT(soft(blurred(1, 0)), 0);
    EXPECT_GT(soft(blurred(3, 0)), soft(blurred(1, 0)));
    // Counts above ten give the very same row as ten.
    EXPECT_EQ(blurred(25, 0), blurred(10, 0));
    // A halving already softens, before any blur.
    EXPECT_GT(soft(blurred(0, 1)), 0);
}

TEST_F(BlurTest, EveryIntermediatePictureGoesBackToThePool) {
    // One call fills the pool first, so the count taken next is a steady baseline.
    blurred(3, 1);
    const auto pooled = RenderTexture::pooledCount();
    for (int i = 0; i < 20; ++i)
        blurred(3, 1);
    EXPECT_EQ(RenderTexture::pooledCount(), pooled);
}

} // namespace
} // namespace pelmora::scene
