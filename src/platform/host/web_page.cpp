/*
 * Turns a page's HTML into laid-out, drawable content: litehtml parses and lays out, and calls
 * back into Container, which measures and draws with Pango and Cairo. Nothing is fetched here; a
 * parse gathers the addresses of style sheets it lacks, pictures are asked for through a callback,
 * and the caller hands both back under exactly the same address. A sheet takes effect at the next
 * parse(), a picture at the next layout() and draw(). So the order is construct, parse, add sheets
 * and parse again, lay out, then draw and tap. Container holds the state these steps share and
 * outlives each document made over it.
 */
#include "platform/host/web_page.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <litehtml/litehtml.h>
#include <litehtml/url.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace pelmora::host::detail {
namespace {

// What every page gets before its own style: the usual look of HTML's elements.
constexpr const char* kDefaultStyle = R"(
html, address, article, aside, blockquote, body, center, dd, details, dialog, dir, div, dl, dt,
fieldset, figcaption, figure, footer, form, h1, h2, h3, h4, h5, h6, header, hgroup, hr, legend,
main, menu, nav, ol, p, pre, section, summary, ul { display: block; }
head, link, meta, noscript, script, style, template, title, datalist, area, base { display: none; }
li { display: list-item; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
col { display: table-column; }
colgroup { display: table-column-group; }
th { font-weight: bold; text-align: center; }
img { display: inline-block; }
html { color: #000000; }
body { margin: 8px; line-height: 1.4; }
p, blockquote, figure, dl, fieldset, form { margin: 1em 0; }
ul, ol, menu, dir { margin: 1em 0; padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ol, ul ol, ol ul { margin-top: 0; margin-bottom: 0; }
ul ul { list-style-type: circle; }
dd { margin-left: 40px; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
h1 { font-size: 2em; margin: 0.67em 0; }
h2 { font-size: 1.5em; margin: 0.83em 0; }
h3 { font-size: 1.17em; margin: 1em 0; }
h4 { margin: 1.33em 0; }
h5 { font-size: 0.83em; margin: 1.67em 0; }
h6 { font-size: 0.67em; margin: 2.33em 0; }
h1, h2, h3, h4, h5, h6, b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; margin: 1em 0; }
big { font-size: 1.17em; }
small, sub, sup { font-size: 0.83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
s, strike, del { text-decoration: line-through; }
u, ins { text-decoration: underline; }
center { text-align: center; }
hr { border-style: solid; border-width: 1px 0 0 0; border-color: #c8c8c8; margin: 0.5em 0; }
a[href] { color: #1a62c8; text-decoration: underline; }
)";

constexpr const char* kSansFamilies = "Roboto,Noto Sans CJK SC,DejaVu Sans";
constexpr const char* kSerifFamilies = "Noto Serif CJK SC,DejaVu Serif,Noto Sans CJK SC";
constexpr const char* kMonospaceFamilies = "DejaVu Sans Mono,Noto Sans Mono CJK SC";

// The largest picture kept, in pixels; a larger one is scaled down as it decodes.
constexpr double kMostPicturePixels = 4096.0 * 4096.0;
// Counts the sheets held and the ones still wanted together, so sheets that import further sheets
// cannot make the page ask without end.
constexpr std::size_t kMostStyleSheets = 32;

litehtml::context& defaultContext() {
    static litehtml::context context = [] {
        litehtml::context made;
        made.load_master_stylesheet(kDefaultStyle);
        return made;
    }();
    return context;
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Takes off quotes as well as white space, so a quoted family name such as 'Noto Serif' comes out
// bare. Text of nothing but such characters gives an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\"'");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n\"'");
    return text.substr(first, last - first + 1);
}

// A CSS family list as Pango takes it, the generic names made real and the Chinese fallback last.
std::string pangoFamilies(const char* css) {
    std::string families;
    std::string list = css ? css : "";
    // For "Arial, serif" the first piece ends at the comma and is kept; the second finds no
    // further comma, so its end is clamped to the list's length, and the serif families take its
    // place. `start` then lies past the end and the loop stops. A null or empty list runs once,
    // adds nothing and leaves only the sans families.
    std::size_t start = 0;
    while (start <= list.size()) {
        const auto end = std::min(list.find(',', start), list.size());
        std::string name = trimmed(list.substr(start, end - start));
        const std::string lower = lowerCase(name);
        if (lower == "sans-serif" || lower == "system-ui" || lower == "-apple-system")
            name = kSansFamilies;
        else if (lower == "serif")
            name = kSerifFamilies;
        else if (lower == "monospace")
            name = kMonospaceFamilies;
        if (!name.empty())
            families += (families.empty() ? "" : ",") + name;
        start = end + 1;
    }
    return families + (families.empty() ? "" : ",") + kSansFamilies;
}

void setColor(cairo_t* cairo, const litehtml::web_color& color) {
    cairo_set_source_rgba(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          color.alpha / 255.0);
}

// Adds the outline to the current path and leaves it to the caller to clip or fill. Each corner
// uses its horizontal radius, held to half the shorter side so that neighbouring arcs cannot
// overlap: in a box of 100 by 40 a radius of 30 becomes 20.
void roundedRectangle(cairo_t* cairo, const litehtml::position& box,
                      const litehtml::border_radiuses& radius) {
    const double x = box.x, y = box.y, w = box.width, h = box.height;
    const auto limit = [&](int r) { return std::clamp<double>(r, 0, std::min(w, h) / 2); };
    const double tl = limit(radius.top_left_x), tr = limit(radius.top_right_x);
    const double br = limit(radius.bottom_right_x), bl = limit(radius.bottom_left_x);
    if (tl == 0 && tr == 0 && br == 0 && bl == 0) {
        cairo_rectangle(cairo, x, y, w, h);
        return;
    }
    // Starts afresh so that no line runs from an earlier point to the first arc. Cairo joins each
    // arc to the one before with a straight edge, and since y grows downwards the rising angles go
    // clockwise from the top right corner.
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, x + w - tr, y + tr, tr, -M_PI / 2, 0);
    cairo_arc(cairo, x + w - br, y + h - br, br, 0, M_PI / 2);
    cairo_arc(cairo, x + bl, y + h - bl, bl, M_PI / 2, M_PI);
    cairo_arc(cairo, x + tl, y + tl, tl, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
}

struct Picture {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{nullptr,
                                                                               cairo_surface_destroy};
    int width = 0;
    int height = 0;
};

struct GObjectRelease {
    void operator()(void* object) const { g_object_unref(object); }
};

// Decodes any picture format gdk-pixbuf knows into a premultiplied Cairo surface.
std::optional<Picture> decodePicture(const std::vector<std::byte>& bytes) {
    // The loader owns the pixbuf taken from it further down, so the pixels are copied out before
    // it is released on return.
    std::unique_ptr<GdkPixbufLoader, GObjectRelease> loader(gdk_pixbuf_loader_new());
    g_signal_connect(loader.get(), "size-prepared",
                     G_CALLBACK(+[](GdkPixbufLoader* self, int width, int height, gpointer) {
                         // The product is taken in double because two large ints could overflow. A
                         // picture of 8192 by 8192 has four times the limit, so `shrink` is 0.5
                         // and it decodes to 4096 by 4096; a very thin one keeps at least one
                         // pixel a side.
                         const double pixels = static_cast<double>(width) * height;
                         if (pixels > kMostPicturePixels) {
                             const double shrink = std::sqrt(kMostPicturePixels / pixels);
                             gdk_pixbuf_loader_set_size(self, std::max(1, static_cast<int>(width * shrink)),
                                                        std::max(1, static_cast<int>(height * shrink)));
                         }
                     }),
                     nullptr);
    GError* error = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                                                 bytes.size(), &error);
    // The loader has to be closed before it is released, even after a failed write. That failure
    // has already filled `error`, and GLib must not be given an error that is set, so null is
    // passed then.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
    if (error)
        g_error_free(error);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!written || !closed || !pixbuf)
        return std::nullopt;
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int sourceStride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* source = gdk_pixbuf_read_pixels(pixbuf);
    Picture picture;
    picture.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // Checked before the data is touched: a surface Cairo could not create has no pixels to write
    // to. Fewer than three channels would leave no green and blue to read.
    if (cairo_surface_status(picture.surface.get()) != CAIRO_STATUS_SUCCESS || channels < 3)
        return std::nullopt;
    // Cairo wants a flush before its pixels are written directly and mark_dirty afterwards, or it
    // may go on using what it had cached.
    cairo_surface_flush(picture.surface.get());
    unsigned char* target = cairo_image_surface_get_data(picture.surface.get());
    const int targetStride = cairo_image_surface_get_stride(picture.surface.get());
    for (int row = 0; row < height; ++row) {
        const guchar* in = source + static_cast<std::ptrdiff_t>(row) * sourceStride;
        auto* out =
            reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(row) * targetStride);
        for (int column = 0; column < width; ++column, in += channels) {
            const unsigned a = alpha ? in[3] : 255;
            // Cairo's ARGB32 stores colours already multiplied by alpha, as one native-endian
            // word. Adding 127 rounds to nearest: at alpha 128 a value of 200 gives (25600 + 127)
            // / 255 = 100. With alpha 255 a value comes out unchanged.
            const auto premultiply = [a](unsigned value) { return (value * a + 127) / 255; };
            out[column] =
                (a << 24) | (premultiply(in[0]) << 16) | (premultiply(in[1]) << 8) | premultiply(in[2]);
        }
    }
    cairo_surface_mark_dirty(picture.surface.get());
    picture.width = width;
    picture.height = height;
    return picture;
}

// Owns the Pango description, so a copy would free it twice; fonts are kept behind unique_ptr for
// that reason. `ascent` is the rounded value told to the layout, which draw_text needs again to
// find the baseline.
struct Font {
    PangoFontDescription* description = nullptr;
    unsigned decoration = 0;
    int ascent = 0;
    ~Font() { pango_font_description_free(description); }
};

} // namespace

std::optional<std::string> webAddress(const std::string& address) {
    // Only http and https addresses with a host pass, whatever the case of the scheme. import_css
    // relies on this to keep other schemes out of the list of wanted sheets.
    const litehtml::url parsed(trimmed(address));
    const std::string scheme = lowerCase(parsed.scheme());
    if ((scheme != "http" && scheme != "https") || !parsed.has_authority())
        return std::nullopt;
    return parsed.string();
}

namespace {

// The drawing side that the HTML engine calls back.
class Container final : public litehtml::document_container {
public:
    Container() {
        // The default font map belongs to Pango and is not released here. The measuring context
        // gets the same options and language as the layouts draw_text makes, because a width
        // measured under other settings might not match the text drawn into it.
        fontMap_ = pango_cairo_font_map_get_default();
        measuring_.reset(pango_font_map_create_context(fontMap_));
        cairo_font_options_t* options = fontOptions();
        pango_cairo_context_set_font_options(measuring_.get(), options);
        cairo_font_options_destroy(options);
        pango_context_set_language(measuring_.get(), pango_language_from_string("zh-cn"));
        layout_.reset(pango_layout_new(measuring_.get()));
    }

    std::string url;
    std::string base;
    std::string title;
    std::map<std::string, std::string> styleSheets;
    std::set<std::string> missingStyleSheets;
    std::map<std::string, Picture> pictures;
    // Addresses already met by load_image, marked before wantPicture runs, so a picture used many
    // times is asked for once. parse() leaves the set alone: a second parse does not ask again,
    // nor does a picture that failed to decode get another request.
    std::set<std::string> askedPictures;
    std::function<void(const std::string&)> wantPicture;
    std::optional<std::string> clickedLink;
    // Refilled by each draw, in drawing order, with boxes in the drawing's own coordinates, so the
    // scroll offset is already taken off.
    std::vector<DrawnText> drawn;
    double viewportWidth = 0;
    double viewportHeight = 0;

    std::string resolve(const std::string& reference, const std::string& against = {}) const {
        // The first of these that is not empty serves as the base: `against`, such as a style
        // sheet's address, then the page's own base, then its url. If resolving throws, the
        // reference comes back as it was.
        const std::string& from = against.empty() ? (base.empty() ? url : base) : against;
        try {
            return litehtml::resolve(litehtml::url(from), litehtml::url(trimmed(reference))).string();
        } catch (const std::exception&) {
            return reference;
        }
    }

    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* metrics) override {
        auto font = std::make_unique<Font>();
        font->description = pango_font_description_new();
        pango_font_description_set_family(font->description, pangoFamilies(faceName).c_str());
        // Pango counts 1024 units to the pixel here, so 16 px becomes 16384. An absolute size
        // keeps the screen's dpi out of it, and a size of zero or less counts as one.
        pango_font_description_set_absolute_size(font->description, std::max(size, 1) * PANGO_SCALE);
        pango_font_description_set_weight(font->description,
                                          static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
        pango_font_description_set_style(
            font->description, italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        font->decoration = decoration;
        PangoFontMetrics* fontMetrics = pango_context_get_metrics(measuring_.get(), font->description,
                                                                  pango_language_from_string("zh-cn"));
        const int ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(fontMetrics));
        const int descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(fontMetrics));
        pango_font_metrics_unref(fontMetrics);
        font->ascent = ascent;
        if (metrics) {
            metrics->ascent = ascent;
            metrics->descent = descent;
            metrics->height = ascent + descent;
            metrics->x_height = std::max(1, size / 2);
            // Has the engine pass spaces to draw_text too, which records them with the words and
            // lets an underline run on between them.
            metrics->draw_spaces = true;
        }
        // The font's address serves as its handle; fonts_ keeps the font alive until delete_font
        // gets the same handle back.
        const auto handle = reinterpret_cast<litehtml::uint_ptr>(font.get());
        fonts_[handle] = std::move(font);
        return handle;
    }

    void delete_font(litehtml::uint_ptr font) override { fonts_.erase(font); }

    int text_width(const char* text, litehtml::uint_ptr handle) override {
        const Font* font = fontOf(handle);
        if (!font)
            return 0;
        // One layout is reused for all measuring, so font and text are both set anew on each call.
        // The result is rounded up, 2.5 px to 3, so that a word's box is not narrower than the
        // word.
        pango_layout_set_font_description(layout_.get(), font->description);
        pango_layout_set_text(layout_.get(), text, -1);
        int width = 0;
        pango_layout_get_size(layout_.get(), &width, nullptr);
        return PANGO_PIXELS_CEIL(width);
    }

    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr handle,
                   litehtml::web_color color, const litehtml::position& pos) override {
        const Font* font = fontOf(handle);
        if (!font || !text)
            return;
        const bool blank = std::all_of(text, text + std::strlen(text), [](char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r';
        });
        // Blank text has nothing to paint unless it carries a line, such as the underline of a
        // link's spaces. It is still recorded, or the words in `drawn` would run together.
        if (blank && font->decoration == 0) {
            drawn.push_back({text,
                             {static_cast<double>(pos.x), static_cast<double>(pos.y),
                              static_cast<double>(pos.width), static_cast<double>(pos.height)}});
            return;
        }
        auto* cairo = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cairo);
        applyClips(cairo);
        std::unique_ptr<PangoLayout, GObjectRelease> layout(pango_cairo_create_layout(cairo));
        cairo_font_options_t* options = fontOptions();
        pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options);
        cairo_font_options_destroy(options);
        pango_context_set_language(pango_layout_get_context(layout.get()),
                                   pango_language_from_string("zh-cn"));
        // Needed because the context was changed after the layout was made; the layout does not
        // notice that by itself.
        pango_layout_context_changed(layout.get());
        pango_layout_set_font_description(layout.get(), font->description);
        pango_layout_set_text(layout.get(), text, -1);
        if (font->decoration) {
            PangoAttrList* attributes = pango_attr_list_new();
            if (font->decoration & litehtml::font_decoration_underline)
                pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (font->decoration & litehtml::font_decoration_linethrough)
                pango_attr_list_insert(attributes, pango_attr_strikethrough_new(true));
            if (font->decoration & litehtml::font_decoration_overline)
                pango_attr_list_insert(attributes, pango_attr_overline_new(PANGO_OVERLINE_SINGLE));
            pango_layout_set_attributes(layout.get(), attributes);
            pango_attr_list_unref(attributes);
        }
        // Pango places a layout by its top, but the text on a line has to share a baseline, and a
        // fallback font can have a taller ascent. With pos.y 100, an ascent of 15 and a layout
        // baseline of 18, drawing starts at 97 and the baseline falls on 115.
        const double baseline = pango_layout_get_baseline(layout.get()) / static_cast<double>(PANGO_SCALE);
        setColor(cairo, color);
        cairo_move_to(cairo, pos.x, pos.y + font->ascent - baseline);
        pango_cairo_show_layout(cairo, layout.get());
        cairo_restore(cairo);
        drawn.push_back({text,
                         {static_cast<double>(pos.x), static_cast<double>(pos.y),
                          static_cast<double>(pos.width), static_cast<double>(pos.height)}});
    }

    // CSS counts 96 pixels and 72 points to the inch, so 12 pt is 16 px.
    int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "sans-serif"; }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        auto* cairo = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cairo);
        applyClips(cairo);
        const auto& box = marker.pos;
        if (const Picture* picture = pictureOf(marker.image, marker.baseurl)) {
            drawPicture(cairo, *picture, box.x, box.y, box.width, box.height);
        } else {
            setColor(cairo, marker.color);
            const double radius = std::min(box.width, box.height) / 2.0;
            switch (marker.marker_type) {
            case litehtml::list_style_type_none:
                break;
            case litehtml::list_style_type_circle:
                cairo_set_line_width(cairo, 1);
                // The one-pixel line is centred on its path, so half a pixel is taken off the
                // radius to stay inside the box: a box of 8 draws at 3.5 and reaches 4.
                cairo_arc(cairo, box.x + box.width / 2.0, box.y + box.height / 2.0,
                          std::max(radius - 0.5, 0.5), 0, 2 * M_PI);
                cairo_stroke(cairo);
                break;
            case litehtml::list_style_type_square:
                cairo_rectangle(cairo, box.x, box.y, box.width, box.height);
                cairo_fill(cairo);
                break;
            case litehtml::list_style_type_disc:
                cairo_arc(cairo, box.x + box.width / 2.0, box.y + box.height / 2.0, radius, 0, 2 * M_PI);
                cairo_fill(cairo);
                break;
            default: {
                // The state is restored first because draw_text saves and clips for itself, and
                // this case returns past the restore at the end. The number is aligned to the
                // right edge of the box: with the box at x 20 and 10 wide, a number 14 wide starts
                // at 16 and ends at 30.
                cairo_restore(cairo);
                const std::string number = std::to_string(marker.index) + ".";
                const int width = text_width(number.c_str(), marker.font);
                litehtml::position at = box;
                at.x = box.x + box.width - width;
                draw_text(hdc, number.c_str(), marker.font, marker.color, at);
                return;
            }
            }
        }
        cairo_restore(cairo);
    }

    void load_image(const char* src, const char* baseurl, bool) override {
        if (!src || !*src)
            return;
        const std::string address = resolve(src, baseurl ? baseurl : "");
        if (pictures.contains(address) || !askedPictures.insert(address).second)
            return;
        if (wantPicture)
            wantPicture(address);
    }

    void get_image_size(const char* src, const char* baseurl, litehtml::size& size) override {
        // A picture that is not there yet is reported as zero by zero, so the page has to be laid
        // out again after it arrives for it to get its room.
        if (const Picture* picture = pictureOf(src ? src : "", baseurl)) {
            size.width = picture->width;
            size.height = picture->height;
        } else {
            size.width = size.height = 0;
        }
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& paint) override {
        auto* cairo = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cairo);
        applyClips(cairo);
        roundedRectangle(cairo, paint.clip_box, paint.border_radius);
        cairo_clip(cairo);
        if (paint.color.alpha) {
            setColor(cairo, paint.color);
            cairo_paint(cairo);
        }
        const Picture* picture = pictureOf(paint.image, paint.baseurl.c_str());
        if (picture && paint.image_size.width > 0 && paint.image_size.height > 0) {
            const double width = paint.image_size.width, height = paint.image_size.height;
            const double x = paint.position_x, y = paint.position_y;
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture->surface.get());
            cairo_matrix_t matrix;
            // A pattern matrix maps from the drawing to the picture, and the translation added
            // last is applied first. A picture 200 wide, shown 100 wide at x 30, maps x 80 to (80
            // - 30) * 2 = 100, its middle.
            cairo_matrix_init_scale(&matrix, picture->width / width, picture->height / height);
            cairo_matrix_translate(&matrix, -x, -y);
            cairo_pattern_set_matrix(pattern, &matrix);
            const auto& clip = paint.clip_box;
            // A repeated axis fills the clip box and leaves the tiling to Cairo. The tiles stay
            // lined up with position_x and position_y, because the matrix is the same in each
            // case.
            switch (paint.repeat) {
            case litehtml::background_repeat_no_repeat:
                cairo_rectangle(cairo, x, y, width, height);
                break;
            case litehtml::background_repeat_repeat_x:
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
                cairo_rectangle(cairo, clip.x, y, clip.width, height);
                break;
            case litehtml::background_repeat_repeat_y:
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
                cairo_rectangle(cairo, x, clip.y, width, clip.height);
                break;
            default:
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
                cairo_rectangle(cairo, clip.x, clip.y, clip.width, clip.height);
                break;
            }
            cairo_set_source(cairo, pattern);
            cairo_fill(cairo);
            cairo_pattern_destroy(pattern);
        }
        cairo_restore(cairo);
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& box,
                      bool) override {
        auto* cairo = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cairo);
        applyClips(cairo);
        const auto visible = [](const litehtml::border& side) {
            return side.width > 0 && side.style != litehtml::border_style_none &&
                   side.style != litehtml::border_style_hidden && side.color.alpha > 0;
        };
        const double left = box.x, top = box.y, right = box.x + box.width, bottom = box.y + box.height;
        const double l = borders.left.width, t = borders.top.width, r = borders.right.width,
                     b = borders.bottom.width;
        // Each side is the trapezoid between the outer and the inner edge, so corners meet on
        // the diagonal; a rounded box is clipped to its outline.
        roundedRectangle(cairo, box, borders.radius);
        cairo_clip(cairo);
        const auto side = [&](const litehtml::border& border,
                              std::initializer_list<std::pair<double, double>> points) {
            if (!visible(border))
                return;
            setColor(cairo, border.color);
            bool first = true;
            for (const auto& [x, y] : points) {
                if (first)
                    cairo_move_to(cairo, x, y);
                else
                    cairo_line_to(cairo, x, y);
                first = false;
            }
            cairo_close_path(cairo);
            cairo_fill(cairo);
        };
        // For a box of 100 by 50 at the origin, with a top border of 4 and side borders of 2, the
        // top side runs (0,0), (100,0), (98,4), (2,4).
        side(borders.top, {{left, top}, {right, top}, {right - r, top + t}, {left + l, top + t}});
        side(borders.bottom,
             {{left, bottom}, {right, bottom}, {right - r, bottom - b}, {left + l, bottom - b}});
        side(borders.left, {{left, top}, {left + l, top + t}, {left + l, bottom - b}, {left, bottom}});
        side(borders.right, {{right, top}, {right - r, top + t}, {right - r, bottom - b}, {right, bottom}});
        cairo_restore(cairo);
    }

    void set_caption(const char* caption) override { title = caption ? caption : ""; }
    void set_base_url(const char* baseUrl) override {
        if (baseUrl && *baseUrl)
            base = resolve(baseUrl, url);
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char* address, const litehtml::element::ptr&) override {
        // Only notes the link; tap() clears the note before it sends the mouse events and picks it
        // up after them.
        if (address && *address)
            clickedLink = resolve(address);
    }
    void set_cursor(const char*) override {}

    void transform_text(litehtml::tstring& text, litehtml::text_transform transform) override {
        if (text.empty())
            return;
        gchar* changed = nullptr;
        if (transform == litehtml::text_transform_uppercase) {
            changed = g_utf8_strup(text.c_str(), -1);
        } else if (transform == litehtml::text_transform_lowercase) {
            changed = g_utf8_strdown(text.c_str(), -1);
        } else if (transform == litehtml::text_transform_capitalize) {
            // Raises the first character only, which may be several bytes long, hence the byte
            // length given to g_utf8_strup. `next` points into the old text, so both parts are
            // copied into a new string before the assignment.
            const char* next = g_utf8_next_char(text.c_str());
            gchar* first = g_utf8_strup(text.c_str(), next - text.c_str());
            text = std::string(first) + std::string(next);
            g_free(first);
        }
        if (changed) {
            text = changed;
            g_free(changed);
        }
    }

    void import_css(litehtml::tstring& text, const litehtml::tstring& address,
                    litehtml::tstring& baseurl) override {
        const std::string resolved = resolve(address, baseurl);
        // A sheet in hand is swapped in and its own address becomes the base, so relative
        // addresses inside it resolve against the sheet and not the page. Otherwise `text` stays
        // as it came, and a web address is noted for missingStyleSheets() while there is room.
        if (const auto found = styleSheets.find(resolved); found != styleSheets.end()) {
            text = found->second;
            baseurl = resolved;
        } else if (webAddress(resolved) &&
                   styleSheets.size() + missingStyleSheets.size() < kMostStyleSheets) {
            missingStyleSheets.insert(resolved);
        }
    }

    void set_clip(const litehtml::position& box, const litehtml::border_radiuses& radius, bool,
                  bool) override {
        clips_.emplace_back(box, radius);
    }
    void del_clip() override {
        if (!clips_.empty())
            clips_.pop_back();
    }

    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, static_cast<int>(viewportWidth), static_cast<int>(viewportHeight));
    }

    std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }

    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        // Media queries see the viewport that layout() set last; before the first layout() both
        // sides are 0.
        media.width = media.device_width = static_cast<int>(viewportWidth);
        media.height = media.device_height = static_cast<int>(viewportHeight);
        media.color = 8;
        media.color_index = 256;
        media.monochrome = 0;
        media.resolution = 96;
    }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "zh";
        culture = "zh-CN";
    }

    // Breaks where the text may wrap (between Chinese characters too), not only at spaces.
    void split_text(const char* text, const std::function<void(const char*)>& onWord,
                    const std::function<void(const char*)>& onSpace) override {
        const auto length = static_cast<int>(std::strlen(text));
        const auto characters = g_utf8_strlen(text, length);
        // Pango fills one entry for each character and one more for the end of the text.
        std::vector<PangoLogAttr> attributes(characters + 1);
        pango_get_log_attrs(text, length, -1, pango_language_from_string("zh-cn"), attributes.data(),
                            static_cast<int>(attributes.size()));
        std::string word;
        const char* at = text;
        // `index` counts characters while `at` moves by bytes, so attributes[index] tells whether
        // a break may come just before the current character. Two Chinese characters, a space and
        // "ab" give the first character as a word, the second as a word, the space, and then "ab".
        for (glong index = 0; *at; ++index) {
            const char* next = g_utf8_next_char(at);
            const std::string character(at, next);
            if (character == " " || character == "\t" || character == "\n" || character == "\r" ||
                character == "\f") {
                if (!word.empty())
                    onWord(word.c_str());
                word.clear();
                onSpace(character.c_str());
            } else {
                if (!word.empty() && attributes[index].is_line_break) {
                    onWord(word.c_str());
                    word.clear();
                }
                word += character;
            }
            at = next;
        }
        if (!word.empty())
            onWord(word.c_str());
    }

