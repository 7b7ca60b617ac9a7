/*
 * Holds the GLSL of the two camera shaders and the helpers with which a back end shows its frames
 * through them. A material is made by shader name, its textures are kept for as long as the frame
 * size stays the same, and each frame's bytes go into them unconverted. The colour work is left to
 * the shaders, which are steered by the "_ST", "_ColorConversion" and "_GammaCorrection"
 * properties of the material.
 */
#include "facetrack/camera_image.h"

#include <string>

#include "platform/engine/application.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/shader.h"
#include "platform/engine/render/texture.h"

namespace pelmora::facetrack {

using engine::Texture2D;
using engine::TextureFormat;

namespace {

// The picture's values are display colours, and the target stores linear colour as sRGB. When the
// engine renders in linear space (_GammaCorrection above 1) they are taken to linear first, by the
// sRGB curve itself, so that the stored picture holds the camera's own values.
#define PELMORA_TO_LINEAR                                                                       \
    "vec3 toLinear(vec3 c) {\n"                                                                 \
    "    c = clamp(c, 0.0, 1.0);\n"                                                             \
    "    if (_GammaCorrection <= 1.0) return c;\n"                                              \
    "    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));\n" \
    "}\n"

// A plane is an Alpha8 texture, so its sample arrives in the alpha channel. The 1.0 in the fourth
// component lets the last column of the matrix add the constant offsets of the YUV conversion in
// the same multiplication.
constexpr const char* kYuvFragment = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform sampler2D _UTex;
uniform vec4 _UTex_ST;
uniform sampler2D _VTex;
uniform vec4 _VTex_ST;
uniform mat4 _ColorConversion;
uniform float _GammaCorrection;
)" PELMORA_TO_LINEAR R"(
void main() {
    float y = texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw).a;
    float u = texture(_UTex, v_uv * _UTex_ST.xy + _UTex_ST.zw).a;
    float v = texture(_VTex, v_uv * _VTex_ST.xy + _VTex_ST.zw).a;
    vec4 color = _ColorConversion * vec4(y, u, v, 1.0);
    o_color = vec4(toLinear(color.rgb), color.a);
}
)";

// The texture holds colours already, so only the transfer curve is applied. With _GammaCorrection
// above 1, a value of 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
constexpr const char* kRgbFragment = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform float _GammaCorrection;
)" PELMORA_TO_LINEAR R"(
void main() {
    vec4 color = texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw);
    o_color = vec4(toLinear(color.rgb), color.a);
}
)";

void addShader(const char* name, const char* fragment) {
    // A name that is already registered is left alone, so makeCameraMaterial can ask for the
    // shaders each time.
    if (engine::Shader::find(name))
        return;
    engine::ShaderSource source;
    source.passes.push_back(engine::ShaderPass{.fragment = fragment, .cull = engine::CullMode::Off});
    engine::Shader::add(name, std::move(source));
}

// Getting the same pointer back tells the caller that size and format still fit and that nothing
// has to be bound again. A null texture leads to a new one.
std::shared_ptr<Texture2D> textureOf(std::shared_ptr<Texture2D> texture, int width, int height,
                                     TextureFormat format) {
    if (texture && texture->width() == width && texture->height() == height && texture->format() == format)
        return texture;
    texture = Texture2D::create(width, height, format, false, true);
    texture->setFilterMode(engine::FilterMode::Point);
    texture->setWrapMode(engine::WrapMode::Clamp);
    return texture;
}

} // namespace

void addCameraShaders() {
    addShader(kYuvShaderName, kYuvFragment);
    addShader(kRgbShaderName, kRgbFragment);
}

std::shared_ptr<engine::Material> makeCameraMaterial(const char* shaderName) {
    addCameraShaders();
    auto material = engine::Material::create(std::string_view(shaderName));
    material->name = shaderName;
    return material;
}

std::shared_ptr<Texture2D> planeTexture(std::shared_ptr<Texture2D> texture, int width, int height) {
    return textureOf(std::move(texture), width, height, TextureFormat::Alpha8);
}

std::shared_ptr<Texture2D> bgraTexture(std::shared_ptr<Texture2D> texture, int width, int height) {
    return textureOf(std::move(texture), width, height, TextureFormat::BGRA32);
}

// The byte count has to match the texture's texels: a 320 x 240 Alpha8 plane takes 76800 bytes.
void uploadPlane(Texture2D& texture, std::span<const std::uint8_t> bytes) {
    texture.loadRawTextureData(bytes);
    texture.apply(false);
}

void resetScaleOffset(engine::Material& material, const char* property) {
    material.setVector(std::string(property) + "_ST", {1, 1, 0, 0});
}

// The shaders only compare this value with 1 and then use the sRGB curve, so 2.2 acts as a switch,
// not as an exponent.
void setGammaCorrection(engine::Material& material) {
    material.setFloat("_GammaCorrection", engine::Application::linearColorSpace() ? 2.2f : 1.0f);
}

} // namespace pelmora::facetrack
