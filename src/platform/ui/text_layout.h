// Text shaped and broken into lines: what the text widgets, the text field and custom painters
// measure and draw. Chinese and other scripts that Roboto lacks fall back to Noto Sans CJK, then
// DejaVu Sans. Font families the app names that we lack map to ones we have ("Menlo" to DejaVu Sans
// Mono, the icon fonts to Material Icons). Byte offsets index the UTF-8 text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/geometry.h"
#include "platform/ui/text_style.h"

namespace pelmora::ui {

struct TextLayoutOptions {
    std::string text; // used when `span` has no text and no children
    TextStyle style;  // the base style (already merged with the defaults by the caller)
    std::optional<TextSpan> span;
    TextAlign align = TextAlign::Start;
    std::optional<int> maxLines;
    TextOverflow overflow = TextOverflow::Clip;
    bool softWrap = true;
    // Extra attributes over byte ranges: underlines for an input method's composition.
    struct Underline {
        int start, end;
    };
    std::vector<Underline> underlines;
};

class TextLayout {
public:
    TextLayout(const TextLayoutOptions& options, double maxWidth);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    Size size() const { return size_; }
    // The width of the longest word, and of the text on one line.
    double minIntrinsicWidth() const;
    double maxIntrinsicWidth() const;
    bool exceededMaxLines() const { return exceeded_; }

    void paint(Canvas& canvas, Offset at) const;
    // The byte offset nearest to a point, and the caret's box before a byte offset.
    int offsetAt(Offset point) const;
    Rect caretRect(int byteOffset) const;
    std::vector<Rect> selectionRects(int start, int end) const;
    const std::string& text() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Size size_;
    bool exceeded_ = false;
};

// The family names the app may use, resolved to installed fonts; for tests and the text field.
std::string resolvedFontFamily(const std::string& family);

} // namespace pelmora::ui
