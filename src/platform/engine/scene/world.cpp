/*
 * Owns the game objects and drives their components through life: creation, waking, the steps of
 * each frame and destruction. Callbacks go through safely(), which logs an exception instead of
 * passing it on, and they may change the world while it is being walked. That is why loops run
 * over copies, flags are set before the callback they guard, and lists are marked first and swept
 * later. Destroyed objects and components move to graveyards, so raw pointers to them stay usable
 * until collectGarbage() runs at the end of frame() or in reset().
 */
#include "platform/engine/scene/world.h"

#include <fmt/format.h>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <typeinfo>

#include <cxxabi.h>

#include "platform/base/log.h"
#include "platform/base/main_queue.h"
#include "platform/base/promise.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/frame_profile.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/scene/objects.h"

namespace pelmora::engine::detail {

namespace {

// The component's class without its namespaces, "QuorvelController" say.
std::string typeNameOf(const Component& component) {
    int status = 0;
    // The demangled name is allocated with malloc, hence the free() below. When demangling fails,
    // the raw type name is used.
    char* readable = abi::__cxa_demangle(typeid(component).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : typeid(component).name();
    std::free(readable);
    const auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

std::string describe(const Component& component) {
    // Error messages may concern a component that its own callback has just destroyed; its object
    // is not asked for a name then.
    const auto* object = component.destroyed() ? nullptr : &component.gameObject();
    return fmt::format("{} on \"{}\"", typeid(component).name(), object ? object->name() : std::string("?"));
}

Duration toDuration(double seconds) {
    // A negative delay counts as zero.
    return std::chrono::duration_cast<Duration>(Seconds(std::max(0.0, seconds)));
}

} // namespace

template <class Call>
void World::safely(Component& component, const char* what, Call&& call) {
    // Updates are timed by the component's type, so that the tracker, the retargeter and the
    // recorder each show as themselves.
    std::string section;
    // The name is worked out only while profiling is on, since demangling on every callback would
    // cost time. `section` is declared before `timed` so that it outlives the view handed over.
    if (frame_profile::enabled())
        section = typeNameOf(component);
    frame_profile::Scope timed(section.empty() ? std::string_view("other components")
                                               : std::string_view(section));
    // The exception stops here, so one failing component does not keep the others from their turn.
    try {
        call();
    } catch (...) {
        log::error(fmt::format("{} failed in {}: {}", describe(component), what,
                               errorMessage(std::current_exception())));
    }
}

World& World::get() {
    static World world;
    return world;
}

World::World() {
    scenes_[kKeptScene].name = "DontDestroyOnLoad";
    scenes_[activeScene_].name = "Untitled";
}

// Every object starts as a root of the active scene, even one that is to have a parent;
// setParent() moves it afterwards. With `constructing` set, its components stay asleep until
// finishConstruction().
GameObject& World::createObject(std::string name, bool constructing) {
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject& result = *object;
    result.constructing_ = constructing;
    auto transform = std::unique_ptr<Transform>(new Transform());
    result.transform_ = transform.get();
    transform->gameObject_ = &result;
    components_.push_back(transform.get());
    result.components_.push_back(std::move(transform));
    result.sceneHandle_ = activeScene_;
    scenes_[activeScene_].roots.push_back(result.transform_);
    objects_.emplace(&result, std::move(object));
    return result;
}

// The object owns the component, while components_ holds a plain pointer that fixes the order of
// updates. On an active object that is not under construction the component awakes before this
// returns. Otherwise finishConstruction() or a later activation wakes it.
void World::addComponent(GameObject& object, std::unique_ptr<Component> component) {
    if (object.destroyed() || object.dying_)
        throw MissingObjectError("cannot add a component to a destroyed object");
    // Clones made by instantiate() pass through here too, so a clone() that also copied the owner
    // would be refused.
    if (component->gameObject_)
        throw std::invalid_argument("the component belongs to an object already");
    Component& added = *component;
    added.gameObject_ = &object;
    object.components_.push_back(std::move(component));
    components_.push_back(&added);
    if (!object.constructing_ && object.activeInHierarchy())
        wake(added);
}

// awake() runs once in a component's life, even when it is disabled; onEnable() follows only for
// an enabled one. The flag is set before the call, so a nested wake() cannot run awake() twice.
void World::wake(Component& component) {
    if (!component.awoken_) {
        component.awoken_ = true;
        safely(component, "awake", [&] { component.awake(); });
    }
    // Tested after awake(), which may have disabled or destroyed the component or switched its
    // object off.
    if (component.enabled_ && !component.destroyed() && !component.dying_ &&
        component.gameObject().activeInHierarchy())
        enable(component);
}

// enabledNotified_ records which of the two calls came last, so onEnable() and onDisable()
// alternate however often waking and disabling are asked for.
void World::enable(Component& component) {
    if (component.enabledNotified_)
        return;
    component.enabledNotified_ = true;
    safely(component, "onEnable", [&] { component.onEnable(); });
}

void World::disable(Component& component) {
    if (!component.enabledNotified_)
        return;
    component.enabledNotified_ = false;
    safely(component, "onDisable", [&] { component.onDisable(); });
}

void World::finishConstruction(GameObject& top) {
    std::vector<GameObject*> objects;
    top.visitHierarchy(true, [&](const GameObject& object) {
        objects.push_back(const_cast<GameObject*>(&object));
        return true;
    });
    // Cleared for the whole hierarchy before the first awake(), so that an awake() can already
    // switch or extend objects further down the list with the usual effect.
    for (GameObject* object : objects)
        object->constructing_ = false;
    for (GameObject* object : objects) {
        if (object->destroyed() || !object->activeInHierarchy())
            continue;
        // Walks a copy, because awake() may add components and so reallocate the vector. Those
        // added meanwhile are woken by addComponent() itself.
        for (Component* component : [&] {
                 std::vector<Component*> list;
                 for (auto& c : object->components_)
                     list.push_back(c.get());
                 return list;
             }())
            if (!component->destroyed() && !component->dying_)
                wake(*component);
    }
}

// Runs `change` and notifies just those objects whose activity in the hierarchy differs
// afterwards. Say a parent is switched off above two children, one of them off already: the parent
// and the first child go from true to false and are disabled, the second is false both times and
// is skipped. Objects under construction are left to finishConstruction().
void World::changeActivity(GameObject& top, const std::function<void()>& change) {
    std::vector<std::pair<GameObject*, bool>> before;
    top.visitHierarchy(true, [&](const GameObject& object) {
        before.emplace_back(const_cast<GameObject*>(&object), object.activeInHierarchy());
        return true;
    });
    change();
    for (auto [object, wasActive] : before) {
        if (object->destroyed() || object->constructing_)
            continue;
        // Read anew for each object, since a callback of an earlier one may have switched it
        // again.
        const bool active = object->activeInHierarchy();
        if (active == wasActive)
            continue;
        std::vector<Component*> list;
        for (auto& component : object->components_)
            list.push_back(component.get());
        for (Component* component : list) {
            if (component->destroyed() || component->dying_)
                continue;
            if (active) {
                wake(*component);
            } else {
                disable(*component);
                // Deactivating an object ends its components' routines. Disabling a single
                // component with setEnabled() leaves them running.
                stopRoutines(*component);
            }
        }
    }
}

void World::setActive(GameObject& object, bool active) {
    if (object.activeSelf_ == active)
        return;
    changeActivity(object, [&] { object.activeSelf_ = active; });
}

void World::setEnabled(Component& component, bool enabled) {
    if (component.enabled_ == enabled)
        return;
    // Stored even when no callback can follow; wake() reads it once the object becomes active.
    component.enabled_ = enabled;
    if (component.destroyed() || component.dying_ || component.gameObject().constructing_ ||
        !component.gameObject().activeInHierarchy())
        return;
    if (enabled)
        wake(component);
    else
        disable(component);
}

// Leaves the transform in no list at all, so the caller has to link it again or destroy it. A root
// is looked up through its scene handle, which must therefore still be the old one.
void World::detach(Transform& transform) {
    if (transform.parent_) {
        auto& siblings = transform.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &transform), siblings.end());
        transform.parent_ = nullptr;
    } else {
        auto& roots = scenes_[transform.gameObject().sceneHandle_].roots;
        roots.erase(std::remove(roots.begin(), roots.end(), &transform), roots.end());
    }
}

// Descendants carry the handle too, because a child that later loses its parent joins the roots of
// the scene its own handle names.
void World::setSceneRecursive(GameObject& object, int scene) {
    object.sceneHandle_ = scene;
    for (Transform* child : object.transform_->children_)
        setSceneRecursive(child->gameObject(), scene);
}

void World::setParent(Transform& transform, Transform* parent) {
    if (parent == transform.parent_)
        return;
    // isChildOf() is true for the transform itself, so making it its own parent is refused here as
    // well.
    if (parent && parent->isChildOf(transform))
        throw std::invalid_argument("an object cannot become a child of its own descendant");
    GameObject& object = transform.gameObject();
    // The move goes through changeActivity() because a new parent may be inactive, or the old one
    // may have been. Local values are not touched, so the object moves along with its new parent.
    changeActivity(object, [&] {
        detach(transform);
        transform.parent_ = parent;
        if (parent) {
            parent->children_.push_back(&transform);
            setSceneRecursive(object, parent->gameObject().sceneHandle_);
        } else {
            scenes_[object.sceneHandle_].roots.push_back(&transform);
        }
        transform.invalidate();
    });
}

void World::destroyLater(Object& object, double delaySeconds) {
    if (object.destroyed() || object.dying_)
        return;
    // The queue holds a Ref, so an object destroyed earlier by another way is found empty when its
    // entry comes due.
    pendingDestroys_.push_back({Ref<Object>(&object), clock::sinceStart() + toDuration(delaySeconds)});
}

void World::destroyNow(Object& object) {
    if (object.destroyed() || object.dying_)
        return;
    if (auto* gameObject = dynamic_cast<GameObject*>(&object)) {
        destroyObject(*gameObject);
    } else if (auto* transform = dynamic_cast<Transform*>(&object)) {
        log::error(fmt::format("The transform of \"{}\" cannot be destroyed alone; destroy its object",
                               transform->gameObject().name()));
    } else if (auto* component = dynamic_cast<Component*>(&object)) {
        // A component of an object on its way out goes with it.
        if (!component->gameObject().dying_)
            destroyComponent(*component);
    }
}

void World::destroyComponent(Component& component) {
    // Set before any callback, so that an onDisable() or onDestroy() that destroys the same
    // component again has no effect. The component counts as destroyed only after both have run,
    // and until then they can still use it.
    component.dying_ = true;
    disable(component);
    // A component that never awoke hears nothing of its end.
    if (component.awoken_)
        safely(component, "onDestroy", [&] { component.onDestroy(); });
    stopRoutines(component);
    cancelInvoke(component, {}, true);
    component.markDestroyed();
    auto& owned = component.gameObject().components_;
    const auto found =
        std::find_if(owned.begin(), owned.end(), [&](auto& c) { return c.get() == &component; });
    if (found != owned.end()) {
        // Not freed yet: one of its own methods may be running further up the stack, and the loops
        // in frame() still hold its pointer.
        componentGraveyard_.push_back(std::move(*found));
        owned.erase(found);
    }
}

// Works in passes over the whole hierarchy: mark everything as dying, run each onDisable(), then
// each onDestroy(), and only then unlink and mark as destroyed. Callbacks thus still find parents,
// children and sibling components in place.
void World::destroyObject(GameObject& top) {
    std::vector<GameObject*> objects;
    top.visitHierarchy(true, [&](const GameObject& object) {
        objects.push_back(const_cast<GameObject*>(&object));
        return true;
    });
    std::vector<Component*> components;
    for (GameObject* object : objects) {
        object->dying_ = true;
        // A component that is already dying is in the middle of its own destruction, so it is not
        // given its callbacks again.
        for (auto& component : object->components_)
            if (!component->dying_) {
                component->dying_ = true;
                components.push_back(component.get());
            }
    }
    // Callbacks may destroy more, but nothing of this hierarchy a second time.
    for (Component* component : components)
        disable(*component);
    for (Component* component : components) {
        if (component->awoken_)
            safely(*component, "onDestroy", [&] { component->onDestroy(); });
        stopRoutines(*component);
        cancelInvoke(*component, {}, true);
    }
    // Only the top is unlinked; its descendants stay linked to each other and leave together with
    // it.
    detach(top.transform());
    for (GameObject* object : objects) {
        for (auto& component : object->components_)
            component->markDestroyed();
        object->markDestroyed();
        const auto found = objects_.find(object);
        if (found != objects_.end()) {
            graveyard_.push_back(std::move(found->second));
            objects_.erase(found);
        }
    }
}

void World::dontDestroyOnLoad(GameObject& object) {
    Transform& root = object.transform().root();
    GameObject& rootObject = root.gameObject();
    if (rootObject.sceneHandle_ == kKeptScene)
        return;
    // detach() finds the list of roots by the old scene handle, so it has to come before
    // setSceneRecursive().
    detach(root);
    setSceneRecursive(rootObject, kKeptScene);
    scenes_[kKeptScene].roots.push_back(&root);
}

// Copies everything first, then redirects references, places the copy and wakes it. The
// redirecting must wait for the complete map, because a component may refer to an object that is
// copied after it.
Ref<GameObject> World::instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    if (original.destroyed())
        throw MissingObjectError("cannot copy a destroyed object");
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> copies;
    GameObject* top = nullptr;
    std::function<GameObject&(const GameObject&, Transform*)> copy =
        [&](const GameObject& source, Transform* copyParent) -> GameObject& {
        GameObject& made = createObject(source.name(), true);
        // Remembered at the first object made, so that the handler below can remove a
        // half-finished copy.
        if (!top)
            top = &made;
        made.activeSelf_ = source.activeSelf_;
        made.layer_ = source.layer_;
        made.tag_ = source.tag_;
        map.add(source, made);
        map.add(source.transform(), made.transform());
        // Written directly, without invalidate(): the world matrix of a new transform starts out
        // dirty.
        made.transform_->localPosition_ = source.transform_->localPosition_;
        made.transform_->localRotation_ = source.transform_->localRotation_;
        made.transform_->localScale_ = source.transform_->localScale_;
        // Linked before its components are cloned, so that when a clone() throws, destroying the
        // top takes this object along.
        if (copyParent)
            setParent(*made.transform_, copyParent);
        for (const auto& component : source.components_) {
            if (component.get() == source.transform_ || component->destroyed())
                continue;
            auto clone = component->clone();
            clone->enabled_ = component->enabled_;
            Component& added = *clone;
            addComponent(made, std::move(clone));
            map.add(*component, added);
            copies.emplace_back(component.get(), &added);
        }
        for (Transform* child : source.transform_->children_)
            if (!child->destroyed())
                copy(child->gameObject(), made.transform_);
        return made;
    };
    try {
        copy(original, nullptr);
    } catch (...) {
        // Nothing of the copy has awoken yet, so this runs no onDisable() or onDestroy().
        if (top)
            destroyNow(*top);
        throw;
    }
    for (auto [source, made] : copies)
        made->remapReferences(map);
    top->setName(original.name() + " (Clone)");
    // The parent is linked only after copying. Were it inside the original and linked at the
    // start, the walk over the children would come upon the copy itself.
    if (parent) {
        if (worldPositionStays) {
            // The copy is still a root, so its local values are also its world values. Position
            // and rotation are restored after the move; the scale is not and follows the parent.
            const Vector3 position = top->transform().position();
            const Quaternion rotation = top->transform().rotation();
            setParent(top->transform(), parent);
            top->transform().setPositionAndRotation(position, rotation);
        } else {
            setParent(top->transform(), parent);
        }
    }
    finishConstruction(*top);
    return Ref<GameObject>(top);
}

