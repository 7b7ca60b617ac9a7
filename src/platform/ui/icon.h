// Icons from the Material Icons font, by name ("arrow_back", drawn through the font's ligatures)
// or by code point. Icon fonts the app names that we do not have are drawn with this one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/widget.h"

namespace pelmora::ui {

struct IconData {
    std::string name;            // a Material icon name
    std::uint32_t codePoint = 0; // or a code point
    std::string fontFamily = "Material Icons";
    bool operator==(const IconData&) const = default;
    static IconData named(std::string name) { return {std::move(name)}; }
    static IconData code(std::uint32_t codePoint, std::string family = "Material Icons") {
        return {{}, codePoint, std::move(family)};
    }
    // The text drawn for it.
    std::string glyphs() const;
};

struct Icon {
    IconData icon;
    double size = 24;
    std::optional<Color> color; // the enclosing text colour by default
    Key key;
    Widget build(BuildContext& context) const;
};

} // namespace pelmora::ui
