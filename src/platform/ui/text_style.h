// How text looks. Every attribute is optional: one left unset is taken from the enclosing style
// (DefaultTextStyle, then the layer's default: Roboto-Regular, 14, black).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace pelmora::ui {

enum class TextDecoration { None, Underline, LineThrough };
enum class TextAlign { Left, Right, Center, Justify, Start, End };
enum class TextOverflow { Clip, Ellipsis, Visible };

struct TextStyle {
    std::optional<Color> color;
    std::optional<double> fontSize; // logical pixels
    std::optional<std::string> fontFamily;
    std::optional<bool> italic;
    std::optional<double> height; // line height as a multiple of the font size
    std::optional<double> letterSpacing;
    std::optional<TextDecoration> decoration;
    std::optional<Color> decorationColor;

    // This style with every attribute that `over` sets taken from it.
    TextStyle merge(const TextStyle& over) const;
    bool operator==(const TextStyle&) const = default;
};

TextStyle defaultTextStyle();

struct TextSpan {
    std::string text;
    TextStyle style;
    std::vector<TextSpan> children;
    bool operator==(const TextSpan&) const = default;
    // All the text of the span and its children, in order.
    std::string plainText() const;
};

} // namespace pelmora::ui
