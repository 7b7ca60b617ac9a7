/*
 * Draws a scene with OpenGL ES 3: render() sends the cameras and then the overlay into an
 * offscreen picture that may be multisampled, resolves it into a texture, and can present that
 * texture in the window. Each camera collects its visible renderers, sorts them and draws them
 * pass by pass, through temporary textures if it has image effects. Meshes and skins are uploaded
 * when first drawn and refreshed when a version or the device generation no longer matches. One
 * device exists at a time, and its constructor needs a current context. GL bindings are shared
 * state throughout, so the order of binds and draws matters.
 */
#include "platform/engine/render/device.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/log.h"
#include "platform/engine/math/mathf.h"
#include "platform/engine/render/builtin_shaders.h"
#include "platform/engine/render/light.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/render/render_settings.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/screen.h"

namespace pelmora::engine {

namespace {

// The one live device, or null. The constructor sets it and refuses to run while it is set; the
// destructor and a failed constructor clear it.
RenderDevice* currentDevice = nullptr;
// Number the next device will take. It only grows, so GPU objects stamped under an earlier device
// never match a later one and get uploaded afresh.
std::uint64_t nextGeneration = 1;
// Generation of the live device. 0 means there is none, which cannot clash with a real one because
// numbering starts at 1.
std::uint64_t activeGeneration = 0;

// Intensity is applied after the conversion to linear, so an intensity of 2 doubles the light
// itself rather than its encoded value. Alpha is dropped.
Vector3 linearRgb(Color colour, float intensity = 1) {
    const Color linear = colour.linear();
    return {linear.r * intensity, linear.g * intensity, linear.b * intensity};
}

// The pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment into the bound
// vertex array, so both must be bound before this is called. The offset is in bytes and is passed
// as a pointer because the GL signature asks for one.
void setAttribute(GLuint index, GLint size, GLsizei stride, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

// Attribute numbers are fixed here for the shaders: 0 position, 1 normal, 2 uv, 3 colour, 4
// joints, 5 weights. Passing false leaves 0 and 1 as they are, so a morphed skin can take those
// two from its own buffer and share the rest with the mesh.
void bindStaticAttributes(GLuint buffer, bool withPositionAndNormal) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    constexpr GLsizei stride = sizeof(detail::StaticVertex);
    if (withPositionAndNormal) {
        setAttribute(0, 3, stride, offsetof(detail::StaticVertex, position));
        setAttribute(1, 3, stride, offsetof(detail::StaticVertex, normal));
    }
    setAttribute(2, 2, stride, offsetof(detail::StaticVertex, uv));
    setAttribute(3, 4, stride, offsetof(detail::StaticVertex, color));
    setAttribute(4, 4, stride, offsetof(detail::StaticVertex, joints));
    setAttribute(5, 4, stride, offsetof(detail::StaticVertex, weights));
}

// A location of -1 means that the linked program has no such active uniform, so the call is
// skipped. The values go up untransposed, so they must be stored column by column.
void uniformMatrix(GLint location, const Matrix4x4& matrix) {
    if (location >= 0)
        glUniformMatrix4fv(location, 1, GL_FALSE, matrix.values.data());
}

void uniformVector(GLint location, Vector3 value) {
    if (location >= 0)
        glUniform3f(location, value.x, value.y, value.z);
}

// The length test comes first because the subtraction would wrap around for a text shorter than
// the suffix. For "_MainTex_ST" and "_ST" the comparison starts at 11 - 3 = 8.
bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

namespace detail {
// Returns 0 while no device exists.
std::uint64_t currentGeneration() {
    return activeGeneration;
}
} // namespace detail

RenderDevice* RenderDevice::current() {
    return currentDevice;
}

// The two early checks throw before anything is registered, so a failed second construction leaves
// the existing device in place. From the registration on, the try block undoes the work if a step
// fails.
RenderDevice::RenderDevice(Options options) : impl_(std::make_unique<Impl>()) {
    if (currentDevice)
        throw RendererError("a render device exists already");
    // glGetString gives null when no context is current; the two cases get different messages.
    // Only the major version is compared, so 3.0, 3.1 and 3.2 all pass.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0)
        throw RendererError(version ? fmt::format("OpenGL ES 3.0 is needed, the context offers {}", version)
                                    : std::string("no OpenGL ES context is current"));
    Impl& impl = *impl_;
    impl.options = options;
    impl.generation = nextGeneration++;
    // Registered before the resources are made, so code called from the setup below already finds
    // this device and its generation.
    activeGeneration = impl.generation;
    currentDevice = this;
    try {
        GLint maxSamples = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Clamped to what the driver offers and to at least 1: a wish for 8 with a limit of 4
        // gives 4, and a wish for 0 gives 1. ensureScreen() may still lower it to 1 later.
        impl.samples = std::max(1, std::min(options.samples, static_cast<int>(maxSamples)));

        // A quad covering clip space, drawn as two triangles, with texture coordinates.
        const float quad[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1,  1, 0, 1, 1,
                              -1, -1, 0, 0, 0, 1, 1,  0, 1, 1, -1, 1, 0, 0, 1};
        impl.quadArray = detail::GlVertexArray::make();
        glBindVertexArray(impl.quadArray.get());
        impl.quadBuffer = detail::GlBuffer::make();
        glBindBuffer(GL_ARRAY_BUFFER, impl.quadBuffer.get());
        detail::bufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        // Five floats make a vertex of 20 bytes, with the position at byte 0 and the texture
        // coordinates at byte 12. The attribute numbers are those of the meshes, so the same
        // shader inputs work for the quad.
        setAttribute(0, 3, 5 * sizeof(float), 0);
        setAttribute(2, 2, 5 * sizeof(float), 3 * sizeof(float));
        // The quad has no colour array, so attribute 3 reads this constant. It belongs to the
        // context and not to the vertex array, which is why drawQuad() sets it again.
        glVertexAttrib4f(3, 1, 1, 1, 1);
        glBindVertexArray(0);

        // Stands in for textures a material has not set: sampling it gives 1 in all channels,
        // which leaves a product unchanged.
        const std::uint8_t whitePixel[] = {255, 255, 255, 255};
        impl.white = detail::GlTexture::make();
        glBindTexture(GL_TEXTURE_2D, impl.white.get());
        detail::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // One bone matrix as four RGBA texels, the same layout updateSkin() writes per bone. It is
        // bound for draws without bones, so that unit 0 holds a valid matrix texture there too.
        const float identityBone[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        impl.noBones = detail::GlTexture::make();
        glBindTexture(GL_TEXTURE_2D, impl.noBones.get());
        detail::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, 1, GL_RGBA, GL_FLOAT, identityBone);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        // The two names are the vertex outputs captured by transform feedback. Their order has to
        // agree with the 24-byte vertices that updateSkin() lays out: position first, then normal.
        impl.morphProgram = detail::linkProgram(detail::kMorphVertex, detail::kMorphFragment, "blend shapes",
                                                {"o_position", "o_normal"});
        const GLuint morph = impl.morphProgram.get();
        impl.morphDeltas = glGetUniformLocation(morph, "u_deltas");
        impl.morphVertexCount = glGetUniformLocation(morph, "u_vertexCount");
        impl.morphCount = glGetUniformLocation(morph, "u_count");
        impl.morphShapes = glGetUniformLocation(morph, "u_shapes");
        impl.morphAmounts = glGetUniformLocation(morph, "u_amounts");
        impl.presentProgram =
            detail::linkProgram(detail::kPresentVertex, detail::kPresentFragment, "the window's picture", {});

        impl.copyMaterial = Material::create("Hidden/Blit");
        impl.overlayMaterial = Material::create("Overlay");
        detail::checkGl("setting up the renderer");
    } catch (...) {
        // A destructor does not run for an object whose constructor threw, so the cleanup is
        // repeated here. The GPU objects go first, while the device still counts as current;
        // clearing the pointer afterwards lets another device be created.
        impl_.reset();
        currentDevice = nullptr;
        activeGeneration = 0;
        throw;
    }
}

RenderDevice::~RenderDevice() {
    // Released before the globals are cleared, so code that runs during the release still sees
    // this device and its generation. The GL context must still be current here, since the handles
    // delete GL objects.
    impl_.reset();
    currentDevice = nullptr;
    activeGeneration = 0;
}

RenderStats RenderDevice::stats() const {
    return detail::stats();
}

// The count in use, which can be lower than the one asked for in the options.
int RenderDevice::samples() const {
    return impl_->samples;
}

// Makes the offscreen picture and the texture it is resolved into, and makes them anew when the
// size changes. Sizes below 1 are raised to 1, so a minimised window of 0 by 0 still gives a
// complete framebuffer. It ends with framebuffer 0 bound, so callers must bind their target
// afterwards.
void RenderDevice::Impl::ensureScreen(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (screenFramebuffer.valid() && width == screenWidth && height == screenHeight)
        return;
    screenWidth = width;
    screenHeight = height;
    // Runs at most twice: if the multisampled framebuffer is incomplete, the second round builds
    // it with one sample, and a failure there is final. The lowered count is kept in samples, so
    // later resizes do not try the higher one again.
    for (;;) {
        screenFramebuffer = detail::GlFramebuffer::make();
        glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer.get());
        screenColor = detail::GlRenderbuffer::make();
        glBindRenderbuffer(GL_RENDERBUFFER, screenColor.get());
        detail::renderbufferStorage(samples, GL_SRGB8_ALPHA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor.get());
        screenDepth = detail::GlRenderbuffer::make();
        glBindRenderbuffer(GL_RENDERBUFFER, screenDepth.get());
        detail::renderbufferStorage(samples, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, screenDepth.get());
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            break;
        if (samples == 1)
            throw RendererError("the screen's picture cannot be drawn into");
        log::warning(fmt::format("{}× multisampling is not available; drawing without", samples));
        samples = 1;
    }
    resolveTexture = detail::GlTexture::make();
    glBindTexture(GL_TEXTURE_2D, resolveTexture.get());
    // The same colour format as the multisampled buffer, because a multisample resolve in OpenGL
    // ES 3.0 requires matching formats. It is a texture and not a renderbuffer so that the present
    // pass can sample it.
    detail::texImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    resolveFramebuffer = detail::GlFramebuffer::make();
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTexture.get(), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Copies the mesh into GPU buffers unless the copy there is from this device and of the mesh's
// present version. Changes to the mesh's arrays are therefore seen only once its version changes.
void RenderDevice::Impl::uploadMesh(Mesh& mesh) {
    detail::GpuMesh& gpu = mesh.gpu();
    if (gpu.generation == generation && gpu.version == mesh.version())
        return;
    const std::size_t count = mesh.vertices.size();
    std::vector<detail::StaticVertex> vertices(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto& v = vertices[i];
        const Vector3 p = mesh.vertices[i];
        // Normals, texture coordinates and colours may be shorter than the vertex list; the
        // missing ones become up, the default Vector2 and white. Colours are converted to linear
        // here, so shaders receive linear values.
        const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
        const Vector2 t = i < mesh.uv.size() ? mesh.uv[i] : Vector2();
        const Color c = i < mesh.colors.size() ? mesh.colors[i].linear() : Color::white();
        // The last two groups are joints and weights. A vertex without bone weights follows bone 0
        // with full weight, rather than collapsing under a weight sum of zero.
        v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}, {c.r, c.g, c.b, c.a}, {0, 0, 0, 0}, {1, 0, 0, 0}};
        if (i < mesh.boneWeights.size()) {
            const BoneWeight& weight = mesh.boneWeights[i];
            for (int k = 0; k < 4; ++k) {
                v.joints[k] = weight.bones[k];
                v.weights[k] = weight.weights[k];
            }
        }
    }
    std::vector<std::uint32_t> indices;
    gpu.subMeshes.clear();
    for (const auto& triangles : mesh.subMeshes) {
        // Each sub-mesh is kept as its first index and its index count within one shared buffer.
        // Sub-meshes of 6 and 12 indices become (0, 6) and (6, 12), and draw() starts the second
        // at byte 6 × 4 = 24.
        gpu.subMeshes.emplace_back(indices.size(), triangles.size());
        indices.insert(indices.end(), triangles.begin(), triangles.end());
    }
    gpu.vertexArray = detail::GlVertexArray::make();
    glBindVertexArray(gpu.vertexArray.get());
    gpu.vertices = detail::GlBuffer::make();
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.get());
    // At least one byte is requested, so a mesh without vertices still gets a buffer store; the
    // index buffer below does the same.
    detail::bufferData(GL_ARRAY_BUFFER,
                       std::max<std::size_t>(1, vertices.size() * sizeof(detail::StaticVertex)),
                       vertices.data(), GL_STATIC_DRAW);
    bindStaticAttributes(gpu.vertices.get(), true);
    gpu.indices = detail::GlBuffer::make();
    // The element buffer binding is part of the vertex array, so it has to be made while that
    // array is bound, and the array is unbound before other buffers are touched.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.get());
    detail::bufferData(GL_ELEMENT_ARRAY_BUFFER, std::max<std::size_t>(1, indices.size() * 4), indices.data(),
                       GL_STATIC_DRAW);
    glBindVertexArray(0);

    // Drops the texture of an earlier version, so a mesh that lost its blend shapes no longer
    // counts as morphable in updateSkin().
    gpu.deltas.reset();
    gpu.vertexCount = static_cast<int>(count);
    if (!mesh.blendShapes.empty() && count > 0) {
        // Two texels per vertex and shape, one for the position offset and one for the normal
        // offset. Three shapes of 1000 vertices need 6000 texels; the division below rounds up so
        // that a partly filled last row is counted.
        const std::size_t texels = mesh.blendShapes.size() * count * 2;
        const std::size_t rows = (texels + detail::kDeltaTextureWidth - 1) / detail::kDeltaTextureWidth;
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        // Thrown before the generation and version are stamped, so the mesh stays marked as out of
        // date and the next draw tries again.
        if (rows > static_cast<std::size_t>(maxSize))
            throw RendererError(
                fmt::format("mesh \"{}\" has more blend-shape offsets ({} shapes of {} vertices) "
                            "than the GPU can hold",
                            mesh.name, mesh.blendShapes.size(), count));
        std::vector<float> data(rows * detail::kDeltaTextureWidth * 4, 0.0f);
        std::size_t at = 0;
        // Shape by shape, then vertex by vertex: the offsets for vertex i of shape s start at
        // texel (s × count + i) × 2. With 100 vertices, vertex 5 of shape 1 starts at 210. Each
        // shape must have an offset for all vertices, while missing normal offsets count as zero.
        for (const auto& shape : mesh.blendShapes)
            for (std::size_t i = 0; i < count; ++i) {
                const Vector3 d = shape.deltaVertices[i];
                const Vector3 n = i < shape.deltaNormals.size() ? shape.deltaNormals[i] : Vector3::zero();
                data[at++] = d.x, data[at++] = d.y, data[at++] = d.z, data[at++] = 0;
                data[at++] = n.x, data[at++] = n.y, data[at++] = n.z, data[at++] = 0;
            }
        gpu.deltas = detail::GlTexture::make();
        glBindTexture(GL_TEXTURE_2D, gpu.deltas.get());
        detail::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, detail::kDeltaTextureWidth,
                           static_cast<GLsizei>(rows), GL_RGBA, GL_FLOAT, data.data());
        // Nearest filtering, because the texels are separate numbers that must not be blended with
        // their neighbours.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    gpu.generation = generation;
    gpu.version = mesh.version();
    detail::checkGl("uploading a mesh");
}