// Gives a copy in the order of adding, so callers can run callbacks while walking it. They have to
// test each entry again, since an earlier callback may have destroyed it.
std::vector<Component*> World::livingComponents() const {
    std::vector<Component*> living;
    living.reserve(components_.size());
    for (Component* component : components_)
        if (!component->destroyed() && !component->dying_)
            living.push_back(component);
    return living;
}

void World::startRoutine(Component& owner, Routine routine) {
    if (owner.destroyed() || owner.dying_ || !owner.gameObject().activeInHierarchy())
        throw std::logic_error(fmt::format("{} cannot start a routine while inactive", describe(owner)));
    // The first step runs here, within the caller's call. A routine that finishes or fails in it
    // is not stored.
    if (routine.step()) {
        if (auto failure = routine.failure())
            log::error(fmt::format("A routine of {} failed: {}", describe(owner), errorMessage(failure)));
        return;
    }
    routines_.push_back({&owner, owner.life(), std::move(routine)});
}

void World::stopRoutines(const Component& owner) {
    for (auto& running : routines_)
        if (running.owner == &owner)
            running.owner = nullptr;
}

void World::invoke(Component& owner, std::string name, double seconds, double repeat,
                   std::function<void()> call) {
    // A repeat of zero or less means a single call.
    invocations_.push_back({&owner, owner.life(), std::move(name), clock::sinceStart() + toDuration(seconds),
                            repeat > 0 ? toDuration(repeat) : Duration::zero(), std::move(call)});
}

