// A component: behaviour or data attached to a game object.
//
// The engine calls, in this order over a component's life:
//   awake        once, when the component first belongs to an active object
//   onEnable     each time it becomes active and enabled
//   start        once, before its first update
//   update       every frame while active and enabled
//   lateUpdate   every frame after every component's update
//   onDisable    each time it stops being active and enabled (also before onDestroy)
//   onDestroy    once, when it or its object is destroyed, if it had awoken
// and onApplicationPause whenever the app goes to the background or comes back. A failure thrown from a
// callback is logged; the other components still run.
//
// Routines started by a component are stepped once per frame after every update; they end when the
// component is destroyed or its object becomes inactive. Delayed calls (invoke) run at the start
// of the first frame that finds them due by the app's clock, while the component lives; one that
// falls due while its object is inactive is dropped.
//
// A component that can be copied by instantiate() derives from Cloneable<Self>; one that holds
// handles into its own hierarchy overrides remapReferences() to point them at the copies.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/routine.h"
#include "platform/engine/scene/object.h"

namespace pelmora::engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const;
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Shorthands for the same calls on the component's object.
    template <class T>
    Ref<T> getComponent() const;
    template <class T>
    Ref<T> getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<Ref<T>> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    Ref<T> getComponentInParent() const;

    // Takes the routine's first steps at once, up to its first wait. Throws when the object is
    // inactive, as routines cannot run there.
    void startCoroutine(Routine routine);
    void stopAllCoroutines();

    // Calls `call` after `seconds`; a name lets cancelInvoke() and isInvoking() find it.
    void invoke(std::string name, double seconds, std::function<void()> call);
    void invokeRepeating(std::string name, double seconds, double repeatRate, std::function<void()> call);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;

    // The copy of this component that instantiate() attaches to the copied object. The default
    // throws: a component type that may be copied says so by deriving from Cloneable.
    virtual std::unique_ptr<Component> clone() const;
    virtual void remapReferences(const CloneMap& map) { (void)map; }

protected:
    Component();
    Component(const Component& other);

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool paused) { (void)paused; }

private:
    friend class GameObject;
    friend class detail::World;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledNotified_ = false; // onEnable ran and onDisable has not since
};

// Gives a component type the copy that instantiate() needs, through its copy constructor.
template <class Self, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

} // namespace pelmora::engine
