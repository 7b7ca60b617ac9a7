// The render device's state, shared by the renderer's own files.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/render/camera.h"
#include "platform/engine/render/gpu.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/render/renderers.h"

namespace pelmora::engine {

// A forward declaration is enough here, since drawImages only handles pointers to it.
class OverlayImage;

// What every draw of one camera shares.
struct DrawContext {
    Matrix4x4 worldToClip;
    Vector3 cameraPosition;
    Vector3 lightDirection{0, 0, 1};
    Vector3 lightColor;
    Vector3 ambientSky, ambientEquator, ambientGround;
    // The skybox's view.
    Vector3 cameraForward{0, 0, 1}, cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
    // The tangent of 45 degrees is 1, so the defaults describe a 90 degree field of view in a
    // square picture.
    float tanHalfFov = 1, aspect = 1;
};

// The GL members are move-only owners, so this struct can't be copied. They delete their objects
// through glDestroy, which skips the GL call when no device is current or the generation has
// changed, so the state should go while its device is still current.
struct RenderDevice::Impl {
    Options options;
    std::uint64_t generation = 0;
    // 1 means no multisampling: detail::renderbufferStorage takes its multisample path only above
    // 1.
    int samples = 1;
    // GpuSkin::lastFrame starts at -1, so a new skin differs from frame 0 as well.
    int frame = 0;

    int screenWidth = 0;
    int screenHeight = 0;
    struct WindowPlacement {
        int left = 0, bottom = 0, width = 0, height = 0, windowWidth = 0, windowHeight = 0;
    } windowPlacement;
    detail::GlFramebuffer screenFramebuffer;
    detail::GlRenderbuffer screenColor;
    detail::GlRenderbuffer screenDepth;
    // A shader can't sample a renderbuffer, so pixels drawn into one have to be copied to a
    // texture before a material can read them.
    detail::GlFramebuffer resolveFramebuffer;
    detail::GlTexture resolveTexture;

    detail::GlBuffer quadBuffer;
    detail::GlVertexArray quadArray;
    detail::GlTexture white;
    detail::GlTexture noBones;
    detail::GlProgram morphProgram;
    // -1 is GL's answer for a uniform the program lacks, and glUniform calls ignore that location.
    GLint morphDeltas = -1, morphVertexCount = -1, morphCount = -1, morphShapes = -1, morphAmounts = -1;
    detail::GlProgram presentProgram;
    std::shared_ptr<Material> copyMaterial;
    std::shared_ptr<Material> overlayMaterial;

    void ensureScreen(int width, int height);
    void uploadMesh(Mesh& mesh);
    void updateSkin(SkinnedMeshRenderer& renderer, Mesh& mesh);
    // The source and destination must be different buffers. GpuSkin holds two to swap between, so
    // one pass can read what the pass before it wrote.
    void runMorphPass(Mesh& mesh, detail::GpuSkin& skin, GLuint source, GLuint destination,
                      const std::vector<std::pair<int, float>>& batch);
    // Draws one pass of a material over a mesh's sub-mesh.
    void draw(Mesh& mesh, int subMesh, Material& material, int pass, const Matrix4x4& objectToWorld,
              const DrawContext& context, SkinnedMeshRenderer* skin);
    void applyMaterial(detail::GpuPass& pass, Material& material);
    void applyPassState(const ShaderPass& pass, const Material& material);
    void drawQuad(Material& material, int pass, const Matrix4x4& objectToWorld, const Matrix4x4& worldToClip);

    void renderCamera(Camera& camera);
    void drawScene(Camera& camera, GLuint framebuffer, int x, int y, int width, int height);
    void drawOverlay();
    // The canvases that the camera draws, over what it drew.
    void drawCanvases(Camera& camera, GLuint framebuffer, int x, int y, int width, int height);
    void drawImages(const std::vector<OverlayImage*>& images, int width, int height);
    void blit(Texture& source, RenderTexture* destination, Material& material, int pass);
    // Gives 0 while the framebuffer is unmade, and binding 0 selects the context's own framebuffer
    // instead.
    GLuint screenTarget() { return screenFramebuffer.get(); }
};

} // namespace pelmora::engine
