// An OpenGL ES 3.0 context without a window, for tests, benchmarks and tools: EGL on the
// surfaceless platform, or a small pbuffer where that is missing. It is current on the thread
// that made it while it lives.
#pragma once

#include <memory>

namespace pelmora::engine {

class OffscreenContext {
public:
    // Throws RendererError (render_device.h) when no OpenGL ES 3.0 context can be made.
    OffscreenContext();
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    void makeCurrent();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pelmora::engine
