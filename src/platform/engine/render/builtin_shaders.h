// The engine's own shaders and the source put before every pass; internal to the renderer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/render/gl.h"
#include "platform/engine/render/shader.h"

namespace pelmora::engine::detail {

extern const char* const kVertexPrelude;
extern const char* const kFragmentPrelude;
extern const char* const kDefaultVertex;

std::vector<std::pair<std::string, ShaderSource>> builtinShaders();

GlProgram linkProgram(const std::string& vertex, const std::string& fragment, const std::string& label,
                      const std::vector<const char*>& feedback);

// Applies blend-shape offsets to positions and normals by transform feedback.
extern const char* const kMorphVertex;
extern const char* const kMorphFragment;
inline constexpr int kMorphBatch = 16;

// Draws a texture onto framebuffer 0, writing sRGB values by hand.
extern const char* const kPresentVertex;
extern const char* const kPresentFragment;

} // namespace pelmora::engine::detail
