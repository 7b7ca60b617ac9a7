// The one scene component of a type: a component derives from MonoSingleton<Self> and is reached
// through Self::Instance().
//
// Instance() hands out the component that it kept; else the first one found in the loaded scenes;
// else a new one on a new object named "(singleton) " and the type's full name, kept across scene
// loads. Two or more in the scenes are warned about in development builds, and the first one found
// is handed out. Find and creation run under a lock, which the component's own awake() may take
// again. Main thread.
#pragma once

#include <cxxabi.h>
#include <fmt/core.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/base/log.h"
#include "platform/engine/application.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/objects.h"

namespace pelmora::core {

namespace mono_singleton_detail {

#ifdef NDEBUG
inline constexpr bool developmentBuild = false;
#else
inline constexpr bool developmentBuild = true;
#endif

// The type's name with its namespaces, such as pelmora::scene::GlobalManager.
template <class T>
std::string fullName() {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
}

template <class T>
std::string shortName() {
    const auto full = fullName<T>();
    const auto at = full.rfind("::");
    return at == std::string::npos ? full : full.substr(at + 2);
}

} // namespace mono_singleton_detail

template <class T>
class MonoSingleton : public engine::Component {
public:
    static engine::Ref<T> Instance() {
        using namespace mono_singleton_detail;
        if (ApplicationIsQuitting()) {
            if constexpr (developmentBuild) {
                log::warning(
                    fmt::format("[Singleton] {} already destroyed on application quit. Won't create again - "
                                "returning null.",
                                fullName<T>()));
            }
            return {};
        }
        std::lock_guard lock(state().lock);
        auto& instance = state().instance;
        if (instance)
            return instance;
        instance = engine::findObjectOfType<T>();
        if (engine::findObjectsOfType<T>().size() > 1) {
            if constexpr (developmentBuild)
                log::warning(
                    fmt::format("[Singleton] {} should never be more than 1 in scene!", shortName<T>()));
            return instance;
        }
        if (!instance) {
            auto holder = engine::GameObject::create("(singleton) " + fullName<T>());
            instance = holder->template addComponent<T>();
            if (state().isGlobal && engine::Application::isPlaying())
                engine::dontDestroyOnLoad(*holder);
        }
        return instance;
    }

    // Nothing in the app sets it.
    static bool& ApplicationIsQuitting() { return state().applicationIsQuitting; }
    // Whether a holder that Instance() makes survives scene loads; true at start.
    static bool& isGolbal() { return state().isGlobal; }

protected:
    MonoSingleton() = default;

private:
    struct State {
        std::recursive_mutex lock;
        engine::Ref<T> instance;
        bool applicationIsQuitting = false;
        bool isGlobal = true;
    };
    static State& state() {
        static State each;
        return each;
    }
};

} // namespace pelmora::core