void World::cancelInvoke(const Component& owner, std::string_view name, bool all) {
    for (auto& invocation : invocations_)
        if (invocation.owner == &owner && (all || invocation.name == name))
            invocation.cancelled = true;
}

bool World::isInvoking(const Component& owner, std::string_view name) const {
    return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& invocation) {
        return invocation.owner == &owner && !invocation.cancelled && invocation.name == name;
    });
}

void World::registerScene(std::string name, std::function<void()> build) {
    sceneBuilders_[std::move(name)] = std::move(build);
}

void World::loadScene(std::string_view name) {
    const auto builder = sceneBuilders_.find(name);
    // Checked before anything is destroyed, so an unknown name leaves the current scene as it is.
    if (builder == sceneBuilders_.end())
        throw std::invalid_argument(fmt::format("No scene is registered as \"{}\"", name));
    std::vector<int> old;
    for (auto& [handle, scene] : scenes_)
        if (handle != kKeptScene)
            old.push_back(handle);
    for (int handle : old) {
        // A copy, because destroying a root removes it from the scene's own list.
        const auto roots = scenes_[handle].roots;
        for (Transform* root : roots)
            destroyNow(root->gameObject());
        scenes_.erase(handle);
    }
    // Set before the builder runs, since createObject() puts new objects into the active scene.
    // The number only counts up, so the handle of an earlier scene does not come to mean a later
    // one.
    activeScene_ = nextScene_++;
    scenes_[activeScene_].name = std::string(name);
    try {
        builder->second();
    } catch (...) {
        log::error(fmt::format("Building the scene \"{}\" failed: {}", name,
                               errorMessage(std::current_exception())));
    }
    // A copy, so listeners may add or remove listeners. One removed during this loop is still
    // called this time, and one added waits for the next load.
    const auto listeners = loadedListeners_;
    for (auto& [id, listener] : listeners) {
        try {
            listener(activeScene_);
        } catch (...) {
            log::error(fmt::format("A scene listener failed: {}", errorMessage(std::current_exception())));
        }
    }
}

