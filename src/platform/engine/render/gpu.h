// The GPU side of textures, shaders, meshes and skins; internal to the renderer.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/engine/render/gl.h"

namespace pelmora::engine::detail {

struct GpuTexture {
    std::uint64_t generation = currentGeneration();
    GlTexture texture;
    // Render textures only.
    GlFramebuffer framebuffer;
    GlRenderbuffer depth;
};

struct UniformSlot {
    std::string name;
    GLint location = -1;
    GLenum type = 0;
    int unit = -1; // samplers
};

struct GpuPass {
    GlProgram program;
    std::vector<UniformSlot> properties; // uniforms that material properties may fill
    GLint objectToWorld = -1;
    GLint worldToClip = -1;
    GLint objectToClip = -1;
    GLint skinned = -1;
    GLint boneTexture = -1;
    GLint lightDirection = -1;
    GLint lightColor = -1;
    GLint cameraPosition = -1;
    GLint ambientSky = -1;
    GLint ambientEquator = -1;
    GLint ambientGround = -1;
    GLint cameraForward = -1;
    GLint tanHalfFov = -1;
    GLint aspect = -1;
    GLint cameraRight = -1;
    GLint cameraUp = -1;
};

struct GpuShader {
    std::uint64_t generation = currentGeneration();
    std::vector<GpuPass> passes;
};

struct GpuMesh {
    std::uint64_t generation = 0;
    std::uint64_t version = 0;
    GlBuffer vertices; // interleaved StaticVertex
    GlBuffer indices;
    GlVertexArray vertexArray;
    std::vector<std::pair<std::size_t, std::size_t>> subMeshes; // first index, count
    // Blend shapes: deltas of positions and normals, two texels per vertex and shape.
    GlTexture deltas;
    int vertexCount = 0;
};

struct GpuSkin {
    std::uint64_t generation = 0;
    std::uint64_t meshVersion = 0;
    std::array<GlBuffer, 2> morphed; // positions and normals, ping-pong
    std::array<GlVertexArray, 2> vertexArrays;
    int current = 0;
    bool morphValid = false;
    int passesSinceRebuild = 0;
    std::vector<float> applied;
    GlTexture bones;
    std::vector<float> boneData;
    std::vector<std::uint64_t> boneVersions;
    int lastFrame = -1;
};

// A vertex of a mesh as the GPU holds it.
struct StaticVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
    float joints[4];
    float weights[4];
};

inline constexpr int kDeltaTextureWidth = 1024;
inline constexpr int kMaxBones = 1024;

} // namespace pelmora::engine::detail
