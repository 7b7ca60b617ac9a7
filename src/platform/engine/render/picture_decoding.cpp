#include "platform/engine/render/picture_decoding.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <algorithm>
#include <cstring>

namespace pelmora::engine::detail {

namespace {

struct SizeCheck {
    std::size_t maxPixels = 0;
    bool refused = false;
};

// The loader announces the size once it has read the header; a picture too large is refused then,
// before its pixels take any memory.
void checkSize(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    auto& check = *static_cast<SizeCheck*>(data);
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > check.maxPixels) {
        check.refused = true;
        // The smallest size, so that whatever the loader still does costs nothing.
        gdk_pixbuf_loader_set_size(loader, 1, 1);
    }
}

} // namespace

std::optional<DecodedPicture> decodePicture(std::span<const std::uint8_t> bytes, std::string& error,
                                            std::size_t maxPixels) {
    // Fed in pieces, so that the size is checked before the bulk of the bytes is decoded.
    constexpr std::size_t kPiece = 16 * 1024;
    SizeCheck check{.maxPixels = maxPixels};
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    g_signal_connect(loader, "size-prepared", G_CALLBACK(checkSize), &check);
    GError* problem = nullptr;
    bool written = true;
    for (std::size_t at = 0; written && !check.refused && at < bytes.size(); at += kPiece)
        written =
            gdk_pixbuf_loader_write(loader, bytes.data() + at, std::min(kPiece, bytes.size() - at), &problem);
    // The loader holds back the first few kilobytes until it knows the format, so a small picture
    // may announce its size only when it is closed.
    const bool closed = gdk_pixbuf_loader_close(loader, written && !check.refused ? &problem : nullptr);
    if (check.refused) {
        if (problem)
            g_error_free(problem);
        g_object_unref(loader);
        error = "the picture is too large";
        return std::nullopt;
    }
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
