/*
 * Implements a renderer that ignores its options and draws nothing.
 */
#include "platform/engine/render/renderer.h"
namespace pelmora::engine {
struct Renderer::Impl {};
Renderer::Renderer(Options) {}
Renderer::~Renderer() = default;
void Renderer::render() {}
} // namespace pelmora::engine