// Adds up to kMorphBatch shapes to the vertices of the source array and captures the result in the
// destination buffer. The source must not read its positions from that same buffer, and the batch
// must fit the fixed arrays below. An empty batch is allowed and adds no shapes.
void RenderDevice::Impl::runMorphPass(Mesh& mesh, detail::GpuSkin& skin, GLuint source, GLuint destination,
                                      const std::vector<std::pair<int, float>>& batch) {
    const detail::GpuMesh& gpu = mesh.gpu();
    GLint shapes[detail::kMorphBatch] = {};
    GLfloat amounts[detail::kMorphBatch] = {};
    for (std::size_t i = 0; i < batch.size(); ++i) {
        shapes[i] = batch[i].first;
        amounts[i] = batch[i].second;
    }
    glUseProgram(morphProgram.get());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gpu.deltas.get());
    glUniform1i(morphDeltas, 0);
    glUniform1i(morphVertexCount, gpu.vertexCount);
    glUniform1i(morphCount, static_cast<GLint>(batch.size()));
    glUniform1iv(morphShapes, detail::kMorphBatch, shapes);
    glUniform1fv(morphAmounts, detail::kMorphBatch, amounts);
    glBindVertexArray(source);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, destination);
    // Only the captured vertices matter, so rasterisation is switched off around the pass. It has
    // to be switched on again, or the draws that follow would produce no pixels.
    glEnable(GL_RASTERIZER_DISCARD);
    glBeginTransformFeedback(GL_POINTS);
    {
        frame_profile::Scope timed("GL draw");
        glDrawArrays(GL_POINTS, 0, gpu.vertexCount);
    }
    glEndTransformFeedback();
    glDisable(GL_RASTERIZER_DISCARD);
    // Detached again because the next pass or draw reads this buffer as vertex input, which must
    // not happen while it is still bound for feedback.
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    glBindVertexArray(0);
    ++detail::stats().blendShapePasses;
    detail::stats().blendShapesApplied += batch.size();
    (void)skin;
}

