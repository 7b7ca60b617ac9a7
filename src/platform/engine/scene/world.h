// The engine's bookkeeping of scene objects: ownership, lifecycle callbacks, routines, delayed
// calls, scenes and the frame. Internal to the engine.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/routine.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::engine::detail {

// There is one shared instance, reached through get(); the constructor is private, so other code
// cannot build its own. objects_ owns game objects, while the component and transform pointers
// kept here own nothing, so an entry has to leave its list before the thing it points to is freed.
class World {
public:
    static World& get();

    GameObject& createObject(std::string name, bool constructing = false);
    // Taking the unique_ptr by value means the caller gives the component up at the call.
    void addComponent(GameObject& object, std::unique_ptr<Component> component);
    // Wakes what a finished construction left asleep.
    void finishConstruction(GameObject& top);

    void setActive(GameObject& object, bool active);
    void setEnabled(Component& component, bool enabled);
    void setParent(Transform& transform, Transform* parent);

    void destroyLater(Object& object, double delaySeconds);
    void destroyNow(Object& object);
    void dontDestroyOnLoad(GameObject& object);
    Ref<GameObject> instantiate(const GameObject& original, Transform* parent, bool worldPositionStays);

    std::vector<Component*> livingComponents() const;

    void startRoutine(Component& owner, Routine routine);
    void stopRoutines(const Component& owner);
    // `seconds` and `repeat` are neighbouring doubles, so a call that swaps them still compiles.
    void invoke(Component& owner, std::string name, double seconds, double repeat,
                std::function<void()> call);
    void cancelInvoke(const Component& owner, std::string_view name, bool all);
    bool isInvoking(const Component& owner, std::string_view name) const;

    // Scenes.
    struct SceneData {
        std::string name;
        std::vector<Transform*> roots;
    };
    std::map<int, SceneData>& scenes() { return scenes_; }
    int activeScene() const { return activeScene_; }
    static constexpr int kKeptScene = 1;
    void registerScene(std::string name, std::function<void()> build);
    void loadScene(std::string_view name);
    std::uint64_t addLoadedListener(std::function<void(int)> listener);
    void removeLoadedListener(std::uint64_t id);
    // Indexing the map adds an empty, nameless scene when the number is unknown, so a mere query
    // can grow scenes_. The reference survives the adding of other scenes, since map nodes do not
    // move.
    std::vector<Transform*>& rootsOf(int scene) { return scenes_[scene].roots; }

    void frame();
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    std::uint64_t addEndOfFrameListener(std::function<void()> listener);
    void removeEndOfFrameListener(std::uint64_t id);
    void reset();

    // Runs a callback of a component; a failure is logged with the object's name.
    template <class Call>
    void safely(Component& component, const char* what, Call&& call);

    // Time, as of the start of the current frame.
    int frameCount = 0;
    Duration frameStart{};
    Duration previousFrameStart{};
    float deltaTime = 0;

private:
    World();
    void wake(Component& component);
    void enable(Component& component);
    void disable(Component& component);
    // Runs `change` and then the callbacks of every object below `top` whose activity it changed.
    void changeActivity(GameObject& top, const std::function<void()>& change);
    void collectGarbage();
    void destroyObject(GameObject& top);
    void destroyComponent(Component& component);
    void detach(Transform& transform);
    void setSceneRecursive(GameObject& object, int scene);

    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    // Whatever is moved in here stays allocated until the vector lets it go, so pointers still in
    // use further up the call stack keep pointing at live memory.
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;

    struct PendingDestroy {
        Ref<Object> object;
        Duration due;
    };
    std::vector<PendingDestroy> pendingDestroys_;

    struct RunningRoutine {
        Component* owner;
        // The raw `owner` cannot tell whether the component still exists. This record is shared,
        // so it stays readable even after the component is gone.
        std::shared_ptr<const Life> life;
        Routine routine;
    };
    // In a list, adding or erasing other entries leaves the current one in place, which a vector
    // would not promise while a routine starts or stops others.
    std::list<RunningRoutine> routines_;

    struct Invocation {
        Component* owner;
        std::shared_ptr<const Life> life;
        std::string name;
        Duration due;
        Duration repeat;
        std::function<void()> call;
        // A flag lets an entry be called off without erasing it, so an iterator standing on it
        // stays valid.
        bool cancelled = false;
    };
    std::list<Invocation> invocations_;

    std::map<int, SceneData> scenes_;
    // std::less<> allows a lookup by string_view without building a string.
    std::map<std::string, std::function<void()>, std::less<>> sceneBuilders_;
    std::map<std::uint64_t, std::function<void(int)>> loadedListeners_;
    std::map<std::uint64_t, std::function<void()>> endOfFrameListeners_;
    std::uint64_t nextListener_ = 1;
    // Numbers start past kKeptScene: 1 is kept, 2 is active at the start and 3 comes next.
    int activeScene_ = 2;
    int nextScene_ = 3;
    bool paused_ = false;
    bool inFrame_ = false;
};

} // namespace pelmora::engine::detail
