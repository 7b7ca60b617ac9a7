/*
 * Holds the GLSL ES 3.00 sources of the built-in shaders and pairs them in builtinShaders() with
 * names, render state and queues. The pass sources have no #version line and use names such as
 * a_uv and o_color that the two preludes declare, so they compile only behind them. The morph and
 * present programs are complete sources and stay out of the table.
 */
#include "platform/engine/render/builtin_shaders.h"

namespace pelmora::engine::detail {

// Bone matrices lie in row 0 of u_boneTexture, one column per texel: bone 3 takes texels 12 to 15.
// The four weights are used as they come, so they have to add up to 1 or the skinned vertex is
// scaled as well.
const char* const kVertexPrelude = R"(#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_joints;
layout(location = 5) in vec4 a_weights;
uniform mat4 u_objectToWorld;
uniform mat4 u_worldToClip;
uniform mat4 u_objectToClip;
uniform int u_skinned;
uniform sampler2D u_boneTexture;
mat4 pelmora_bone(int index) {
    return mat4(texelFetch(u_boneTexture, ivec2(index * 4, 0), 0),
                texelFetch(u_boneTexture, ivec2(index * 4 + 1, 0), 0),
                texelFetch(u_boneTexture, ivec2(index * 4 + 2, 0), 0),
                texelFetch(u_boneTexture, ivec2(index * 4 + 3, 0), 0));
}
void pelmora_vertex(out vec3 position, out vec3 normal) {
    position = a_position;
    normal = a_normal;
    if (u_skinned != 0) {
        mat4 skin = a_weights.x * pelmora_bone(int(a_joints.x)) + a_weights.y * pelmora_bone(int(a_joints.y)) +
                    a_weights.z * pelmora_bone(int(a_joints.z)) + a_weights.w * pelmora_bone(int(a_joints.w));
        position = (skin * vec4(a_position, 1.0)).xyz;
        normal = mat3(skin) * a_normal;
    }
}
)";

// pelmora_ambient() takes a unit normal: n.y = 0.25 gives a quarter of the sky colour and three
// quarters of the equator's, n.y = -0.5 half ground and half equator.
const char* const kFragmentPrelude = R"(#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;
out vec4 o_color;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
uniform vec3 u_cameraPosition;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientEquator;
uniform vec3 u_ambientGround;
vec3 pelmora_ambient(vec3 n) {
    return n.y >= 0.0 ? mix(u_ambientEquator, u_ambientSky, n.y) : mix(u_ambientEquator, u_ambientGround, -n.y);
}
)";

// The v_ outputs feed kStandardFragment and kUnlitFragment; names and types must agree or the
// program does not link. The normal leaves here unnormalised, since interpolation changes its
// length anyway, and the fragment stage normalises it.
const char* const kDefaultVertex = R"(
out vec2 v_uv;
out vec3 v_normal;
out vec3 v_worldPosition;
out vec4 v_color;
void main() {
    vec3 position;
    vec3 normal;
    pelmora_vertex(position, normal);
    vec4 world = u_objectToWorld * vec4(position, 1.0);
    v_worldPosition = world.xyz;
    v_normal = mat3(u_objectToWorld) * normal;
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_worldToClip * world;
}
)";

namespace {

// _MainTex_ST scales by xy, then shifts by zw: u = 0.5 with scale 2 and offset 0.25 samples at
// 1.25. Back faces turn their normal round so that both sides are lit, and u_lightDirection is
// negated because it points away from the light.
const char* const kStandardFragment = R"(
in vec2 v_uv;
in vec3 v_normal;
in vec3 v_worldPosition;
in vec4 v_color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform float _Cutoff;
uniform vec4 _EmissionColor;
void main() {
    vec4 base = _Color * texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw) * v_color;
    if (base.a < _Cutoff) discard;
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -u_lightDirection), 0.0);
    o_color = vec4(base.rgb * (u_lightColor * diffuse + pelmora_ambient(n)) + _EmissionColor.rgb, base.a);
}
)";

// Also serves the Overlay shader, so kOverlayVertex has to write v_uv and v_color as well.
const char* const kUnlitFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform float _Cutoff;
void main() {
    vec4 base = _Color * texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw) * v_color;
    if (base.a < _Cutoff) discard;
    o_color = base;
}
)";

// A triangle that covers the screen; positions in clip space come as the object's vertices.
const char* const kScreenVertex = R"(
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
)";

const char* const kBlitFragment = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
void main() {
    o_color = texture(_MainTex, v_uv);
}
)";

