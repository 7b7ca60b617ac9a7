/*
 * Copies a texture into a pack buffer on the GPU, maps that buffer and lends the mapping to the
 * callback. The buffer lives in State between calls, while Unbind undoes the bindings and the
 * mapping of one call.
 */
#include "platform/engine/render/pixel_readback.h"

#include "platform/engine/render/gpu.h"
#include "platform/engine/render/render_texture.h"

namespace pelmora::engine {
namespace {

// Puts the pack buffer and the read framebuffer back however the read ends.
struct Unbind {
    bool mapped = false;
    ~Unbind() {
        // Unmapping acts on the bound buffer, so it comes before the binding is cleared.
        if (mapped)
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
};

} // namespace

struct PixelReadback::State {
    detail::GlBuffer buffer;
    std::size_t capacity = 0;
};

PixelReadback::PixelReadback() : state_(std::make_unique<State>()) {}
PixelReadback::~PixelReadback() = default;

void PixelReadback::read(const RenderTexture& texture,
                         const std::function<void(std::span<const Color32>)>& use) {
    if (!RenderDevice::current())
        throw RendererError("reading pixels back needs a render device");
    State& s = *state_;
    const std::size_t pixels = static_cast<std::size_t>(texture.width()) * texture.height();
    const std::size_t bytes = pixels * sizeof(Color32);
    // A new buffer has no storage; capacity 0 makes the size check below allocate it.
    if (!s.buffer.valid()) {
        s.buffer = detail::GlBuffer::make();
        s.capacity = 0;
    }
    auto& drawn = const_cast<RenderTexture&>(texture);
    // Fetched before anything is bound: gpu() may create the texture, which leaves framebuffer 0
    // bound.
    const GLuint framebuffer = drawn.gpu().framebuffer.get();
    Unbind unbind;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, s.buffer.get());
    if (s.capacity != bytes) {
        detail::bufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        s.capacity = bytes;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const void* mapped = nullptr;
    {
        frame_profile::Scope timed("GL read back");
        // With a pack buffer bound, the null pointer means offset 0 in it.
        glReadPixels(0, 0, texture.width(), texture.height(), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    }
    if (!mapped) {
        detail::checkGl("reading pixels back");
        throw RendererError("the pixels read back cannot be mapped");
    }
    unbind.mapped = true;
    // The span dies with the mapping, when `unbind` is destroyed, even if `use` throws.
    use(std::span(static_cast<const Color32*>(mapped), pixels));
}

} // namespace pelmora::engine
