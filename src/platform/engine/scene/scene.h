// Scenes: the set of root objects that is loaded at a time.
//
// A scene is registered by name with a function that builds its objects. Loading one destroys
// every object of the scenes loaded before, except those kept by dontDestroyOnLoad(), and then
// builds the new one, which becomes the active scene: new objects land there. Listeners hear of
// each loaded scene after it was built.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene/object.h"

namespace pelmora::engine {

class GameObject;

struct Scene {
    int handle = 0;

    bool isValid() const;
    bool isLoaded() const;
    std::string name() const;
    std::vector<Ref<GameObject>> rootGameObjects() const;
    friend bool operator==(const Scene&, const Scene&) = default;
};

namespace scene_manager {

using Builder = std::function<void()>;

void registerScene(std::string name, Builder build);
// Throws std::invalid_argument for a name that was never registered. A failure of the builder is
// logged; what it built stays.
void loadScene(std::string_view name);
Scene activeScene();
// The scene that holds the objects kept across loads.
Scene keptScene();
std::uint64_t addLoadedListener(std::function<void(Scene)> listener);
void removeLoadedListener(std::uint64_t id);

} // namespace scene_manager

} // namespace pelmora::engine
