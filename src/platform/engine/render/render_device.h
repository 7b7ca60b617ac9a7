// Draws the scene with OpenGL ES 3.0 into the context that is current on the main thread.
//
// The device does not own the context: the host makes the window's context current, or a test
// makes an OffscreenContext, before constructing it, and keeps that context alive and current
// longer than it. Each render() draws every enabled camera in depth order into its target (the
// screen or a render texture), then the screen overlay; the screen's picture, of Screen::width() ×
// Screen::height() pixels, is then drawn into the window's framebuffer when presentToWindow is set, and is
// in any case what readScreen() gives.
//
// Lighting is linear and pictures are stored as sRGB. The screen is drawn with 4× multisampling
// where the context offers it. Once every object has been drawn once, a frame makes no new GPU
// objects and uploads only what changed: moved bones and changed blend-shape weights.
//
// A host with a window makes the context current, constructs the device with presentToWindow,
// attaches it with frame_loop::setRenderDevice() and, after each frame_loop::frame(), swaps the
// window's buffers.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/engine/math/color.h"

namespace pelmora::engine {

class RendererError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the GPU was asked for, counted since the renderer was made.
struct RenderStats {
    std::uint64_t frames = 0;
    std::uint64_t gpuAllocations = 0; // buffers, textures, framebuffers, storage (re)defined
    std::uint64_t uploadedBytes = 0;  // sub-image and sub-buffer uploads
    std::uint64_t drawCalls = 0;
    std::uint64_t blendShapePasses = 0;   // passes that applied changed blend-shape weights
    std::uint64_t blendShapesApplied = 0; // weights that such passes applied
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels; // rows from the bottom up, as the GPU reads them

    Color32 at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class RenderDevice {
public:
    struct Options {
        int samples = 4;              // multisampling of the screen; 1 for none
        bool presentToWindow = false; // also show the picture in the window's framebuffer
        // The window's framebuffer, which holds plain (not sRGB-encoding) 8-bit colour: 0 for the
        // default one.
        std::uint32_t windowFramebuffer = 0;
    };

    // Throws RendererError when no OpenGL ES 3.0 context is current.
    explicit RenderDevice(Options options);
    RenderDevice() : RenderDevice(Options{}) {}
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    void render();

    // Where the screen's picture goes in the window's framebuffer, in its pixels from the lower
    // left; the rest of the window is cleared to black. By default the screen covers the window
    // from its lower left.
    void placeInWindow(int left, int bottom, int width, int height, int windowWidth, int windowHeight);

    // The screen's picture of the last render().
    Picture readScreen() const;
    RenderStats stats() const;
    int samples() const;

    // The device that exists now, if any; textures and meshes reach the GPU through it.
    static RenderDevice* current();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace pelmora::engine
