// Shaders by name. The engine brings "Standard" (lit by the light and the ambient light), "Unlit",
// "Unlit/Transparent", "Skybox/Gradient", "Hidden/Blit" and "Overlay"; other code adds its own.
//
// A shader pass is GLSL ES 3.00 source without the #version line. The engine puts before it the
// inputs and uniforms below, so that a pass may use them freely:
//
//   vertex:   in vec3 a_position; in vec3 a_normal; in vec2 a_uv; in vec4 a_color;
//             uniform mat4 u_objectToWorld, u_worldToClip, u_objectToClip;
//             void pelmora_vertex(out vec3 position, out vec3 normal); // skinned, object space
//   fragment: out vec4 o_color; (linear colour; the target stores it as sRGB)
//             uniform vec3 u_lightDirection; uniform vec3 u_lightColor; uniform vec3 u_cameraPosition;
//             vec3 pelmora_ambient(vec3 worldNormal);
//
// A pass without vertex source gets the engine's, which writes v_uv, v_normal (world),
// v_worldPosition and v_color. Material properties are uniforms of the same name: a texture
// property "_MainTex" is `uniform sampler2D _MainTex;` with `uniform vec4 _MainTex_ST;` (scale
// and offset), a float is `uniform float`, a vector or colour `uniform vec4` (colours linear), a
// matrix `uniform mat4`. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::engine {

enum class BlendMode { Off, Alpha, Premultiplied, Additive };
enum class CullMode { Back, Front, Off };

struct ShaderPass {
    std::string vertex; // empty: the engine's
    std::string fragment;
    BlendMode blend = BlendMode::Off;
    CullMode cull = CullMode::Back;
    bool depthWrite = true;
    bool depthTest = true;
};

// Draw order: opaque 2000, cut-out 2450, transparent 3000 and later, drawn back to front.
inline constexpr int kOpaqueQueue = 2000;
inline constexpr int kCutoutQueue = 2450;
inline constexpr int kTransparentQueue = 3000;

struct ShaderSource {
    std::vector<ShaderPass> passes;
    int queue = kOpaqueQueue;
};

namespace detail {
struct GpuShader;
}

class Shader {
public:
    // Replaces a shader of the same name for materials made afterwards.
    static std::shared_ptr<Shader> add(std::string name, ShaderSource source);
    // Null for an unknown name.
    static std::shared_ptr<Shader> find(std::string_view name);

    explicit Shader(std::string name, ShaderSource source);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    const std::string& name() const { return name_; }
    const ShaderSource& source() const { return source_; }
    int passCount() const { return static_cast<int>(source_.passes.size()); }
    int queue() const { return source_.queue; }

    // Compiled on first use; a compile failure is a RendererError with the compiler's message.
    detail::GpuShader& gpu();

private:
    std::string name_;
    ShaderSource source_;
    std::unique_ptr<detail::GpuShader> gpu_;
};

} // namespace pelmora::engine
