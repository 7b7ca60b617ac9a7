// Making, copying, finding and destroying scene objects.
//
// destroy() takes effect at the end of the frame: the object works until then, but its handles
// are empty at once so that nothing new reaches it. destroyImmediate() runs onDisable and
// onDestroy at once. Both are safe inside any callback, for any object, the caller's own among
// them. Destroying an object destroys its components and its children.
//
// Main thread only.
#pragma once

#include <vector>

#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/vector.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/object.h"

namespace pelmora::engine {

class Transform;

namespace detail {
// Every living component, in the order they were added; for the look-ups below.
std::vector<Component*> allComponents();
} // namespace detail

// A destroyed object or an empty handle is ignored. A transform is destroyed with its object only.
void destroy(Object& object, double delaySeconds = 0);
void destroyImmediate(Object& object);
template <class T>
void destroy(const Ref<T>& object, double delaySeconds = 0) {
    if (object)
        destroy(static_cast<Object&>(*object), delaySeconds);
}
template <class T>
void destroyImmediate(const Ref<T>& object) {
    if (object)
        destroyImmediate(static_cast<Object&>(*object));
}

// Keeps the object's root, with everything below it, across scene loads.
void dontDestroyOnLoad(GameObject& object);

// A deep copy of the object with its children and their components (named as the original with
// " (Clone)" added for the top one), placed under `parent` or at the root of the active scene.
// Its components awake after the whole copy exists. Throws when a component cannot be copied.
Ref<GameObject> instantiate(const GameObject& original, Transform* parent = nullptr,
                            bool worldPositionStays = false);
Ref<GameObject> instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
// Copies the component's whole object and gives the copy's matching component.
template <class T>
Ref<T> instantiate(const T& component, Transform* parent = nullptr) {
    const auto copy = instantiate(component.gameObject(), parent);
    const auto& originals = component.gameObject().template getComponents<T>();
    const auto& copies = copy->template getComponents<T>();
    for (std::size_t i = 0; i < originals.size() && i < copies.size(); ++i)
        if (originals[i].get() == &component)
            return copies[i];
    return {};
}

// Components of objects that are active in the hierarchy, unless inactive ones are asked for.
template <class T>
std::vector<Ref<T>> findObjectsOfType(bool includeInactive = false) {
    std::vector<Ref<T>> found;
    for (Component* component : detail::allComponents())
        if (auto* match = dynamic_cast<T*>(component))
            if (includeInactive || component->gameObject().activeInHierarchy())
                found.emplace_back(match);
    return found;
}
template <class T>
Ref<T> findObjectOfType(bool includeInactive = false) {
    for (Component* component : detail::allComponents())
        if (auto* match = dynamic_cast<T*>(component))
            if (includeInactive || component->gameObject().activeInHierarchy())
                return Ref<T>(match);
    return {};
}

} // namespace pelmora::engine
