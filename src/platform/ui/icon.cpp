#include "platform/ui/icon.h"

#include "platform/ui/box.h"
#include "platform/ui/text.h"
#include "platform/ui/text_editing.h"

namespace pelmora::ui {

std::string IconData::glyphs() const {
    if (!name.empty())
        return name;
    return utf8::encode(std::u32string(1, static_cast<char32_t>(codePoint)));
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
