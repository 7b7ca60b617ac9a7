/*
 * Converts between the catalogue's straight-alpha RGBA images and PNG data, with a Cairo surface
 * as the stage between. Encoding multiplies colour by alpha and gathers the PNG in memory, and
 * writing a file saves those same bytes. Reading divides the alpha out again. Failures surface as
 * std::runtime_error, and the surfaces free themselves on every way out.
 */
#include "output/png.h"

#include <cairo.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace pelmora::catalogue {

std::vector<std::uint8_t> encodePng(const Image& image) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height), cairo_surface_destroy);
    // Cairo reports failure through the surface's status and not through a null pointer, so this
    // must come before the pixels are touched.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a picture of that size");
    cairo_surface_flush(surface.get());
    auto* data = cairo_image_surface_get_data(surface.get());
    // A row may be padded beyond width * 4 bytes, so rows are stepped by the stride.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            const std::uint32_t a = p[3];
            // Cairo keeps its pixels with the colour multiplied by alpha.
            const std::uint32_t pixel =
                (a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[2] * a / 255);
            *reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4) = pixel;
        }
    // Tells Cairo that the pixels were changed behind its back, before it reads them for the PNG.
    cairo_surface_mark_dirty(surface.get());
    std::vector<std::uint8_t> bytes;
    const auto status = cairo_surface_write_to_png_stream(
        surface.get(),
        [](void* closure, const unsigned char* chunk, unsigned int length) {
            // Cairo hands over the file in chunks, in order, so each one is appended.
            auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
            out->insert(out->end(), chunk, chunk + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot encode the picture as PNG");
    return bytes;
}

void writePng(const std::filesystem::path& path, const Image& image) {
    const auto bytes = encodePng(image);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

Image readPng(const std::filesystem::path& path) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot read the picture " + path.string());
    Image image{.width = cairo_image_surface_get_width(surface.get()),
                .height = cairo_image_surface_get_height(surface.get())};
    const auto* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const bool alpha = cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_ARGB32;
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t pixel = *reinterpret_cast<const std::uint32_t*>(
                data + static_cast<std::ptrdiff_t>(y) * stride + x * 4);
            // Without an alpha channel the top byte means nothing, and the pixel counts as opaque.
            const std::uint32_t a = alpha ? pixel >> 24 : 255;
            auto* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t c = (pixel >> (16 - 8 * k)) & 0xff;
                // Undoes the multiplication, with whole-number rounding: 200 at alpha 128 is
                // stored as 100 and comes back as 199. Alpha 0 would divide by zero, and a colour
                // above its alpha would pass 255, hence the two guards.
                p[k] = static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, c * 255 / a));
            }
            p[3] = static_cast<std::uint8_t>(a);
        }
    return image;
}

} // namespace pelmora::catalogue