// With u_tanHalfFov 1 and u_aspect 2, the vertex at (1, 1) gets forward + 2 * right + up. The
// direction is normalised only per pixel, as normalising at the corners would bend the rays in
// between. Equal z and w put the sky at the far end of the depth range.
const char* const kSkyboxVertex = R"(
out vec3 v_direction;
uniform vec3 u_cameraForward;
uniform vec3 u_cameraRight;
uniform vec3 u_cameraUp;
uniform float u_tanHalfFov;
uniform float u_aspect;
void main() {
    v_direction = u_cameraForward + a_position.x * u_tanHalfFov * u_aspect * u_cameraRight +
                  a_position.y * u_tanHalfFov * u_cameraUp;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

const char* const kSkyboxFragment = R"(
in vec3 v_direction;
uniform vec4 _SkyColor;
uniform vec4 _EquatorColor;
uniform vec4 _GroundColor;
uniform float _Exposure;
void main() {
    float height = normalize(v_direction).y;
    vec3 colour = height >= 0.0 ? mix(_EquatorColor.rgb, _SkyColor.rgb, height)
                                : mix(_EquatorColor.rgb, _GroundColor.rgb, -height);
    o_color = vec4(colour * _Exposure, 1.0);
}
)";

const char* const kOverlayVertex = R"(
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_worldToClip * u_objectToWorld * vec4(a_position, 1.0);
}
)";

} // namespace

// Material::create() is called with names from this table, such as "Standard" and
// "Skybox/Gradient", so renaming an entry means changing those calls too. State left out of an
// entry keeps the ShaderPass default.
std::vector<std::pair<std::string, ShaderSource>> builtinShaders() {
    // Without depth writes, a see-through surface does not hide what is drawn behind it later.
    const ShaderPass transparent{
        .fragment = kUnlitFragment, .blend = BlendMode::Alpha, .cull = CullMode::Off, .depthWrite = false};
    return {
        {"Standard", {{{.fragment = kStandardFragment}}, kOpaqueQueue}},
        {"Unlit", {{{.fragment = kUnlitFragment}}, kOpaqueQueue}},
        {"Unlit/Transparent", {{transparent}, kTransparentQueue}},
        {"Hidden/Blit",
         {{{.vertex = kScreenVertex,
            .fragment = kBlitFragment,
            .cull = CullMode::Off,
            .depthWrite = false,
            .depthTest = false}},
          kOpaqueQueue}},
        {"Skybox/Gradient",
         {{{.vertex = kSkyboxVertex,
            .fragment = kSkyboxFragment,
            .cull = CullMode::Off,
            .depthWrite = false,
            .depthTest = false}},
          1000}},
        {"Overlay",
         {{{.vertex = kOverlayVertex,
            .fragment = kUnlitFragment,
            .blend = BlendMode::Alpha,
            .cull = CullMode::Off,
            .depthWrite = false,
            .depthTest = false}},
          4000}},
    };
}

// Each shape stores a position and a normal offset per vertex, in rows of 1024 texels. With 700
// vertices, vertex 10 of shape 1 is at (700 + 10) * 2 = 1420, so texel (396, 1), and its normal at
// (397, 1). u_count may not pass 16, the size of both arrays and the value of kMorphBatch.
const char* const kMorphVertex = R"(#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform sampler2D u_deltas;
uniform int u_vertexCount;
uniform int u_count;
uniform int u_shapes[16];
uniform float u_amounts[16];
out vec3 o_position;
out vec3 o_normal;
ivec2 texel(int index) {
    return ivec2(index % 1024, index / 1024);
}
void main() {
    vec3 position = a_position;
    vec3 normal = a_normal;
    for (int i = 0; i < u_count; ++i) {
        int at = (u_shapes[i] * u_vertexCount + gl_VertexID) * 2;
        position += u_amounts[i] * texelFetch(u_deltas, texel(at), 0).xyz;
        normal += u_amounts[i] * texelFetch(u_deltas, texel(at + 1), 0).xyz;
    }
    o_position = position;
    o_normal = normal;
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
)";

// An ES 3.00 program needs a fragment stage to link, even when only the vertex outputs are wanted.
const char* const kMorphFragment = R"(#version 300 es
precision mediump float;
out vec4 o_color;
void main() {
    o_color = vec4(0.0);
}
)";

const char* const kPresentVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
)";

// step() picks the curve per channel: 0.002 takes the straight part and gives 0.0258, 0.5 takes
// the power and gives about 0.735. Clamping comes first because pow() is undefined for negative
// bases. Alpha is not encoded.
const char* const kPresentFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_picture;
out vec4 o_color;
vec3 encode(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main() {
    vec4 linear = texture(u_picture, v_uv);
    o_color = vec4(encode(clamp(linear.rgb, 0.0, 1.0)), linear.a);
}
)";

} // namespace pelmora::engine::detail