private:
    static cairo_font_options_t* fontOptions() {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        return options;
    }

    const Font* fontOf(litehtml::uint_ptr handle) const {
        const auto found = fonts_.find(handle);
        return found == fonts_.end() ? nullptr : found->second.get();
    }

    const Picture* pictureOf(const std::string& src, const char* baseurl) const {
        if (src.empty())
            return nullptr;
        const auto found = pictures.find(resolve(src, baseurl ? baseurl : ""));
        return found == pictures.end() ? nullptr : &found->second;
    }

    static void drawPicture(cairo_t* cairo, const Picture& picture, double x, double y, double width,
                            double height) {
        // A scale of zero would put the Cairo context into an error state, after which it draws
        // nothing more.
        if (width <= 0 || height <= 0)
            return;
        cairo_save(cairo);
        cairo_translate(cairo, x, y);
        cairo_scale(cairo, width / picture.width, height / picture.height);
        cairo_set_source_surface(cairo, picture.surface.get(), 0, 0);
        cairo_paint(cairo);
        cairo_restore(cairo);
    }

    void applyClips(cairo_t* cairo) const {
        // set_clip gets no drawing context, so the clips are kept and each drawing call applies
        // the whole stack. Every cairo_clip narrows the one before, and only the caller's
        // cairo_restore widens it again.
        for (const auto& [box, radius] : clips_) {
            roundedRectangle(cairo, box, radius);
            cairo_clip(cairo);
        }
    }

    PangoFontMap* fontMap_ = nullptr;
    std::unique_ptr<PangoContext, GObjectRelease> measuring_;
    std::unique_ptr<PangoLayout, GObjectRelease> layout_;
    std::map<litehtml::uint_ptr, std::unique_ptr<Font>> fonts_;
    std::vector<std::pair<litehtml::position, litehtml::border_radiuses>> clips_;
};

} // namespace

