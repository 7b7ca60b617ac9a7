// A game object: a named node of the scene with a transform and components.
//
// Objects are made by GameObject::create() (at the root of the active scene), by instantiate()
// and by asset bundles; the engine owns them until they are destroyed (see objects.h). An object
// is active in the hierarchy when it and all its parents are active.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/object.h"

namespace pelmora::engine {

class Transform;
struct Scene;

class GameObject final : public Object {
public:
    // A new active object at the root of the active scene, with only a transform.
    static Ref<GameObject> create(std::string name = "GameObject");
    ~GameObject() override;

    Transform& transform() const { return *transform_; }
    Scene scene() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    // Wakes the component at once when the object is active (awake, then onEnable).
    Component& addComponent(std::unique_ptr<Component> component);
    template <class T, class... Args>
    Ref<T> addComponent(Args&&... args) {
        return Ref<T>(&static_cast<T&>(addComponent(std::make_unique<T>(std::forward<Args>(args)...))));
    }

    // The first living component of the type on this object.
    template <class T>
    Ref<T> getComponent() const {
        for (const auto& component : components_)
            if (auto* found = dynamic_cast<T*>(component.get()); found && !found->destroyed())
                return Ref<T>(found);
        return {};
    }
    template <class T>
    std::vector<Ref<T>> getComponents() const {
        std::vector<Ref<T>> found;
        for (const auto& component : components_)
            if (auto* match = dynamic_cast<T*>(component.get()); match && !match->destroyed())
                found.emplace_back(match);
        return found;
    }
    // This object first, then its children depth first in sibling order; inactive objects only when
    // asked for.
    template <class T>
    Ref<T> getComponentInChildren(bool includeInactive = false) const {
        Ref<T> found;
        visitHierarchy(includeInactive, [&](const GameObject& object) {
            found = object.getComponent<T>();
            return !found;
        });
        return found;
    }
    template <class T>
    std::vector<Ref<T>> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<Ref<T>> found;
        visitHierarchy(includeInactive, [&](const GameObject& object) {
            for (auto& component : object.getComponents<T>())
                found.push_back(std::move(component));
            return true;
        });
        return found;
    }
    // This object first, then its parents up to the root.
    template <class T>
    Ref<T> getComponentInParent() const {
        for (const GameObject* object = this; object; object = object->parentObject())
            if (auto found = object->getComponent<T>())
                return found;
        return {};
    }
    std::vector<Ref<Component>> components() const;

    // The first active object of that name in the loaded scenes; a name with slashes is a path from a
    // root ("Canvas/Preview/Close").
    static Ref<GameObject> find(std::string_view nameOrPath);
    static std::vector<Ref<GameObject>> findGameObjectsWithTag(std::string_view tag);

    // Calls `visit` for this object and its descendants until it returns false.
    void visitHierarchy(bool includeInactive, const std::function<bool(const GameObject&)>& visit) const;

private:
    friend class detail::World;
    friend class Transform;
    explicit GameObject(std::string name);
    GameObject* parentObject() const;

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_; // the transform first
    bool activeSelf_ = true;
    int layer_ = 0;
    std::string tag_ = "Untagged";
    int sceneHandle_ = 0;
    bool constructing_ = false; // being copied or loaded: its components wake when it is done
};

template <class T>
Ref<T> Component::getComponent() const {
    return gameObject().getComponent<T>();
}
template <class T>
Ref<T> Component::getComponentInChildren(bool includeInactive) const {
    return gameObject().getComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<Ref<T>> Component::getComponentsInChildren(bool includeInactive) const {
    return gameObject().getComponentsInChildren<T>(includeInactive);
}
template <class T>
Ref<T> Component::getComponentInParent() const {
    return gameObject().getComponentInParent<T>();
}

} // namespace pelmora::engine