// Brings a skinned mesh up to date for this frame in two independent parts: blend shapes are added
// on the GPU into one of two vertex buffers, and bone matrices are written into a texture. A mesh
// may have either part, both or neither.
void RenderDevice::Impl::updateSkin(SkinnedMeshRenderer& renderer, Mesh& mesh) {
    uploadMesh(mesh);
    detail::GpuMesh& gpuMesh = mesh.gpu();
    detail::GpuSkin& skin = renderer.gpu();
    const bool morphs = gpuMesh.deltas.valid();
    const std::size_t boneCount = mesh.bindPoses.size();
    // The skin's vertex arrays point at the mesh's own buffers, and the sizes depend on its
    // vertices, shapes and bones. A new mesh version or a new device therefore makes the whole
    // skin state start over.
    if (skin.generation != generation || skin.meshVersion != mesh.version()) {
        skin = detail::GpuSkin{};
        skin.generation = generation;
        skin.meshVersion = mesh.version();
        if (morphs) {
            // Two buffers, because a morph pass cannot write the buffer it reads; updateSkin()
            // alternates between them. Each vertex takes 24 bytes, three floats of position and
            // three of normal, so normals begin at byte 12.
            for (int i = 0; i < 2; ++i) {
                skin.morphed[i] = detail::GlBuffer::make();
                glBindBuffer(GL_ARRAY_BUFFER, skin.morphed[i].get());
                detail::bufferData(GL_ARRAY_BUFFER, static_cast<std::size_t>(gpuMesh.vertexCount) * 24,
                                   nullptr, GL_STREAM_COPY);
                skin.vertexArrays[i] = detail::GlVertexArray::make();
                glBindVertexArray(skin.vertexArrays[i].get());
                glBindBuffer(GL_ARRAY_BUFFER, skin.morphed[i].get());
                setAttribute(0, 3, 24, 0);
                setAttribute(1, 3, 24, 12);
                // Passing false keeps attributes 0 and 1 on the morphed buffer set up just above;
                // uv, colours, joints and weights come from the mesh's static vertices.
                bindStaticAttributes(gpuMesh.vertices.get(), false);
                // Recorded in the vertex array bound above, so the morphed arrays draw with the
                // mesh's own indices.
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpuMesh.indices.get());
                glBindVertexArray(0);
            }
            skin.applied.assign(mesh.blendShapes.size(), 0.0f);
        }
        if (boneCount > 0) {
            skin.bones = detail::GlTexture::make();
            glBindTexture(GL_TEXTURE_2D, skin.bones.get());
            skin.boneData.assign(boneCount * 16, 0.0f);
            // Four RGBA texels hold one 4×4 matrix, so bone 3 starts at texel 12, which is float
            // 48 of boneData.
            detail::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, static_cast<GLsizei>(boneCount * 4), 1, GL_RGBA,
                               GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
    }
    // Several cameras, sub-meshes and passes can draw the same renderer in one frame; only the
    // first does the work. Weights or bones changed after that first draw show up in the next
    // frame.
    if (skin.lastFrame == frame)
        return;
    skin.lastFrame = frame;

    if (morphs) {
        const auto& weights = renderer.blendShapeWeights();
        std::vector<std::pair<int, float>> changes;
        // Incremental passes add rounding each time; start again from the rest shape now and then.
        const bool rebuild = !skin.morphValid || skin.passesSinceRebuild >= 64;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            // A rebuild starts from the rest shape and needs the full weights, leaving out zeros.
            // Otherwise only differences are sent: going from 30 to 50 gives (50 - 30) / 100 =
            // 0.2, added to what the buffer already holds.
            if (rebuild) {
                if (weights[i] != 0)
                    changes.emplace_back(static_cast<int>(i), weights[i] / 100.0f);
            } else if (weights[i] != skin.applied[i]) {
                changes.emplace_back(static_cast<int>(i), (weights[i] - skin.applied[i]) / 100.0f);
            }
        }
        if (rebuild || !changes.empty()) {
            // A rebuild reads the mesh's static vertices, an incremental update the morphed buffer
            // written last.
            GLuint source = rebuild ? gpuMesh.vertexArray.get() : skin.vertexArrays[skin.current].get();
            std::size_t done = 0;
            // Runs at least once, even with no changes: a rebuild with all weights at zero still
            // needs a pass to copy the rest shape into the morphed buffer, which draw() will read
            // from then on.
            do {
                const std::size_t take = std::min<std::size_t>(detail::kMorphBatch, changes.size() - done);
                std::vector<std::pair<int, float>> batch(
                    changes.begin() + static_cast<std::ptrdiff_t>(done),
                    changes.begin() + static_cast<std::ptrdiff_t>(done + take));
                const int target = 1 - skin.current;
                runMorphPass(mesh, skin, source, skin.morphed[target].get(), batch);
                // The buffer just written becomes the current one and the source of the next
                // batch, so batches add up and draw() finds the final result under current.
                skin.current = target;
                source = skin.vertexArrays[skin.current].get();
                done += take;
            } while (done < changes.size());
            // Counts updates and not single batches: one frame that needs three batches adds 1.
            skin.passesSinceRebuild = rebuild ? 0 : skin.passesSinceRebuild + 1;
            skin.morphValid = true;
            // Remembered in the same percent units as the renderer's weights, as the base for the
            // next differences.
            skin.applied.assign(weights.begin(), weights.end());
        }
    }

    if (boneCount > 0) {
        const auto& bones = renderer.bones;
        std::vector<std::uint64_t> versions(boneCount + 1, 0);
        // One entry more than there are bones: the last is the renderer's own transform, whose
        // matrix stands in for missing bones. Without it, moving the renderer alone would leave
        // those bones where they were.
        versions[boneCount] = renderer.transform().version();
        for (std::size_t i = 0; i < boneCount; ++i)
            versions[i] = i < bones.size() && bones[i] ? bones[i]->version() : 0;
        if (versions != skin.boneVersions) {
            const Matrix4x4& rest = renderer.transform().localToWorldMatrix();
            for (std::size_t i = 0; i < boneCount; ++i) {
                // Takes a vertex from the mesh's space through the bone's bind pose straight to
                // world space. A missing bone uses the renderer's own matrix, so its vertices move
                // like those of an unskinned mesh.
                const Matrix4x4 matrix =
                    i < bones.size() && bones[i] ? bones[i]->localToWorldMatrix() * mesh.bindPoses[i] : rest;
                std::memcpy(&skin.boneData[i * 16], matrix.values.data(), sizeof(float) * 16);
            }
            glBindTexture(GL_TEXTURE_2D, skin.bones.get());
            detail::texSubImage2D(GL_TEXTURE_2D, static_cast<GLsizei>(boneCount * 4), 1, GL_RGBA, GL_FLOAT,
                                  skin.boneData.data(), skin.boneData.size() * sizeof(float));
            skin.boneVersions = std::move(versions);
        }
    }
    detail::checkGl("updating a skinned mesh");
}

