/*
 * Answers which platform the app runs on and whether the scene world is paused.
 */
#include "platform/engine/application.h"

#include "platform/engine/scene/world.h"

namespace pelmora::engine {

Platform Application::platform() {
    return DeviceProfile::current().platform;
}

bool Application::isPaused() {
    return detail::World::get().paused();
}

} // namespace pelmora::engine
