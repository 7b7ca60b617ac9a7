// The component types that asset bundles may name, by name.
//
// A node of a bundle lists components by type name with settings as JSON text. Only a registered
// type is made: its maker receives the object and the settings. An unknown name is logged and
// skipped by the bundle loader. Register before bundles load; main thread only.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene/game_object.h"

namespace pelmora::engine::component_registry {

using Maker = std::function<void(GameObject& object, std::string_view settingsJson)>;

void add(std::string typeName, Maker maker);
bool contains(std::string_view typeName);
std::vector<std::string> names();
// Throws std::invalid_argument for an unknown type; passes on the maker's failure.
void make(GameObject& object, std::string_view typeName, std::string_view settingsJson);
void clear();

// A type that reads its settings before it is attached, so that awake already sees them.
template <class T>
concept TakesSettings = requires(T& component, std::string_view settings) {
    component.applySettings(settings);
};

template <class T>
void add(std::string typeName) {
    add(std::move(typeName), [](GameObject& object, std::string_view settings) {
        auto component = std::make_unique<T>();
        if constexpr (TakesSettings<T>)
            component->applySettings(settings);
        object.addComponent(std::move(component));
    });
}

} // namespace pelmora::engine::component_registry
