/*
 * Adds up elapsed time and call counts by section name, and lists the totals with the slowest
 * first.
 */
#include "platform/engine/frame_profile.h"

#include <algorithm>
#include <map>

namespace pelmora::engine::frame_profile {
namespace {

struct Profile {
    bool enabled = false;
    std::map<std::string, Section, std::less<>> sections;
};

Profile& profile() {
    static Profile each;
    return each;
}

} // namespace

// Only stores the flag for callers to ask; add() counts either way.
void setEnabled(bool enabled) {
    profile().enabled = enabled;
}

bool enabled() {
    return profile().enabled;
}

std::vector<Section> sections() {
    std::vector<Section> out;
    for (const auto& [name, section] : profile().sections)
        out.push_back(section);
    // Totals of 2, 9 and 4 ms come out as 9, 4, 2; equal totals have no fixed order.
    std::sort(out.begin(), out.end(), [](const Section& a, const Section& b) { return a.total > b.total; });
    return out;
}

void reset() {
    profile().sections.clear();
}

void add(std::string_view name, std::chrono::nanoseconds elapsed) {
    auto& sections = profile().sections;
    // Searches by view, so strings are made only when a section is new.
    auto it = sections.find(name);
    if (it == sections.end())
        it = sections.emplace(std::string(name), Section{.name = std::string(name)}).first;
    it->second.total += elapsed;
    ++it->second.calls;
}

} // namespace pelmora::engine::frame_profile
