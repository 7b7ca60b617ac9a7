/*
 * Reads the frame count and times kept by the scene world, and stores the target frame rate beside
 * them.
 */
#include "platform/engine/frame_time.h"

#include "platform/engine/scene/world.h"

namespace pelmora::engine {

namespace {
// -1 until set, and again after frame_loop::reset().
int targetFrameRateValue = -1;
} // namespace

int Time::frameCount() {
    return detail::World::get().frameCount;
}

float Time::time() {
    return static_cast<float>(Seconds(detail::World::get().frameStart).count());
}

float Time::deltaTime() {
    return detail::World::get().deltaTime;
}

int Time::targetFrameRate() {
    return targetFrameRateValue;
}

void Time::setTargetFrameRate(int framesPerSecond) {
    targetFrameRateValue = framesPerSecond;
}

} // namespace pelmora::engine