// `container` is declared before `document` because the document calls back into it, so it has to
// be built earlier and destroyed later.
struct WebPage::State {
    std::string html;
    Container container;
    litehtml::document::ptr document;
    double height = 0;
};

WebPage::WebPage(std::string html, std::string url, std::function<void(const std::string&)> wantPicture)
    : state_(std::make_unique<State>()) {
    // Pango takes only valid UTF-8; a broken page shows replacement characters instead.
    gchar* valid = g_utf8_make_valid(html.data(), static_cast<gssize>(html.size()));
    state_->html = valid;
    g_free(valid);
    // Nothing is parsed yet: until parse() runs, layout() gives 0, draw() paints only the white
    // ground and tap() finds nothing.
    state_->container.url = std::move(url);
    state_->container.wantPicture = std::move(wantPicture);
}

WebPage::~WebPage() {
    // The document hands its fonts back to the container as it goes.
    state_->document.reset();
}

std::vector<std::string> WebPage::missingStyleSheets() const {
    return {state_->container.missingStyleSheets.begin(), state_->container.missingStyleSheets.end()};
}

void WebPage::addStyleSheet(const std::string& url, std::string text) {
    // The text waits here until the next parse() imports it. An empty text also settles an
    // address: import_css then finds an entry and no longer lists the sheet as missing.
    state_->container.missingStyleSheets.erase(url);
    state_->container.styleSheets[url] = std::move(text);
}

