#include "platform/engine/render/picture_decoding.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <cstring>

namespace pelmora::engine::detail {

std::optional<DecodedPicture> decodePicture(std::span<const std::uint8_t> bytes, std::string& error) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* problem = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &problem);
    const bool closed = gdk_pixbuf_loader_close(loader, written ? &problem : nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (!pixbuf) {
        error = problem ? problem->message : "the bytes are no picture";
        if (problem)
            g_error_free(problem);
        g_object_unref(loader);
        return std::nullopt;
    }
    GdkPixbuf* rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
    g_object_unref(loader);
    DecodedPicture picture;
    picture.width = gdk_pixbuf_get_width(rgba);
    picture.height = gdk_pixbuf_get_height(rgba);
    const bool usable = picture.width > 0 && picture.height > 0 && picture.width <= kMaxPictureSide &&
                        picture.height <= kMaxPictureSide && gdk_pixbuf_get_bits_per_sample(rgba) == 8 &&
                        gdk_pixbuf_get_n_channels(rgba) == 4;
    if (!usable) {
        error = "the picture has an unusable size or layout";
        g_object_unref(rgba);
        return std::nullopt;
    }
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    picture.rgba.resize(rowBytes * static_cast<std::size_t>(picture.height));
    for (int row = 0; row < picture.height; ++row)
        std::memcpy(&picture.rgba[static_cast<std::size_t>(row) * rowBytes], pixels + row * stride, rowBytes);
    g_object_unref(rgba);
    return picture;
}

std::vector<std::uint8_t> flipRows(const DecodedPicture& picture) {
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    std::vector<std::uint8_t> flipped(picture.rgba.size());
    for (int row = 0; row < picture.height; ++row)
        std::memcpy(&flipped[static_cast<std::size_t>(picture.height - 1 - row) * rowBytes],
                    &picture.rgba[static_cast<std::size_t>(row) * rowBytes], rowBytes);
    return flipped;
}

} // namespace pelmora::engine::detail
