// Reads a render texture's pixels back, frame after frame, into one pixel buffer that it keeps, so
// that a frame neither allocates nor copies a picture of its own: read() hands the pixels to a
// callback straight from the mapped buffer.
//
// Reading waits for the drawing of the texture to finish; a caller that draws a picture in one
// frame and reads it in the next lets the GPU draw it while the main thread makes that next frame.
//
// Main thread only; needs a render device.
#pragma once

#include <functional>
#include <memory>
#include <span>

#include "platform/engine/math/color.h"

namespace pelmora::engine {

class RenderTexture;

class PixelReadback {
public:
    PixelReadback();
    ~PixelReadback();
    PixelReadback(const PixelReadback&) = delete;
    PixelReadback& operator=(const PixelReadback&) = delete;

    // Hands the whole texture's pixels, rows from the bottom up, to `use` for the length of the
    // call. Throws RendererError without a device, or when the driver cannot read them.
    void read(const RenderTexture& texture, const std::function<void(std::span<const Color32> pixels)>& use);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pelmora::engine