void WebPage::parse() {
    auto& container = state_->container;
    // Parsing fills these again through import_css and set_base_url, so what the last parse left
    // has to go first. Sheets and pictures stay, which is what lets a second parse find the sheets
    // added since.
    container.missingStyleSheets.clear();
    container.base.clear();
    state_->document.reset();
    state_->document =
        litehtml::document::createFromUTF8(state_->html.c_str(), &container, &defaultContext());
    state_->height = 0;
}

bool WebPage::addPicture(const std::string& url, const std::vector<std::byte>& bytes) {
    auto picture = decodePicture(bytes);
    if (!picture)
        return false;
    state_->container.pictures[url] = std::move(*picture);
    return true;
}

double WebPage::layout(double width, double height) {
    auto& container = state_->container;
    // Set before the engine runs, since it reads them back through get_media_features and
    // get_client_rect while it works.
    container.viewportWidth = width;
    container.viewportHeight = height;
    if (!state_->document)
        return 0;
    // Media queries are judged before the layout, because a rule that starts or stops applying
    // changes the boxes. The width is cut to whole pixels, but to no less than one.
    state_->document->media_changed();
    state_->document->render(std::max(1, static_cast<int>(width)));
    state_->height = state_->document->height();
    return state_->height;
}

double WebPage::height() const {
    return state_->height;
}