// Sets blending, depth and culling in full for each pass, so nothing is inherited from the
// previous draw. The material can override the pass: a transparent surface forces alpha blending
// without depth writes, and doubleSided turns culling off.
void RenderDevice::Impl::applyPassState(const ShaderPass& pass, const Material& material) {
    BlendMode blend = pass.blend;
    bool depthWrite = pass.depthWrite;
    if (material.surface() == SurfaceMode::Transparent) {
        blend = BlendMode::Alpha;
        depthWrite = false;
    }
    switch (blend) {
    case BlendMode::Off:
        glDisable(GL_BLEND);
        break;
    case BlendMode::Alpha:
        glEnable(GL_BLEND);
        // Alpha has its own factors so that the target's coverage stays right. Alpha 0.5 over an
        // opaque 1 gives 0.5 + 1 × 0.5 = 1; using the source alpha for both would give 0.25 + 0.5
        // = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Premultiplied:
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    }
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    if (pass.depthTest) {
        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so a later pass of a material can draw over the same surface that an
        // earlier pass wrote.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    const CullMode cull = material.doubleSided ? CullMode::Off : pass.cull;
    if (cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
}

// Fills the uniforms the program declares from the material's properties by name. Missing values,
// and textures, numbers or matrices of the wrong kind, get a fallback instead of being skipped,
// because uniforms keep their values in the program and would otherwise show what the previous
// material set. The program must be in use already.
void RenderDevice::Impl::applyMaterial(detail::GpuPass& pass, Material& material) {
    const auto& properties = material.properties();
    for (const auto& slot : pass.properties) {
        const auto found = properties.find(slot.name);
        const Material::Value* value = found == properties.end() ? nullptr : &found->second;
        switch (slot.type) {
        case GL_SAMPLER_2D: {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot.unit));
            const auto* texture = value ? std::get_if<std::shared_ptr<Texture>>(value) : nullptr;
            if (texture && *texture)
                glBindTexture(GL_TEXTURE_2D, (*texture)->gpu().texture.get());
            else
                glBindTexture(GL_TEXTURE_2D, white.get());
            break;
        }
        case GL_FLOAT:
        case GL_INT:
        case GL_BOOL: {
            const float* number = value ? std::get_if<float>(value) : nullptr;
            // Integer and boolean uniforms are stored as floats in the material and cut off
            // towards zero: 2.7 becomes 2, and 0.5 becomes 0, which a boolean reads as false.
            const float amount = number ? *number : 0.0f;
            if (slot.type == GL_FLOAT)
                glUniform1f(slot.location, amount);
            else
                glUniform1i(slot.location, static_cast<GLint>(amount));
            break;
        }
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4: {
            Vector4 v;
            if (!value) {
                // With no value set, _Color is white and a name such as _MainTex_ST gets {1, 1, 0,
                // 0}.
                if (slot.name == "_Color")
                    v = {1, 1, 1, 1};
                else if (endsWith(slot.name, "_ST"))
                    v = {1, 1, 0, 0};
            } else if (const auto* vector = std::get_if<Vector4>(value)) {
                v = *vector;
            } else if (const auto* colour = std::get_if<Material::ColorValue>(value)) {
                // Colours are converted to linear, while a plain Vector4 goes through unchanged.
                // The same numbers can therefore look different depending on which kind of value
                // was set.
                const Color linear = colour->color.linear();
                v = {linear.r, linear.g, linear.b, linear.a};
            } else if (const auto* number = std::get_if<float>(value)) {
                v = {*number, *number, *number, *number};
            }
            if (slot.type == GL_FLOAT_VEC4)
                glUniform4f(slot.location, v.x, v.y, v.z, v.w);
            else if (slot.type == GL_FLOAT_VEC3)
                glUniform3f(slot.location, v.x, v.y, v.z);
            else
                glUniform2f(slot.location, v.x, v.y);
            break;
        }
        case GL_FLOAT_MAT4: {
            const auto* matrix = value ? std::get_if<Matrix4x4>(value) : nullptr;
            uniformMatrix(slot.location, matrix ? *matrix : Matrix4x4::identity());
            break;
        }
        default:
            break;
        }
    }
}

