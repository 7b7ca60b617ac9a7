/*
 * Keeps a table of component makers by type name and runs the matching one on a game object with
 * its JSON settings.
 */
#include "platform/engine/component_registry.h"

#include <fmt/format.h>
#include <map>
#include <stdexcept>

namespace pelmora::engine::component_registry {

namespace {
// Built on first use, so add() may be called while other globals are still being initialised.
std::map<std::string, Maker, std::less<>>& makers() {
    static std::map<std::string, Maker, std::less<>> table;
    return table;
}
} // namespace

// A name registered twice keeps the later maker.
void add(std::string typeName, Maker maker) {
    makers()[std::move(typeName)] = std::move(maker);
}

bool contains(std::string_view typeName) {
    return makers().find(typeName) != makers().end();
}

// Sorted by name, as the map keeps its keys in order.
std::vector<std::string> names() {
    std::vector<std::string> list;
    for (const auto& [name, maker] : makers())
        list.push_back(name);
    return list;
}

void make(GameObject& object, std::string_view typeName, std::string_view settingsJson) {
    const auto found = makers().find(typeName);
    if (found == makers().end())
        throw std::invalid_argument(fmt::format("no component type is registered as \"{}\"", typeName));
    found->second(object, settingsJson);
}

void clear() {
    makers().clear();
}

} // namespace pelmora::engine::component_registry
