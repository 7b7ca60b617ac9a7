/*
 * Measures text by laying it out without showing it. The height and width calls each run a full
 * layout and keep one side of the result, so a caller that needs both sides should make one size
 * call.
 */
#include "widgets/text_utils.h"

#include "platform/ui/text_layout.h"

namespace pelmora::widgets {

ui::Size TextUtils::CalculateTextSize(const std::string& text, const ui::TextStyle& textStyle,
                                      double textWidth, std::optional<int> maxLines) {
    if (text.empty())
        return {};
    // A negative width, such as what is left after subtracting margins, is raised to 0: -12 lays
    // out at 0.
    const ui::TextLayout layout({.text = text,
                                 .style = ui::defaultTextStyle().merge(textStyle),
                                 .align = ui::TextAlign::Left,
                                 .maxLines = maxLines},
                                std::max(0.0, textWidth));
    return layout.size();
}

double TextUtils::CalculateTextHeight(const std::string& text, const ui::TextStyle& textStyle,
                                      double textWidth, std::optional<int> maxLines) {
    return CalculateTextSize(text, textStyle, textWidth, maxLines).height;
}

double TextUtils::CalculateTextWidth(const std::string& text, const ui::TextStyle& textStyle,
                                     double textWidth, std::optional<int> maxLines) {
    return CalculateTextSize(text, textStyle, textWidth, maxLines).width;
}

ui::TextStyle TextUtils::defaultHeight(const ui::TextStyle& style) {
    // Only the height is set here, so the merge replaces that one field of the style.
    ui::TextStyle lineHeight;
    lineHeight.height = 1;
    return style.merge(lineHeight);
}

} // namespace pelmora::widgets
