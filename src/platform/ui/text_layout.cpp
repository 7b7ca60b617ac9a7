/*
 * Turns styled text into a Pango layout, measures it and paints it through cairo. The constructor
 * does the heavy work: it joins the spans into one UTF-8 string with byte-ranged attributes,
 * applies width, ellipsis and alignment, and fixes the size that layout code reads. Painting, hit
 * testing, caret and selection then query that same layout, and they share one horizontal offset,
 * which must be applied the same way in each or the caret drifts from the glyphs. All text
 * positions going in and out are byte offsets, not character counts.
 */
#include "platform/ui/text_layout.h"

#include <pango/pangocairo.h>

#include <climits>
#include <cmath>

#include "platform/ui/detail/native.h"

namespace pelmora::ui {

namespace {

// Begins with a comma because it is appended to the chosen family: "Roboto" becomes "Roboto,Noto
// Sans CJK SC,DejaVu Sans", a list Pango searches in order for glyphs the first font lacks.
constexpr const char* kFallbacks = ",Noto Sans CJK SC,DejaVu Sans";

// Hinting and glyph rounding are off so that advances stay fractional; the constructor of
// TextLayout does the rounding once, for the whole box. Copying is deleted because a copy would
// release the same two objects twice.
struct Fonts {
    PangoFontMap* map;
    PangoContext* context;
    Fonts() {
        map = pango_cairo_font_map_new();
        context = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~Fonts() {
        g_object_unref(context);
        g_object_unref(map);
    }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
};

// One font map and context per thread, built on first use, so threads laying out text do not share
// Pango state.
Fonts& fonts() {
    static thread_local Fonts instance;
    return instance;
}

struct FamilyChoice {
    std::string family;
    std::optional<PangoWeight> weight;
};

// The weight comes from the family name: "Roboto-Medium" is family Roboto at medium weight. A name
// not listed passes through unchanged, and describe() then gives it normal weight.
FamilyChoice chooseFamily(const std::string& family) {
    if (family == "Roboto-Regular" || family == "Roboto" || family.empty())
        return {"Roboto", PANGO_WEIGHT_NORMAL};
    if (family == "Roboto-Medium")
        return {"Roboto", PANGO_WEIGHT_MEDIUM};
    if (family == "Roboto-Bold")
        return {"Roboto", PANGO_WEIGHT_BOLD};
    if (family == "Menlo")
        return {"DejaVu Sans Mono", std::nullopt};
    if (family == "iconfont" || family == "Outline Material Icons" || family == "Material Icons" ||
        family == "MaterialIcons")
        return {"Material Icons", std::nullopt};
    return {family, std::nullopt};
}

// The caller must free the result. The size is absolute, in Pango units of 1/1024, so 14 becomes
// 14336 and is not scaled by the resolution as points would be.
PangoFontDescription* describe(const TextStyle& style) {
    PangoFontDescription* d = pango_font_description_new();
    FamilyChoice choice = chooseFamily(style.fontFamily.value_or("Roboto-Regular"));
    std::string families = choice.family + kFallbacks;
    pango_font_description_set_family(d, families.c_str());
    pango_font_description_set_weight(d, choice.weight.value_or(PANGO_WEIGHT_NORMAL));
    pango_font_description_set_style(d,
                                     style.italic.value_or(false) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, style.fontSize.value_or(14) * PANGO_SCALE);
    return d;
}

// Covers the bytes from start up to, but not including, end. The list takes ownership of each
// attribute, so none is freed here, while the font description is copied and must be.
void addStyle(PangoAttrList* list, const TextStyle& style, unsigned start, unsigned end) {
    auto put = [&](PangoAttribute* a) {
        a->start_index = start;
        a->end_index = end;
        pango_attr_list_insert(list, a);
    };
    PangoFontDescription* d = describe(style);
    put(pango_attr_font_desc_new(d));
    pango_font_description_free(d);
    if (style.color) {
        // Pango colours have 16 bits a channel; multiplying by 257 maps 255 exactly to 65535.
        Color c = *style.color;
        put(pango_attr_foreground_new(guint16(c.red() * 257), guint16(c.green() * 257),
                                      guint16(c.blue() * 257)));
        // Pango reads an alpha of 0 as not set and would paint opaque, so a fully transparent
        // colour is stored as 257 of 65535, which is practically invisible.
        put(pango_attr_foreground_alpha_new(guint16(std::max(1, c.alpha()) * 257)));
    }
    if (style.letterSpacing)
        put(pango_attr_letter_spacing_new(int(*style.letterSpacing * PANGO_SCALE)));
    if (style.height)
        put(pango_attr_line_height_new(*style.height));
    if (style.decoration == TextDecoration::Underline)
        put(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style.decoration == TextDecoration::LineThrough)
        put(pango_attr_strikethrough_new(TRUE));
    if (style.decorationColor && style.decoration && *style.decoration != TextDecoration::None) {
        Color c = *style.decorationColor;
        guint16 r = guint16(c.red() * 257), g = guint16(c.green() * 257), b = guint16(c.blue() * 257);
        put(*style.decoration == TextDecoration::Underline ? pango_attr_underline_color_new(r, g, b)
                                                           : pango_attr_strikethrough_color_new(r, g, b));
    }
}

// Depth first, a span's own text before its children, each with the style merged from its
// ancestors. "Hi " with a child "you" gives ranges 0-3 and 3-6. A span without text adds no
// attributes but still passes its style down.
void flatten(const TextSpan& span, const TextStyle& inherited, std::string& text, PangoAttrList* list) {
    TextStyle style = inherited.merge(span.style);
    unsigned start = unsigned(text.size());
    text += span.text;
    if (!span.text.empty())
        addStyle(list, style, start, unsigned(text.size()));
    for (auto& child : span.children)
        flatten(child, style, text, list);
}

} // namespace

std::string resolvedFontFamily(const std::string& family) {
    return chooseFamily(family).family;
}

// Fields set in the argument win and unset ones keep this style's value, so a child cancels an
// inherited underline by setting the decoration to None, not by leaving it out.
TextStyle TextStyle::merge(const TextStyle& o) const {
    TextStyle s = *this;
    if (o.color)
        s.color = o.color;
    if (o.fontSize)
        s.fontSize = o.fontSize;
    if (o.fontFamily)
        s.fontFamily = o.fontFamily;
    if (o.italic)
        s.italic = o.italic;
    if (o.height)
        s.height = o.height;
    if (o.letterSpacing)
        s.letterSpacing = o.letterSpacing;
    if (o.decoration)
        s.decoration = o.decoration;
    if (o.decorationColor)
        s.decorationColor = o.decorationColor;
    return s;
}

TextStyle defaultTextStyle() {
    return TextStyle{
        .color = Color(0xFF000000), .fontSize = 14.0, .fontFamily = std::string("Roboto-Regular")};
}

// Joins in the same order as flatten(), so byte offsets in this string match those of a layout
// made from the span.
std::string TextSpan::plainText() const {
    std::string out = text;
    for (auto& c : children)
        out += c.plainText();
    return out;
}

struct TextLayout::Impl {
    PangoLayout* layout = nullptr;
    std::string text;
    Color color;
    // Negative means nothing is clipped.
    double clipHeight = -1;
    double offsetX = 0; // pango's left edge of the logical box
    ~Impl() {
        if (layout)
            g_object_unref(layout);
    }
};

TextLayout::TextLayout(const TextLayoutOptions& options, double maxWidth) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.layout = pango_layout_new(fonts().context);
    PangoAttrList* list = pango_attr_list_new();
    TextStyle base = defaultTextStyle().merge(options.style);
    m.color = base.color.value_or(Color(0xFF000000));
    // A span with text or children takes precedence over the plain text.
    if (options.span && (!options.span->text.empty() || !options.span->children.empty()))
        flatten(*options.span, base, m.text, list);
    else {
        m.text = options.text;
        addStyle(list, base, 0, unsigned(m.text.size()));
    }
    // These ranges are byte offsets into the joined text and lie over the style attributes,
    // leaving font and colour alone.
    for (auto& u : options.underlines) {
        PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        a->start_index = unsigned(std::max(0, u.start));
        a->end_index = unsigned(std::max(u.start, u.end));
        pango_attr_list_insert(list, a);
    }
    pango_layout_set_text(m.layout, m.text.c_str(), int(m.text.size()));
    // The attributes cover no characters when the text is empty; the layout's own font still gives
    // it one line's height, so an empty field does not collapse.
    PangoFontDescription* d = describe(base);
    pango_layout_set_font_description(m.layout, d);
    pango_font_description_free(d);
    pango_layout_set_attributes(m.layout, list);
    pango_attr_list_unref(list);
    pango_layout_set_wrap(m.layout, PANGO_WRAP_WORD_CHAR);