std::uint64_t World::addLoadedListener(std::function<void(int)> listener) {
    // Both kinds of listener draw from one counter, so an id belongs to just one of the two maps.
    loadedListeners_[nextListener_] = std::move(listener);
    return nextListener_++;
}

void World::removeLoadedListener(std::uint64_t id) {
    loadedListeners_.erase(id);
}

std::uint64_t World::addEndOfFrameListener(std::function<void()> listener) {
    endOfFrameListeners_[nextListener_] = std::move(listener);
    return nextListener_++;
}

void World::removeEndOfFrameListener(std::uint64_t id) {
    endOfFrameListeners_.erase(id);
}

void World::setPaused(bool paused) {
    if (paused_ == paused)
        return;
    paused_ = paused;
    // Disabled components and those on inactive objects are told too, provided they have awoken.
    for (Component* component : livingComponents())
        if (component->awoken_ && !component->destroyed())
            safely(*component, "onApplicationPause", [&] { component->onApplicationPause(paused); });
}

void World::frame() {
    inFrame_ = true;
    const Duration now = clock::sinceStart();
    ++frameCount;
    // The first frame, also after reset(), has no predecessor and gets a delta of 0.
    previousFrameStart = frameCount == 1 ? now : frameStart;
    frameStart = now;
    // Capped at a third of a second: after a stall of 2 s the components see 0.33 s, not one huge
    // step.
    deltaTime = std::min(static_cast<float>(Seconds(frameStart - previousFrameStart).count()), 1.0f / 3.0f);

    main_queue::runDue();

    // Delayed calls, including those due now that these calls add.
    for (auto it = invocations_.begin(); it != invocations_.end();) {
        // `alive` is tested before the owner is touched, because the pointer may outlast the
        // component.
        if (it->cancelled || !it->life->alive) {
            it = invocations_.erase(it);
            continue;
        }
        if (it->due > frameStart) {
            ++it;
            continue;
        }
        Component& owner = *it->owner;
        auto call = it->call;
        if (it->repeat > Duration::zero()) {
            // Counted from the due time, not from now, so a late call does not shift the rhythm.
            // With a repeat of 0.1 s, due at 1.0 and a frame at 1.25, one call is made and 1.1 is
            // next, so the following frame calls again until it has caught up.
            it->due += it->repeat;
            ++it;
        } else {
            it = invocations_.erase(it);
        }
        // While the object is inactive a single call is dropped and a repeating one misses its
        // turn; neither is made up for on activation.
        if (owner.gameObject().activeInHierarchy())
            safely(owner, "a delayed call", call);
    }

    // Fixes who takes part in this frame: a component added by a start() or update() below begins
    // in the next one. Those added by the delayed calls above are included.
    const auto snapshot = livingComponents();
    const auto runnable = [](Component* component) {
        return !component->destroyed() && !component->dying_ && component->enabled_ &&
               !component->gameObject().constructing_ && component->gameObject().activeInHierarchy();
    };
    // Every start() of the snapshot comes before the first update(). One that becomes runnable
    // only during the updates is not started yet, so it is passed over until the next frame.
    for (Component* component : snapshot)
        if (runnable(component) && !component->started_) {
            component->started_ = true;
            safely(*component, "start", [&] { component->start(); });
        }
    for (Component* component : snapshot)
        if (component->started_ && runnable(component))
            safely(*component, "update", [&] { component->update(); });

    // Routines added during this loop have had their first step in startRoutine(); the fixed count
    // keeps them from getting a second in the same frame.
    const std::size_t count = routines_.size();
    auto it = routines_.begin();
    for (std::size_t i = 0; i < count && it != routines_.end(); ++i) {
        if (!it->owner || !it->life->alive) {
            it = routines_.erase(it);
            continue;
        }
        // Kept aside because the step may stop its own routine, which clears the owner in the
        // entry.
        Component* owner = it->owner;
        if (it->routine.step()) {
            if (auto failure = it->routine.failure())
                log::error(
                    fmt::format("A routine of {} failed: {}", describe(*owner), errorMessage(failure)));
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }

    for (Component* component : snapshot)
        if (component->started_ && runnable(component))
            safely(*component, "lateUpdate", [&] { component->lateUpdate(); });

    // Destroys that are due, including those that onDestroy callbacks ask for.
    for (std::size_t i = 0; i < pendingDestroys_.size();) {
        if (pendingDestroys_[i].due <= frameStart) {
            // Taken out of the list before destroying, because onDestroy() may append to the
            // vector and move its elements.
            auto object = std::move(pendingDestroys_[i].object);
            pendingDestroys_.erase(pendingDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
            if (object)
                destroyNow(*object);
        } else {
            ++i;
        }
    }

    if (RenderDevice* device = frame_loop::renderDevice()) {
        frame_profile::Scope timed("rendering");
        try {
            device->render();
        } catch (...) {
            log::error(fmt::format("Rendering failed: {}", errorMessage(std::current_exception())));
        }
    }
    const auto listeners = endOfFrameListeners_;
    for (auto& [id, listener] : listeners) {
        frame_profile::Scope timed("after the rendering");
        try {
            listener();
        } catch (...) {
            log::error(
                fmt::format("An end-of-frame listener failed: {}", errorMessage(std::current_exception())));
        }
    }
    // Comes last, since the snapshot and the calls above still use pointers to what was destroyed
    // in this frame.
    collectGarbage();
    inFrame_ = false;
}

void World::collectGarbage() {
    // Has to run before the graveyards are emptied, because destroyed() reads the components they
    // keep in memory.
    std::erase_if(components_, [](Component* component) { return component->destroyed(); });
    std::erase_if(routines_,
                  [](const RunningRoutine& running) { return !running.owner || !running.life->alive; });
    componentGraveyard_.clear();
    graveyard_.clear();
}

// Destroys the kept scene's objects too, with their callbacks, and clears the queues afterwards so
// that whatever those callbacks added goes as well. Scene handles and listener ids go on counting
// instead of starting over.
void World::reset() {
    for (auto& [handle, scene] : scenes_) {
        const auto roots = scene.roots;
        for (Transform* root : roots)
            destroyNow(root->gameObject());
    }
    pendingDestroys_.clear();
    invocations_.clear();
    routines_.clear();
    collectGarbage();
    scenes_.clear();
    scenes_[kKeptScene].name = "DontDestroyOnLoad";
    activeScene_ = nextScene_++;
    scenes_[activeScene_].name = "Untitled";
    loadedListeners_.clear();
    endOfFrameListeners_.clear();
    sceneBuilders_.clear();
    frameCount = 0;
    deltaTime = 0;
    paused_ = false;
}

} // namespace pelmora::engine::detail