// Draws one sub-mesh with one pass. An index outside the sub-meshes or an empty sub-mesh draws
// nothing, but passIndex is used unchecked and must be within the shader's passes.
void RenderDevice::Impl::draw(Mesh& mesh, int subMesh, Material& material, int passIndex,
                              const Matrix4x4& objectToWorld, const DrawContext& context,
                              SkinnedMeshRenderer* skin) {
    // Comes first because uploads and morph passes change the program, vertex array and texture
    // bindings that the rest of this method sets.
    if (skin)
        updateSkin(*skin, mesh);
    else
        uploadMesh(mesh);
    const detail::GpuMesh& gpuMesh = mesh.gpu();
    if (subMesh < 0 || subMesh >= static_cast<int>(gpuMesh.subMeshes.size()))
        return;
    const auto [first, count] = gpuMesh.subMeshes[static_cast<std::size_t>(subMesh)];
    if (count == 0)
        return;
    Shader& shader = *material.shader();
    detail::GpuShader& gpuShader = shader.gpu();
    detail::GpuPass& pass = gpuShader.passes[static_cast<std::size_t>(passIndex)];
    applyPassState(shader.source().passes[static_cast<std::size_t>(passIndex)], material);
    glUseProgram(pass.program.get());
    applyMaterial(pass, material);

    const bool skinned = skin && skin->gpu().bones.valid();
    // Bone matrices already lead to world space, so the object's own matrix must not be applied on
    // top. A renderer with blend shapes but no bones still uses objectToWorld.
    const Matrix4x4 model = skinned ? Matrix4x4::identity() : objectToWorld;
    uniformMatrix(pass.objectToWorld, model);
    uniformMatrix(pass.worldToClip, context.worldToClip);
    uniformMatrix(pass.objectToClip, context.worldToClip * model);
    if (pass.skinned >= 0)
        glUniform1i(pass.skinned, skinned ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    // Bound after applyMaterial(), so unit 0 ends up with the bone matrices whatever was bound
    // there before. Without bones it gets the single identity matrix.
    glBindTexture(GL_TEXTURE_2D, skinned ? skin->gpu().bones.get() : noBones.get());
    uniformVector(pass.lightDirection, context.lightDirection);
    uniformVector(pass.lightColor, context.lightColor);
    uniformVector(pass.cameraPosition, context.cameraPosition);
    uniformVector(pass.ambientSky, context.ambientSky);
    uniformVector(pass.ambientEquator, context.ambientEquator);
    uniformVector(pass.ambientGround, context.ambientGround);

    const bool morphed = skin && skin->gpu().morphValid;
    glBindVertexArray(morphed ? skin->gpu().vertexArrays[skin->gpu().current].get()
                              : gpuMesh.vertexArray.get());
    if (mesh.colors.empty())
        glVertexAttrib4f(3, 1, 1, 1, 1);
    {
        frame_profile::Scope timed("GL draw");
        // Indices are 32 bits wide as uploaded, so the first index is turned into a byte offset by
        // multiplying with 4.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    }
    glBindVertexArray(0);
    ++detail::stats().drawCalls;
}

// Draws the shared quad with one pass of a material. With identity matrices its corners are
// clip-space corners, so it fills the viewport. The caller binds the framebuffer and sets the
// viewport.
void RenderDevice::Impl::drawQuad(Material& material, int passIndex, const Matrix4x4& objectToWorld,
                                  const Matrix4x4& worldToClip) {
    Shader& shader = *material.shader();
    detail::GpuPass& pass = shader.gpu().passes[static_cast<std::size_t>(passIndex)];
    applyPassState(shader.source().passes[static_cast<std::size_t>(passIndex)], material);
    // Overrides the pass's culling: the quad runs counter-clockwise, while render() makes
    // clockwise the front, so back-face culling would remove it.
    glDisable(GL_CULL_FACE);
    glUseProgram(pass.program.get());
    applyMaterial(pass, material);
    uniformMatrix(pass.objectToWorld, objectToWorld);
    uniformMatrix(pass.worldToClip, worldToClip);
    uniformMatrix(pass.objectToClip, worldToClip * objectToWorld);
    if (pass.skinned >= 0)
        glUniform1i(pass.skinned, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, noBones.get());
    glBindVertexArray(quadArray.get());
    glVertexAttrib4f(3, 1, 1, 1, 1);
    {
        frame_profile::Scope timed("GL draw");
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }
    glBindVertexArray(0);
    ++detail::stats().drawCalls;
}

// Draws what one camera sees into a rectangle of the framebuffer: clear, sky, then the sorted
// renderers. Canvases and image effects are left to renderCamera().
void RenderDevice::Impl::drawScene(Camera& camera, GLuint framebuffer, int x, int y, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(x, y, width, height);
    // glClear ignores the viewport, so the scissor keeps this camera's clear inside its own
    // rectangle and off the other cameras' pictures.
    glScissor(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    // The depth mask also governs clearing. A transparent draw before this may have switched it
    // off, and the depth buffer would then keep its old contents.
    glDepthMask(GL_TRUE);
    const Color background = camera.backgroundColor.linear();
    frame_profile::Scope clearing("GL draw");
    switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
    // Skybox clears to the background colour as well, so that colour shows if no skybox material
    // is set.
    case CameraClearFlags::SolidColor:
        glClearColor(background.r, background.g, background.b, background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }
    clearing.end();

    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const Matrix4x4 view = camera.worldToCameraMatrix();
    const Matrix4x4 projection =
        camera.orthographic
            ? Matrix4x4::ortho(-camera.orthographicSize * aspect, camera.orthographicSize * aspect,
                               -camera.orthographicSize, camera.orthographicSize, camera.nearClipPlane,
                               camera.farClipPlane)
            : Matrix4x4::perspective(camera.fieldOfView, aspect, camera.nearClipPlane, camera.farClipPlane);
    DrawContext context;
    context.worldToClip = projection * view;
    const Transform& eye = camera.transform();
    context.cameraPosition = eye.position();
    context.cameraForward = eye.forward();
    context.cameraRight = eye.right();
    context.cameraUp = eye.up();
    // Lets the sky shader build view rays from the camera's axes; a field of view of 90 degrees
    // gives tan 45° = 1.
    context.tanHalfFov = std::tan(camera.fieldOfView * 0.5f * mathf::kDegreesToRadians);
    context.aspect = aspect;
    // The first enabled light found supplies the only direction and colour; others have no effect.
    // With none, the context keeps its initial values.
    for (const auto& light : findObjectsOfType<Light>())
        if (light->enabled()) {
            context.lightDirection = light->transform().forward().normalized();
            context.lightColor = linearRgb(light->color, light->intensity);
            break;
        }
    switch (RenderSettings::ambientMode) {
    case AmbientMode::Flat:
        context.ambientSky = context.ambientEquator = context.ambientGround =
            linearRgb(RenderSettings::ambientLight, RenderSettings::ambientIntensity);
        break;
    case AmbientMode::Trilight:
        // Taken at their own strength: ambientIntensity scales the flat and skybox modes but not
        // this one.
        context.ambientSky = linearRgb(RenderSettings::ambientSkyColor);
        context.ambientEquator = linearRgb(RenderSettings::ambientEquatorColor);
        context.ambientGround = linearRgb(RenderSettings::ambientGroundColor);
        break;
    case AmbientMode::Skybox: {
        const auto& sky = RenderSettings::skybox;
        const float intensity = RenderSettings::ambientIntensity;
        context.ambientSky = sky ? linearRgb(sky->getColor("_SkyColor"), intensity) : Vector3();
        context.ambientEquator = sky ? linearRgb(sky->getColor("_EquatorColor"), intensity) : Vector3();
        context.ambientGround = sky ? linearRgb(sky->getColor("_GroundColor"), intensity) : Vector3();
        break;
    }
    }

    if (camera.clearFlags == CameraClearFlags::Skybox && RenderSettings::skybox) {
        Material& sky = *RenderSettings::skybox;
        // Only the first pass of the sky material is used. The quad is drawn without matrices of
        // its own; the camera axes, the field of view and the aspect are what tie the picture to
        // the view.
        detail::GpuPass& pass = sky.shader()->gpu().passes.front();
        applyPassState(sky.shader()->source().passes.front(), sky);
        glUseProgram(pass.program.get());
        applyMaterial(pass, sky);
        uniformVector(pass.cameraForward, context.cameraForward);
        uniformVector(pass.cameraRight, context.cameraRight);
        uniformVector(pass.cameraUp, context.cameraUp);
        if (pass.tanHalfFov >= 0)
            glUniform1f(pass.tanHalfFov, context.tanHalfFov);
        if (pass.aspect >= 0)
            glUniform1f(pass.aspect, context.aspect);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, noBones.get());
        glBindVertexArray(quadArray.get());
        {
            frame_profile::Scope timed("GL draw");
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        glBindVertexArray(0);
        ++detail::stats().drawCalls;
    }

    // One material of one renderer, waiting to be drawn. The pointers do not own what they point
    // to, so the renderers, meshes and materials must outlive the list.
    struct Item {
        Renderer* renderer;
        Mesh* mesh;
        Material* material;
        int subMesh;
        int queue;
        float distance;
        std::size_t order;
    };
    std::vector<Item> items;
    std::size_t order = 0;
    for (const auto& renderer : findObjectsOfType<Renderer>()) {
        // The layer selects a bit of the mask, so layer 3 needs bit 8. Masking with 31 keeps the
        // shift within the 32 bits.
        if (!renderer->enabled() || !(camera.cullingMask & (1u << (renderer->gameObject().layer() & 31))))
            continue;
        Mesh* mesh = nullptr;
        if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer.get()))
            mesh = skinned->sharedMesh().get();
        else if (auto filter = renderer->getComponent<MeshFilter>())
            mesh = filter->mesh.get();
        if (!mesh || mesh->subMeshes.empty())
            continue;
        // The squared distance sorts in the same order as the distance and saves the square root.
        // It is measured to the object's origin, not to its nearest surface.
        const float distance = (renderer->transform().position() - context.cameraPosition).sqrMagnitude();
        const auto& materials = renderer->materials();
        for (std::size_t i = 0; i < materials.size(); ++i) {
            if (!materials[i])
                continue;
            // Extra materials draw the last sub-mesh again: three materials on two sub-meshes use
            // 0, 1 and 1. Sub-meshes without a material of their own are not drawn.
            const int subMesh = std::min(static_cast<int>(i), mesh->subMeshCount() - 1);
            items.push_back({renderer.get(), mesh, materials[i].get(), subMesh, materials[i]->renderQueue(),
                             distance, order++});
        }
    }
    // Lower queues draw first. From kTransparentQueue on, items go from far to near because
    // blending depends on what is already behind; below it they keep the order in which they were
    // collected. The stable sort keeps materials of one renderer, which share a distance, in their
    // order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue)
            return a.queue < b.queue;
        if (a.queue >= kTransparentQueue)
            return a.distance > b.distance;
        return a.order < b.order;
    });
    for (const Item& item : items) {
        auto* skin = dynamic_cast<SkinnedMeshRenderer*>(item.renderer);
        const Matrix4x4& model = item.renderer->transform().localToWorldMatrix();
        for (int pass = 0; pass < item.material->passCount(); ++pass) {
            try {
                draw(*item.mesh, item.subMesh, *item.material, pass, model, context, skin);
            } catch (const RendererError& error) {
                log::error(fmt::format("Drawing \"{}\" failed: {}", item.renderer->gameObject().name(),
                                       error.what()));
                // Gives up the remaining passes of this item only; the next items are still drawn.
                // The error is logged again whenever the item fails again.
                break;
            }
        }
    }
    glDisable(GL_SCISSOR_TEST);
}

