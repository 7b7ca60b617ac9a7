// Text measurement for layouts that must know a text's size before it is shown: the text laid out
// in a style up to a width (left-aligned, left to right, at text scale 1), cut to at most
// `maxLines` lines when given. A missing or empty text measures zero.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/text_style.h"

namespace pelmora::widgets {

struct TextUtils {
    static ui::Size CalculateTextSize(const std::string& text, const ui::TextStyle& textStyle,
                                      double textWidth, std::optional<int> maxLines = std::nullopt);
    static double CalculateTextHeight(const std::string& text, const ui::TextStyle& textStyle,
                                      double textWidth, std::optional<int> maxLines = std::nullopt);
    static double CalculateTextWidth(const std::string& text, const ui::TextStyle& textStyle,
                                     double textWidth, std::optional<int> maxLines = std::nullopt);
    // The style with a line height of 1.
    static ui::TextStyle defaultHeight(const ui::TextStyle& style);
};

} // namespace pelmora::widgets
