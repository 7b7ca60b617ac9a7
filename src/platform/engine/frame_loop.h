// The engine's frame: one call per frame, made by the host (or by a test).
//
// A frame runs, in order: the main queue (posted tasks and due timers), due delayed calls, start
// of new components, every update, every routine, every late update, the destroys that were asked
// for, the render device (when one is attached), then the end-of-frame listeners. A failure in any
// callback is logged and the frame goes on.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace pelmora::engine {

class RenderDevice;

namespace frame_loop {

void frame();

// The device that draws at the end of each frame; none by default. Not owned.
void setRenderDevice(RenderDevice* device);
RenderDevice* renderDevice();

// The host tells of the app going to the background and coming back, and of the focus.
void setApplicationPaused(bool paused);

// Called after each rendered frame (a recorder reads its cameras here).
std::uint64_t addEndOfFrameListener(std::function<void()> listener);
void removeEndOfFrameListener(std::uint64_t id);

// Destroys every object, drops scenes and listeners and starts the frame count anew; for tests.
void reset();

} // namespace frame_loop

} // namespace pelmora::engine