// Without effects the camera draws straight into its target. With effects it draws into a
// temporary texture, runs them in component order, copies the result into the camera's rectangle
// and then adds the canvases, so the effects do not alter them.
void RenderDevice::Impl::renderCamera(Camera& camera) {
    RenderTexture* target = camera.targetTexture.get();
    const Rect area = camera.pixelRect();
    const int x = static_cast<int>(std::lround(area.x));
    const int y = static_cast<int>(std::lround(area.y));
    const int width = static_cast<int>(std::lround(area.width));
    const int height = static_cast<int>(std::lround(area.height));
    // Rounding can leave a tiny rectangle with no pixels; such a camera is skipped.
    if (width <= 0 || height <= 0)
        return;
    const GLuint framebuffer = target ? target->gpu().framebuffer.get() : screenTarget();

    std::vector<ImageEffect*> effects;
    for (const auto& component : camera.gameObject().components())
        if (auto* effect = dynamic_cast<ImageEffect*>(component.get());
            effect && component->isActiveAndEnabled())
            effects.push_back(effect);
    if (effects.empty()) {
        drawScene(camera, framebuffer, x, y, width, height);
        drawCanvases(camera, framebuffer, x, y, width, height);
        return;
    }
    // Only the scene needs a depth buffer, hence 24 bits here and 0 for the effects' targets. The
    // texture has the size of the camera's rectangle, so the scene starts at 0, 0 in it.
    auto source = RenderTexture::getTemporary(width, height, 24);
    drawScene(camera, source->gpu().framebuffer.get(), 0, 0, width, height);
    for (ImageEffect* effect : effects) {
        auto destination = RenderTexture::getTemporary(width, height, 0);
        try {
            effect->onRenderImage(*source, *destination);
        } catch (const std::exception& error) {
            log::error(fmt::format("An image effect of \"{}\" failed: {}", camera.gameObject().name(),
                                   error.what()));
            // A failed effect is left out: its half-made output goes back to the pool, and source
            // stays as it was for the next effect or the final copy.
            RenderTexture::releaseTemporary(destination);
            continue;
        }
        // The output becomes the next input. The old input goes back to the pool before the next
        // target is requested, so a chain of effects holds two textures at a time and not one for
        // each effect.
        RenderTexture::releaseTemporary(source);
        source = destination;
    }
    // Bound again because drawScene() and the effects have changed the target and the viewport.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(x, y, width, height);
    copyMaterial->setMainTexture(source);
    drawQuad(*copyMaterial, 0, Matrix4x4::identity(), Matrix4x4::identity());
    // Cleared before the texture returns to the pool, so the shared copy material does not hold on
    // to it.
    copyMaterial->setMainTexture(nullptr);
    RenderTexture::releaseTemporary(source);
    drawCanvases(camera, framebuffer, x, y, width, height);
}

