// Text on the screen: Text for one style, RichText for spans of several, DefaultTextStyle for what
// the text below it inherits.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/text_style.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

struct DefaultTextStyle {
    TextStyle style;
    TextAlign textAlign = TextAlign::Start;
    Widget child;
    Key key;
    bool updateShouldNotify(const DefaultTextStyle& old) const {
        return style != old.style || textAlign != old.textAlign;
    }
    // The style text under `context` starts from.
    static TextStyle of(BuildContext& context);
};

struct RichText {
    TextSpan text;
    TextAlign textAlign = TextAlign::Start;
    std::optional<int> maxLines;
    TextOverflow overflow = TextOverflow::Clip;
    bool softWrap = true;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

struct Text {
    std::string data;
    TextStyle style;
    std::optional<TextAlign> textAlign;
    std::optional<int> maxLines;
    TextOverflow overflow = TextOverflow::Clip;
    bool softWrap = true;
    Key key;
    Widget build(BuildContext& context) const;
};

} // namespace pelmora::ui