void WebPage::draw(cairo_t* cairo, double scroll) {
    auto& container = state_->container;
    // drawnTexts() returns a reference to this list, so each new draw replaces what a caller sees
    // through it.
    container.drawn.clear();
    cairo_save(cairo);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    if (state_->document) {
        const litehtml::position clip(0, 0, static_cast<int>(std::ceil(container.viewportWidth)),
                                      static_cast<int>(std::ceil(container.viewportHeight)));
        // The context travels through the engine as a plain integer and is cast back in the
        // drawing calls. A positive scroll moves the page up, hence the minus.
        state_->document->draw(reinterpret_cast<litehtml::uint_ptr>(cairo), 0,
                               -static_cast<int>(std::lround(scroll)), &clip);
    }
    cairo_restore(cairo);
}

const std::vector<DrawnText>& WebPage::drawnTexts() const {
    return state_->container.drawn;
}

std::optional<std::string> WebPage::tap(double x, double y, double scroll) {
    if (!state_->document)
        return std::nullopt;
    auto& container = state_->container;
    container.clickedLink.reset();
    litehtml::position::vector redraw;
    // The engine wants each point twice, in the page and in the window: a tap at y 100 with a
    // scroll of 250 is at 350 in the page.
    const int documentX = static_cast<int>(x), documentY = static_cast<int>(y + scroll);
    // The order matters: moving over sets the element under the point, which press and release
    // then act on, and the release reports a link through on_anchor_click. Leaving ends the hover
    // state again. The boxes to redraw are collected but not used.
    state_->document->on_mouse_over(documentX, documentY, static_cast<int>(x), static_cast<int>(y), redraw);
    state_->document->on_lbutton_down(documentX, documentY, static_cast<int>(x), static_cast<int>(y), redraw);
    state_->document->on_lbutton_up(documentX, documentY, static_cast<int>(x), static_cast<int>(y), redraw);
    state_->document->on_mouse_leave(redraw);
    // A moved-from optional still counts as holding a value, so it is reset as well.
    auto link = std::move(container.clickedLink);
    container.clickedLink.reset();
    return link;
}

std::optional<double> WebPage::anchorTop(const std::string& fragment) const {
    const std::string name = !fragment.empty() && fragment[0] == '#' ? fragment.substr(1) : fragment;
    if (!state_->document || name.empty())
        return std::nullopt;
    // The name goes into the selector text unescaped, so only letters, digits, - and _ are let
    // through; anything else, such as a percent-encoded name, finds nothing.
    const auto valid = std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
    if (!valid)
        return std::nullopt;
    auto root = state_->document->root();
    // An element with this id wins over a link that carries the name.
    litehtml::element::ptr found = root->select_one("#" + name);
    if (!found)
        found = root->select_one("a[name=\"" + name + "\"]");
    if (!found)
        return std::nullopt;
    // Measured in the page, without the scroll, and of use only after layout() has placed the
    // elements.
    return found->get_placement().y;
}

std::string WebPage::title() const {
    return state_->container.title;
}

std::string WebPage::baseUrl() const {
    return state_->container.base.empty() ? state_->container.url : state_->container.base;
}

std::string WebPage::resolve(const std::string& reference) const {
    return state_->container.resolve(reference);
}

} // namespace pelmora::host::detail
