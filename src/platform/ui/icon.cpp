#include "platform/ui/icon.h"

#include "platform/ui/box.h"
#include "platform/ui/text.h"

namespace pelmora::ui {

std::string IconData::glyphs() const {
    if (!name.empty())
        return name;
    std::string out;
    std::uint32_t c = codePoint;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

Widget Icon::build(BuildContext& context) const {
    TextStyle inherited = DefaultTextStyle::of(context);
    Color c = color.value_or(inherited.color.value_or(0xFF000000));
    return SizedBox{
        .width = size,
        .height = size,
        .child = Center{.child = RichText{.text = {.text = icon.glyphs(),
                                                   .style = {.color = c,
                                                             .fontSize = size,
                                                             .fontFamily = icon.fontFamily,
                                                             .height = 1.0,
                                                             .letterSpacing = 0.0}},
                                          .softWrap = false}},
    };
}

} // namespace pelmora::ui
