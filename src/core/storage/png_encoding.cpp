/*
 * Checks a texture's byte count, converts its pixels to 8-bit RGBA in a GdkPixbuf while turning
 * the rows over, and has the library compress that picture to PNG in memory. rgbaOf converts one
 * pixel at a time for the loop in encodePng. The release structs let unique_ptr give each object
 * back through the matching GLib call, also when an exception leaves the function half way.
 */
#include "core/storage/png_encoding.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/render/texture.h"

namespace pelmora::core {
namespace {

struct PixbufRelease {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};

struct ErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};

struct BufferRelease {
    void operator()(gchar* buffer) const { g_free(buffer); }
};

// One RGBA pixel of the texture as it is sampled.
void rgbaOf(const std::uint8_t* source, engine::TextureFormat format, guchar* out) {
    switch (format) {
    case engine::TextureFormat::RGBA32:
        std::memcpy(out, source, 4);
        break;
    case engine::TextureFormat::BGRA32:
        out[0] = source[2];
        out[1] = source[1];
        out[2] = source[0];
        out[3] = source[3];
        break;
    // A red-only pixel becomes opaque with no green or blue: the byte 200 gives 200, 0, 0, 255.
    case engine::TextureFormat::R8:
        out[0] = source[0];
        out[1] = 0;
        out[2] = 0;
        out[3] = 255;
        break;
    // The single byte fills all four channels, so 128 gives 128, 128, 128, 128 and not white with
    // an alpha of 128.
    case engine::TextureFormat::Alpha8:
        std::memset(out, source[0], 4);
        break;
    }
}

} // namespace

std::vector<std::byte> encodePng(const engine::Texture2D& texture) {
    const int width = texture.width();
    const int height = texture.height();
    const auto format = texture.format();
    const auto bytesPerPixel = static_cast<std::size_t>(engine::Texture2D::bytesPerPixel(format));
    const auto pixels = texture.rawTextureData();
    // The copy loop indexes the pixels without further checks and relies on this test. An RGBA32
    // texture of 4x2 must hold 4 * 2 * 4 = 32 bytes. The product is formed in size_t, where large
    // sides do not overflow an int.
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel)
        throw std::runtime_error("The texture holds no pixels to encode");

    std::unique_ptr<GdkPixbuf, PixbufRelease> pixbuf(
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
    if (!pixbuf)
        throw std::runtime_error("Cannot make a picture of " + std::to_string(width) + "x" +
                                 std::to_string(height));
    guchar* target = gdk_pixbuf_get_pixels(pixbuf.get());
    // The library may pad its rows, so the step between target rows is asked for and not taken as
    // width * 4.
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf.get()));
    // The texture's rows run from the bottom up; a picture's from the top down.
    for (int row = 0; row < height; ++row) {
        // With a height of 3, row 0 reads texture row 2 and row 2 reads texture row 0.
        const std::uint8_t* source = pixels.data() + static_cast<std::size_t>(height - 1 - row) *
                                                         static_cast<std::size_t>(width) * bytesPerPixel;
        guchar* line = target + static_cast<std::size_t>(row) * stride;
        for (int column = 0; column < width; ++column)
            rgbaOf(source + static_cast<std::size_t>(column) * bytesPerPixel, format, line + column * 4);
    }

    gchar* buffer = nullptr;
    gsize size = 0;
    GError* failure = nullptr;
    if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", &failure, nullptr)) {
        std::unique_ptr<GError, ErrorRelease> owned(failure);
        throw std::runtime_error(std::string("Cannot encode the texture as PNG: ") +
                                 (owned ? owned->message : "unknown failure"));
    }
    // The buffer gets its owner before the vector is allocated, so it is freed even if that
    // allocation throws.
    std::unique_ptr<gchar, BufferRelease> owned(buffer);
    std::vector<std::byte> encoded(size);
    std::memcpy(encoded.data(), buffer, size);
    return encoded;
}

} // namespace pelmora::core
