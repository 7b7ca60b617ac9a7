// OpenGL ES 3.0 for the renderer's own files: the calls that make GPU objects go through here so
// that they are counted, and every object has one owner that deletes it while its context lives.
#pragma once

#include <GLES3/gl3.h>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/engine/frame_profile.h"
#include "platform/engine/render/render_device.h"

namespace pelmora::engine::detail {

RenderStats& stats();

// Which context's objects are valid: each device has a generation of its own, and objects of an
// earlier one are made again rather than used.
std::uint64_t currentGeneration();

enum class GlKind { Buffer, Texture, Framebuffer, Renderbuffer, VertexArray, Program, Shader };

GLuint glCreate(GlKind kind);
void glDestroy(GlKind kind, GLuint name, std::uint64_t generation);

template <GlKind Kind>
class GlObject {
public:
    GlObject() = default;
    static GlObject make() {
        GlObject object;
        object.name_ = glCreate(Kind);
        object.generation_ = currentGeneration();
        return object;
    }
    GlObject(GlObject&& other) noexcept
        : name_(std::exchange(other.name_, 0)), generation_(std::exchange(other.generation_, 0)) {}
    GlObject& operator=(GlObject&& other) noexcept {
        if (this != &other) {
            reset();
            name_ = std::exchange(other.name_, 0);
            generation_ = std::exchange(other.generation_, 0);
        }
        return *this;
    }
    ~GlObject() { reset(); }
    void reset() {
        if (name_)
            glDestroy(Kind, name_, generation_);
        name_ = 0;
    }
    GLuint get() const { return name_; }
    bool valid() const { return name_ != 0 && generation_ == currentGeneration(); }

private:
    GLuint name_ = 0;
    std::uint64_t generation_ = 0;
};

using GlBuffer = GlObject<GlKind::Buffer>;
using GlTexture = GlObject<GlKind::Texture>;
using GlFramebuffer = GlObject<GlKind::Framebuffer>;
using GlRenderbuffer = GlObject<GlKind::Renderbuffer>;
using GlVertexArray = GlObject<GlKind::VertexArray>;
using GlProgram = GlObject<GlKind::Program>;

// Storage definitions, counted as allocations; sub-uploads counted as bytes.
void bufferData(GLenum target, std::size_t bytes, const void* data, GLenum usage);
void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                GLenum format, GLenum type, const void* data);
void renderbufferStorage(GLsizei samples, GLenum format, GLsizei width, GLsizei height);
void bufferSubData(GLenum target, std::size_t offset, std::size_t bytes, const void* data);
void texSubImage2D(GLenum target, GLsizei width, GLsizei height, GLenum format, GLenum type, const void* data,
                   std::size_t bytes);
// Rows from `firstRow` up, the texture's whole width.
void texSubImageRows(GLenum target, GLint firstRow, GLsizei width, GLsizei rows, GLenum format, GLenum type,
                     const void* data, std::size_t bytes);

// Throws RendererError naming `what` when the GL reports an error.
void checkGl(const char* what);

} // namespace pelmora::engine::detail
