// The blur over the avatar view behind secondary pages: an image effect on the camera that draws
// the avatar. It halves the picture `lod` times with pass 0 of its material, blurs it with passes
// 1 and 2 `nIterations` times (at most 10) and draws the result into the target. Every
// intermediate picture is borrowed from the engine's pool and given back within the frame.
// Main thread only.
#pragma once

#include <memory>

#include "platform/engine/render/camera.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/scene/component.h"

namespace pelmora::scene {

class GaussianFilter final : public engine::Component, public engine::ImageEffect {
public:
    static constexpr int kMaximumIterations = 10;

    int nIterations = 3;
    int lod = 1;
    std::shared_ptr<engine::Material> gaussianMat;

    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override;

    // The source halved `lod` times; the caller gives the result back to the pool.
    static std::shared_ptr<engine::RenderTexture> DownSample(engine::RenderTexture& source, int lod,
                                                             engine::Material& material);
    static void Blur(engine::RenderTexture& source, engine::RenderTexture& destination, int iterations,
                     engine::Material& material);
};

// The blur material's shader: pass 0 downsamples, pass 1 blurs across and pass 2 down.
std::shared_ptr<engine::Shader> gaussianBlurShader();

} // namespace pelmora::scene