    bool bounded = std::isfinite(maxWidth) && maxWidth >= 0;
    bool ellipsis = options.overflow == TextOverflow::Ellipsis;
    if (bounded && (options.softWrap || ellipsis))
        pango_layout_set_width(m.layout, int(maxWidth * PANGO_SCALE));
    // A negative height tells Pango to count lines instead of units: maxLines 2 becomes -2.
    // Without a limit, wrapped text gets a huge count and unwrapped text one line.
    if (ellipsis && bounded) {
        pango_layout_set_ellipsize(m.layout, PANGO_ELLIPSIZE_END);
        int lines = options.maxLines.value_or(options.softWrap ? INT_MAX / 2 : 1);
        pango_layout_set_height(m.layout, -std::max(1, lines));
    }
    if (!options.softWrap && !ellipsis)
        pango_layout_set_width(m.layout, -1);

    PangoRectangle logical;
    pango_layout_get_pixel_extents(m.layout, nullptr, &logical);
    double width = 0;
    {
        PangoRectangle ext;
        pango_layout_get_extents(m.layout, nullptr, &ext);
        width = double(ext.width) / PANGO_SCALE;
    }
    // Align the lines within the width the text takes, not within the width it may take.
    PangoAlignment alignment = PANGO_ALIGN_LEFT;
    if (options.align == TextAlign::Center)
        alignment = PANGO_ALIGN_CENTER;
    else if (options.align == TextAlign::Right || options.align == TextAlign::End)
        alignment = PANGO_ALIGN_RIGHT;
    if (options.align == TextAlign::Justify)
        pango_layout_set_justify(m.layout, TRUE);
    // The width has to be measured before this, while the lines are still left aligned. With 300
    // allowed and a longest line of 120.4, the box becomes 121 and shorter lines are centred in
    // that. Rounding down instead could wrap the longest line again.
    if (alignment != PANGO_ALIGN_LEFT && pango_layout_get_width(m.layout) > 0) {
        pango_layout_set_width(m.layout, int(std::ceil(width) * PANGO_SCALE));
        pango_layout_set_alignment(m.layout, alignment);
    }
    PangoRectangle ext;
    pango_layout_get_extents(m.layout, nullptr, &ext);
    m.offsetX = pango_layout_get_width(m.layout) > 0 ? 0 : double(ext.x) / PANGO_SCALE;
    double height = double(ext.height) / PANGO_SCALE;
    int lines = pango_layout_get_line_count(m.layout);
    exceeded_ = pango_layout_is_ellipsized(m.layout);
    // Without an ellipsis, extra lines stay in the layout and are only clipped when painted. For
    // maxLines 2 the iterator steps once, and the bottom of the second line becomes the height.
    if (options.maxLines && lines > *options.maxLines) {
        exceeded_ = true;
        PangoLayoutIter* iter = pango_layout_get_iter(m.layout);
        for (int i = 0; i < *options.maxLines - 1; ++i)
            pango_layout_iter_next_line(iter);
        int y0, y1;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        pango_layout_iter_free(iter);
        height = double(y1) / PANGO_SCALE;
        m.clipHeight = height;
    }
    if (m.text.empty()) {
        width = 0;
    }
    // The small allowance absorbs a stray Pango unit (1/1024): 20.0005 stays 20, while 20.3
    // becomes 21.
    size_ = {std::ceil(width - 0.001), std::ceil(height - 0.001)};
}

TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

double TextLayout::minIntrinsicWidth() const {
    // Lay the text out at width zero: every word on its own line.
    PangoLayout* copy = pango_layout_copy(impl_->layout);
    // Works on a copy so the painted layout keeps its settings. Ellipsis must go, or the text
    // would be cut instead of wrapped, and wrapping is by whole words because the layout's own
    // mode would split them into characters.
    pango_layout_set_ellipsize(copy, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_height(copy, -1);
    pango_layout_set_wrap(copy, PANGO_WRAP_WORD);
    pango_layout_set_width(copy, 0);
    PangoRectangle ext;
    pango_layout_get_extents(copy, nullptr, &ext);
    g_object_unref(copy);
    return std::ceil(double(ext.width) / PANGO_SCALE);
}

double TextLayout::maxIntrinsicWidth() const {
    PangoLayout* copy = pango_layout_copy(impl_->layout);
    pango_layout_set_ellipsize(copy, PANGO_ELLIPSIZE_NONE);
    // With no width only the text's own line breaks remain, so this is the longest unwrapped line.
    pango_layout_set_width(copy, -1);
    PangoRectangle ext;
    pango_layout_get_extents(copy, nullptr, &ext);
    g_object_unref(copy);
    return std::ceil(double(ext.width) / PANGO_SCALE);
}

void TextLayout::paint(Canvas& canvas, Offset at) const {
    cairo_t* cr = canvas.impl().cr;
    cairo_save(cr);
    // Clips at the last kept line, with 2 units spare on each side for glyphs that overhang their
    // box.
    if (impl_->clipHeight >= 0) {
        cairo_rectangle(cr, at.x - 2, at.y, size_.width + 4, impl_->clipHeight);
        cairo_clip(cr);
    }
    Color c = impl_->color;
    cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.alpha() / 255.0);
    // Shifts the layout so that its logical left edge lands on at.x; caretRect() and
    // selectionRects() subtract the same offset.
    cairo_move_to(cr, at.x - impl_->offsetX, at.y);
    pango_cairo_show_layout(cr, impl_->layout);
    cairo_restore(cr);
}

// Pango gives the start of the character hit and how many characters to step past when the point
// is in its trailing half. In "a你b", a hit on the right half of 你 gives index 1 and trailing 1, so
// the result is 4, as that character takes three bytes.
int TextLayout::offsetAt(Offset point) const {
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(impl_->layout, int((point.x + impl_->offsetX) * PANGO_SCALE),
                             int(point.y * PANGO_SCALE), &index, &trailing);
    const char* text = impl_->text.c_str();
    const char* p = text + index;
    for (int i = 0; i < trailing && *p; ++i)
        p = g_utf8_next_char(p);
    return int(p - text);
}

// The reverse of offsetAt(). Out-of-range offsets are clamped to the text, and the rectangle has
// no width, so whoever draws the caret chooses its thickness.
Rect TextLayout::caretRect(int byteOffset) const {
    byteOffset = std::clamp(byteOffset, 0, int(impl_->text.size()));
    PangoRectangle strong;
    pango_layout_get_cursor_pos(impl_->layout, byteOffset, &strong, nullptr);
    double x = double(strong.x) / PANGO_SCALE - impl_->offsetX, y = double(strong.y) / PANGO_SCALE;
    double h = double(strong.height) / PANGO_SCALE;
    return Rect::fromLTWH(x, y, 0, h);
}

// Start and end may come in either order, as when a selection is dragged backwards; an empty one
// gives no rectangles.
std::vector<Rect> TextLayout::selectionRects(int start, int end) const {
    std::vector<Rect> out;
    if (start > end)
        std::swap(start, end);
    start = std::clamp(start, 0, int(impl_->text.size()));
    end = std::clamp(end, 0, int(impl_->text.size()));
    if (start == end)
        return out;
    PangoLayoutIter* iter = pango_layout_get_iter(impl_->layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        int y0, y1;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        PangoRectangle lineRect;
        pango_layout_iter_get_line_extents(iter, nullptr, &lineRect);
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(line, start, end, &ranges, &count);
        // A line can yield several ranges, since a selection that is continuous in the text may be
        // split on screen where left-to-right and right-to-left text mix.
        for (int i = 0; i < count; ++i) {
            double x0 = double(ranges[2 * i]) / PANGO_SCALE - impl_->offsetX;
            double x1 = double(ranges[2 * i + 1]) / PANGO_SCALE - impl_->offsetX;
            if (x1 > x0)
                out.push_back(Rect{x0, double(y0) / PANGO_SCALE, x1, double(y1) / PANGO_SCALE});
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return out;
}

const std::string& TextLayout::text() const {
    return impl_->text;
}

} // namespace pelmora::ui
