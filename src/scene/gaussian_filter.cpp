/*
 * Blurs a camera's picture in three stages: copy and halve it, blur the small copy along each axis
 * in turn, then stretch the result over the destination. Working on the small copy makes the same
 * nine taps reach further across the final picture and cost less. The pass numbers given to blit
 * are positions in the list that gaussianBlurShader registers, so the two have to change together.
 */
#include "scene/gaussian_filter.h"

#include <algorithm>

#include "platform/engine/render/graphics.h"
#include "platform/engine/render/shader.h"

namespace pelmora::scene {
namespace {

using engine::RenderTexture;

// Takes the positions as clip coordinates, without a camera matrix.
constexpr const char* kVertex = R"(
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
)";

// A box of four bilinear taps: each averages four texels, so the halving keeps every texel.
constexpr const char* kDownsample = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
void main() {
    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
    vec4 sum = texture(_MainTex, v_uv + texel * vec2(-0.5, -0.5));
    sum += texture(_MainTex, v_uv + texel * vec2(0.5, -0.5));
    sum += texture(_MainTex, v_uv + texel * vec2(-0.5, 0.5));
    sum += texture(_MainTex, v_uv + texel * vec2(0.5, 0.5));
    o_color = sum * 0.25;
}
)";

// Nine taps of a Gaussian along one axis, folded into five bilinear fetches.
constexpr const char* kBlurTemplate = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
void main() {
    vec2 step = AXIS / vec2(textureSize(_MainTex, 0));
    vec4 sum = texture(_MainTex, v_uv) * 0.2270270270;
    sum += texture(_MainTex, v_uv + step * 1.3846153846) * 0.3162162162;
    sum += texture(_MainTex, v_uv - step * 1.3846153846) * 0.3162162162;
    sum += texture(_MainTex, v_uv + step * 3.2307692308) * 0.0702702703;
    sum += texture(_MainTex, v_uv - step * 3.2307692308) * 0.0702702703;
    o_color = sum;
}
)";

// The define has to precede the template, which uses AXIS to step along one axis only. The five
// weights add up to 1 (0.227 + 2 * 0.316 + 2 * 0.070), so brightness is kept. The fractional
// offsets need bilinear filtering: a fetch at 1.385 mixes texel 1 by 0.615 and texel 2 by 0.385,
// giving them weights of about 0.195 and 0.122.
std::string blurAlong(const char* axis) {
    return "#define AXIS " + std::string(axis) + "\n" + kBlurTemplate;
}

engine::ShaderPass pass(std::string fragment) {
    return {.vertex = kVertex,
            .fragment = std::move(fragment),
            .cull = engine::CullMode::Off,
            .depthWrite = false,
            .depthTest = false};
}

} // namespace

std::shared_ptr<engine::Shader> gaussianBlurShader() {
    static constexpr const char* kName = "Hidden/GaussianBlur";
    // Registered once under its name; later calls share that shader.
    if (auto existing = engine::Shader::find(kName))
        return existing;
    return engine::Shader::add(kName, {.passes = {pass(kDownsample), pass(blurAlong("vec2(1.0, 0.0)")),
                                                  pass(blurAlong("vec2(0.0, 1.0)"))}});
}

void GaussianFilter::onRenderImage(RenderTexture& source, RenderTexture& destination) {
    // Without a material the picture passes through unblurred, so the destination is still filled.
    if (!gaussianMat) {
        engine::Graphics::blit(source, &destination);
        return;
    }
    const auto small = DownSample(source, lod, *gaussianMat);
    Blur(*small, destination, nIterations, *gaussianMat);
    RenderTexture::releaseTemporary(small);
}

std::shared_ptr<RenderTexture> GaussianFilter::DownSample(RenderTexture& source, int lod,
                                                          engine::Material& material) {
    // Starts from a copy, so the result is a pool picture even when `lod` is 0 or less, and the
    // caller can release it in every case.
    auto current = RenderTexture::getTemporary(source.width(), source.height(), 0, source.format());
    engine::Graphics::blit(source, current.get());
    for (int i = 0; i < lod; ++i) {
        // The floor of 1 keeps a large `lod` from asking for an empty picture: a width of 5 goes
        // 2, 1, 1.
        auto half = RenderTexture::getTemporary(std::max(1, current->width() / 2),
                                                std::max(1, current->height() / 2), 0, source.format());
        engine::Graphics::blit(*current, half.get(), material, 0);
        RenderTexture::releaseTemporary(current);
        current = std::move(half);
    }
    return current;
}

void GaussianFilter::Blur(RenderTexture& source, RenderTexture& destination, int iterations,
                          engine::Material& material) {
    // A pass cannot read the picture it writes, so two take turns; after each swap `front` holds
    // the newest result.
    auto front = RenderTexture::getTemporary(source.width(), source.height(), 0, source.format());
    auto back = RenderTexture::getTemporary(source.width(), source.height(), 0, source.format());
    engine::Graphics::blit(source, front.get());
    // A count of 50 runs 10 rounds; 0 or a negative one runs none and leaves a plain copy.
    for (int i = 0; i < std::clamp(iterations, 0, kMaximumIterations); ++i) {
        engine::Graphics::blit(*front, back.get(), material, 1);
        std::swap(front, back);
        engine::Graphics::blit(*front, back.get(), material, 2);
        std::swap(front, back);
    }
    engine::Graphics::blit(*front, &destination);
    RenderTexture::releaseTemporary(front);
    RenderTexture::releaseTemporary(back);
}

} // namespace pelmora::scene
