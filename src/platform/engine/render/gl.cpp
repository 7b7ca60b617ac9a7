/*
 * Wraps the GL calls that make objects, define storage and upload data, and keeps one set of
 * counters for them. Creating an object or defining storage adds one allocation, while a
 * sub-upload adds its bytes. GlObject calls glCreate and glDestroy and supplies the generation
 * that decides whether a name may still be deleted. The upload and storage functions act on
 * whatever is bound to their target, so the caller binds first.
 */
#include "platform/engine/render/gl.h"

#include <fmt/format.h>

namespace pelmora::engine::detail {

// One set for the whole process, not one per device. The increments aren't synchronised, so
// callers have to share a thread.
RenderStats& stats() {
    static RenderStats counters;
    return counters;
}

GLuint glCreate(GlKind kind) {
    GLuint name = 0;
    switch (kind) {
    case GlKind::Buffer:
        glGenBuffers(1, &name);
        break;
    case GlKind::Texture:
        glGenTextures(1, &name);
        break;
    case GlKind::Framebuffer:
        glGenFramebuffers(1, &name);
        break;
    case GlKind::Renderbuffer:
        glGenRenderbuffers(1, &name);
        break;
    case GlKind::VertexArray:
        glGenVertexArrays(1, &name);
        break;
    case GlKind::Program:
        name = glCreateProgram();
        break;
    // glCreateShader needs a stage, which the kind doesn't carry, so the name stays 0 and the
    // check below throws.
    case GlKind::Shader:
        break;
    }
    // Counted before the check, so a failed attempt counts too.
    ++stats().gpuAllocations;
    if (!name)
        throw RendererError("the GPU could not make an object");
    return name;
}

// A new context may hand out the same small numbers again. If texture 5 belonged to generation 1,
// deleting 5 under generation 2 could destroy an unrelated live texture.
void glDestroy(GlKind kind, GLuint name, std::uint64_t generation) {
    // Objects of a context that has gone died with it.
    if (generation != currentGeneration() || !RenderDevice::current())
        return;
    switch (kind) {
    case GlKind::Buffer:
        glDeleteBuffers(1, &name);
        break;
    case GlKind::Texture:
        glDeleteTextures(1, &name);
        break;
    case GlKind::Framebuffer:
        glDeleteFramebuffers(1, &name);
        break;
    case GlKind::Renderbuffer:
        glDeleteRenderbuffers(1, &name);
        break;
    case GlKind::VertexArray:
        glDeleteVertexArrays(1, &name);
        break;
    case GlKind::Program:
        glDeleteProgram(name);
        break;
    case GlKind::Shader:
        break;
    }
}

// Replaces the buffer's whole storage; null data reserves it without filling it. Initial data
// isn't added to uploadedBytes.
void bufferData(GLenum target, std::size_t bytes, const void* data, GLenum usage) {
    ++stats().gpuAllocations;
    frame_profile::Scope timed("GL upload");
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
}

void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                GLenum format, GLenum type, const void* data) {
    ++stats().gpuAllocations;
    frame_profile::Scope timed("GL upload");
    glTexImage2D(target, level, internalFormat, width, height, 0, format, type, data);
}

void renderbufferStorage(GLsizei samples, GLenum format, GLsizei width, GLsizei height) {
    ++stats().gpuAllocations;
    // Sample counts of 0 and 1 both take the plain path.
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
}

void bufferSubData(GLenum target, std::size_t offset, std::size_t bytes, const void* data) {
    stats().uploadedBytes += bytes;
    frame_profile::Scope timed("GL upload");
    glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
}

// Writes level 0 from the corner (0, 0). `bytes` only feeds the counter, so the caller works it
// out: 4 by 4 texels of four bytes are 64.
void texSubImage2D(GLenum target, GLsizei width, GLsizei height, GLenum format, GLenum type, const void* data,
                   std::size_t bytes) {
    stats().uploadedBytes += bytes;
    frame_profile::Scope timed("GL upload");
    glTexSubImage2D(target, 0, 0, 0, width, height, format, type, data);
}

// `data` points at the first row sent, not at row 0 of the picture: firstRow 8 with 4 rows fills
// rows 8 to 11.
void texSubImageRows(GLenum target, GLint firstRow, GLsizei width, GLsizei rows, GLenum format, GLenum type,
                     const void* data, std::size_t bytes) {
    stats().uploadedBytes += bytes;
    frame_profile::Scope timed("GL upload");
    glTexSubImage2D(target, 0, 0, firstRow, width, rows, format, type, data);
}

void checkGl(const char* what) {
    // glGetError reports an error recorded since it was last asked, so the cause may be a call
    // earlier than the one `what` names.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        throw RendererError(fmt::format("OpenGL error 0x{:x} in {}", error, what));
}

} // namespace pelmora::engine::detail
