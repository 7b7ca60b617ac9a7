// Render textures: pictures that cameras and blits draw into, with an optional depth buffer.
//
// getTemporary() lends one from a pool, keyed by size, depth and format; releaseTemporary() gives
// it back. A pooled texture that no one has borrowed for a few frames is freed, so that a warm
// frame borrows and returns without making GPU objects. Main thread only.
#pragma once

#include <memory>

#include "platform/engine/render/render_device.h"
#include "platform/engine/render/texture.h"

namespace pelmora::engine {

enum class RenderTextureFormat {
    Default, // four 8-bit channels holding sRGB colour
    Linear,  // four 8-bit channels holding values as written
};

class RenderTexture final : public Texture {
public:
    // depthBits 0 for none, 16 or 24. Throws std::invalid_argument for sizes outside 1 … 8192.
    RenderTexture(int width, int height, int depthBits = 24,
                  RenderTextureFormat format = RenderTextureFormat::Default);
    static std::shared_ptr<RenderTexture> create(int width, int height, int depthBits = 24,
                                                 RenderTextureFormat format = RenderTextureFormat::Default) {
        return std::make_shared<RenderTexture>(width, height, depthBits, format);
    }
    ~RenderTexture() override;

    int depth() const { return depthBits_; }
    RenderTextureFormat format() const { return format_; }

    // Makes the GPU objects now (they are otherwise made on first use), and frees them.
    void createNow();
    void release();

    // The texture's pixels as they are now; needs a device.
    Picture readPixels() const;
    Picture readPixels(RectInt area) const;

    static std::shared_ptr<RenderTexture> getTemporary(
        int width, int height, int depthBits = 0, RenderTextureFormat format = RenderTextureFormat::Default);
    static void releaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    // Frees pooled textures unused for this many frames; called by the device once per frame.
    static void trimPool(int unusedFrames = 8);
    static std::size_t pooledCount();

    // The texture that readPixels of a Texture2D reads from; none (the screen) by default.
    static std::shared_ptr<RenderTexture> active();
    static void setActive(std::shared_ptr<RenderTexture> texture);

private:
    void createGpu(detail::GpuTexture& gpu) override;

    int depthBits_;
    RenderTextureFormat format_;
};

} // namespace pelmora::engine
