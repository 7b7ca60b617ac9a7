/*
 * Composes one image in memory, pixel by pixel, then lets cairo draw the caption over it and write
 * the PNG. The drawing keeps its own size and sets the height; the footage is scaled to it by
 * taking the nearest source pixel, without smoothing.
 */
#include "side_by_side.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace pelmora::mirror {
namespace {

constexpr int kGap = 8;

// Cairo's RGB24 pixel is a 32-bit word with red in bits 16 to 23 and an unused top byte. pack(24,
// 24, 28) gives 0xff18181c.
std::uint32_t pack(int r, int g, int b) {
    return 0xff000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b);
}

} // namespace

void writeSideBySide(const testing::RgbPicture& footage, const engine::Picture& drawn,
                     const std::string& caption, const std::filesystem::path& file) {
    const int height = drawn.height;
    // Keeps the footage's proportions: 1080x1920 beside a drawing 844 high becomes 474 wide.
    // Footage with no height gets no width, so its pixels are never read.
    const int footageWidth = footage.height > 0 ? std::max(1, footage.width * height / footage.height) : 0;
    const int width = footageWidth + kGap + drawn.width;
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    const int stride = cairo_image_surface_get_stride(surface);
    auto* data = cairo_image_surface_get_data(surface);
    cairo_surface_flush(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::fill(row, row + width, pack(24, 24, 28));
        // The mirror: the picture's right edge comes first.
        const int sourceY = std::min(footage.height - 1, y * footage.height / height);
        for (int x = 0; x < footageWidth; ++x) {
            // With 1080 source columns on 474, x = 0 reads column 1079 and x = 473 reads column 2.
            const int sourceX =
                footage.width - 1 - std::min(footage.width - 1, x * footage.width / footageWidth);
            row[x] = pack(footage.at(sourceX, sourceY, 0), footage.at(sourceX, sourceY, 1),
                          footage.at(sourceX, sourceY, 2));
        }
        // The drawing's rows run from the bottom up.
        for (int x = 0; x < drawn.width; ++x) {
            const auto c = drawn.at(x, height - 1 - y);
            row[footageWidth + kGap + x] = pack(c.r, c.g, c.b);
        }
    }
    // Cairo must be told that the pixels were changed directly before it draws on them again.
    cairo_surface_mark_dirty(surface);
    auto* context = cairo_create(surface);
    cairo_select_font_face(context, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(context, 16);
    cairo_set_source_rgba(context, 0, 0, 0, 0.6);
    cairo_rectangle(context, 0, 0, std::min(footageWidth, 420), 28);
    cairo_fill(context);
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_move_to(context, 8, 20);
    cairo_show_text(context, caption.c_str());
    cairo_destroy(context);
    // The status is kept so that the surface is freed before a failure throws.
    const auto status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace pelmora::mirror
