/*
 * Passes the calls that drive frames, pausing and end-of-frame listeners to the scene world, and
 * holds the current render device.
 */
#include "platform/engine/frame_loop.h"

#include "platform/engine/frame_time.h"
#include "platform/engine/scene/world.h"
#include "platform/engine/screen.h"

namespace pelmora::engine {

namespace {
// Borrowed, never deleted here; null until setRenderDevice() gives one.
RenderDevice* currentDevice = nullptr;
} // namespace

namespace frame_loop {

void frame() {
    detail::World::get().frame();
}

void setRenderDevice(RenderDevice* device) {
    currentDevice = device;
}

RenderDevice* renderDevice() {
    return currentDevice;
}

void setApplicationPaused(bool paused) {
    detail::World::get().setPaused(paused);
}

std::uint64_t addEndOfFrameListener(std::function<void()> listener) {
    return detail::World::get().addEndOfFrameListener(std::move(listener));
}

void removeEndOfFrameListener(std::uint64_t id) {
    detail::World::get().removeEndOfFrameListener(id);
}

// The render device and its pointer stay as they are.
void reset() {
    detail::World::get().reset();
    Time::setTargetFrameRate(-1);
    Screen::reset();
}

} // namespace frame_loop

} // namespace pelmora::engine