// Draws the source over a whole destination with the material; a null destination means the
// screen. It replaces the material's _MainTex and leaves it null at the end.
void RenderDevice::Impl::blit(Texture& source, RenderTexture* destination, Material& material, int pass) {
    GLuint framebuffer = screenTarget();
    int width = screenWidth, height = screenHeight;
    if (destination) {
        framebuffer = destination->gpu().framebuffer.get();
        width = destination->width();
        height = destination->height();
    }
    // The result is not needed here; the call comes before the framebuffer and viewport are set so
    // that GL state it may change is set afterwards.
    source.gpu();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    // The source as a borrowed handle, so that the material does not keep it alive.
    material.setTexture("_MainTex", std::shared_ptr<Texture>(std::shared_ptr<Texture>(), &source));
    // A negative pass means all of them: with three passes, -1 runs 0 to 2, while 3 throws. A
    // material without passes throws for -1 too, since first is then 0.
    const int first = pass < 0 ? 0 : pass;
    const int last = pass < 0 ? material.passCount() - 1 : pass;
    if (first >= material.passCount() || last >= material.passCount())
        throw std::out_of_range(fmt::format("pass {} of a material with {}", pass, material.passCount()));
    for (int i = first; i <= last; ++i)
        drawQuad(material, i, Matrix4x4::identity(), Matrix4x4::identity());
    material.setTexture("_MainTex", nullptr);
}

// Produces one frame. The order matters: size the screen, clear it, draw the cameras, then the
// overlay on top, resolve, and only then present, since presenting samples the resolved texture.
void RenderDevice::render() {
    Impl& impl = *impl_;
    // Advanced before any drawing, because updateSkin() compares it with the frame in which a skin
    // was last updated.
    ++impl.frame;
    ++detail::stats().frames;
    impl.ensureScreen(Screen::width(), Screen::height());
    glBindFramebuffer(GL_FRAMEBUFFER, impl.screenFramebuffer.get());
    glViewport(0, 0, impl.screenWidth, impl.screenHeight);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    {
        frame_profile::Scope timed("GL draw");
        // Clears the whole screen to black once, so parts that no camera covers do not show the
        // previous frame.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Clockwise triangles are the front faces here, the opposite of the GL default. The cull modes
    // in applyPassState() depend on it.
    glFrontFace(GL_CW);
    for (const auto& camera : Camera::allCameras())
        if (camera)
            impl.renderCamera(*camera);
    impl.drawOverlay();

    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl.screenFramebuffer.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl.resolveFramebuffer.get());
    {
        frame_profile::Scope timed("GL resolve");
        // Averages the samples into the texture. Both rectangles are the same, as a multisample
        // resolve requires. It runs even when nothing is presented, because readScreen() reads the
        // resolved picture.
        glBlitFramebuffer(0, 0, impl.screenWidth, impl.screenHeight, 0, 0, impl.screenWidth,
                          impl.screenHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, impl.options.windowFramebuffer);
    if (impl.options.presentToWindow) {
        const auto& place = impl.windowPlacement;
        // Clears the bars around a picture smaller than the window. A 1200 by 900 picture at left
        // 200 in a 1600 by 900 window leaves 200 black pixels on each side.
        if (place.width > 0 && (place.width != place.windowWidth || place.height != place.windowHeight)) {
            glViewport(0, 0, place.windowWidth, place.windowHeight);
            glClearColor(0, 0, 0, 1);
            frame_profile::Scope timed("GL draw");
            glClear(GL_COLOR_BUFFER_BIT);
        }
        if (place.width > 0) {
            glViewport(place.left, place.bottom, place.width, place.height);
        } else {
            // Until placeInWindow() has given a width above 0, the picture goes to the lower left
            // corner at its own size.
            glViewport(0, 0, impl.screenWidth, impl.screenHeight);
        }
        // Set by hand, since no ShaderPass describes this draw and the last material's state would
        // otherwise apply: blending could mix the picture with the window, and culling could drop
        // the quad.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glUseProgram(impl.presentProgram.get());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, impl.resolveTexture.get());
        glBindVertexArray(impl.quadArray.get());
        {
            frame_profile::Scope timed("GL draw");
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        glBindVertexArray(0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Once a frame, after the cameras have returned their temporary textures.
    RenderTexture::trimPool();
    detail::checkGl("drawing the frame");
}

// Only stores the rectangle, which the next render() uses. Positions count from the window's lower
// left corner, as glViewport does.
void RenderDevice::placeInWindow(int left, int bottom, int width, int height, int windowWidth,
                                 int windowHeight) {
    impl_->windowPlacement = {left, bottom, width, height, windowWidth, windowHeight};
}

// Returns the picture of the last render() at screen size, before it is scaled into the window.
// Rows run from bottom to top, as GL delivers them. The call waits for the GPU to finish drawing.
Picture RenderDevice::readScreen() const {
    const Impl& impl = *impl_;
    Picture picture{impl.screenWidth, impl.screenHeight,
                    std::vector<Color32>(static_cast<std::size_t>(impl.screenWidth) * impl.screenHeight)};
    if (picture.pixels.empty())
        return picture;
    // Read from the resolved copy, because glReadPixels cannot read a multisampled framebuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl.resolveFramebuffer.get());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    {
        frame_profile::Scope timed("GL read back");
        // Writes four bytes per pixel straight into the vector, so Color32 must be exactly red,
        // green, blue and alpha bytes without padding.
        glReadPixels(0, 0, impl.screenWidth, impl.screenHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.pixels.data());
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return picture;
}

} // namespace pelmora::engine
