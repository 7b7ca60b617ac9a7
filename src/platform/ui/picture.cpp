/*
 * Turns encoded bytes, files or raw RGBA pixels into pictures, and caches those loaded by resource
 * name. Bytes that look like SVG stay a drawing with its size; anything else is decoded through
 * gdk-pixbuf into a cairo surface, and an animated GIF also into one still per frame with its
 * delay. frameAt picks the still for a given time and reports how long it holds, so a caller knows
 * when to ask again.
 */
#include "platform/ui/picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/ui/detail/native.h"

namespace pelmora::ui {

void GObjectDeleter::operator()(void* o) const {
    if (o)
        g_object_unref(o);
}

namespace {

// Pictures larger than this on a side are refused rather than decoded.
constexpr int kLargestSide = 8192;

// Copies the pixels, so the result does not depend on the pixbuf, which an animation iterator may
// reuse. Cairo's ARGB32 wants native-endian 32-bit words with the colours already multiplied by
// alpha: red 200 at alpha 128 is stored as 200 * 128 / 255 = 100.
SurfaceOwner surfaceFromPixbuf(GdkPixbuf* pixbuf) {
    int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    SurfaceOwner surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    // Cairo needs a flush before its pixels are written directly and mark_dirty afterwards, or it
    // may go on using stale contents.
    cairo_surface_flush(surface.get());
    unsigned char* dst = cairo_image_surface_get_data(surface.get());
    int dstStride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(dst + y * dstStride);
        const guchar* in = src + y * stride;
        for (int x = 0; x < w; ++x, in += channels) {
            unsigned a = channels == 4 ? in[3] : 255;
            unsigned r = in[0] * a / 255, g = in[1] * a / 255, b = in[2] * a / 255;
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Runs while the loader is being fed, once the picture's size is known. A handler of this signal
// cannot return a failure, so it asks for a 1 x 1 result and leaves a mark on the loader that
// decodeRaster turns into an error. A side of 8192 passes, 8193 does not.
void refuseHugePictures(GdkPixbufLoader* loader, int width, int height, gpointer) {
    if (width > kLargestSide || height > kLargestSide) {
        gdk_pixbuf_loader_set_size(loader, 1, 1);
        g_object_set_data(G_OBJECT(loader), "too-large", loader);
    }
}

std::string errorText(GError* error) {
    std::string text = error ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return text;
}

// The number of images in a GIF file, by walking its blocks; 0 for anything else.
int gifFrameCount(std::span<const std::uint8_t> b) {
    if (b.size() < 13 || b[0] != 'G' || b[1] != 'I' || b[2] != 'F')
        return 0;
    std::size_t at = 13;
    // The top bit says that a global colour table follows, and the low three bits give its length:
    // a value of 7 means 256 colours of 3 bytes, 768 in all.
    if (b[10] & 0x80)
        at += 3u * (1u << ((b[10] & 7) + 1));
    // Each sub-block is a length byte and that many data bytes, and a zero length ends the chain;
    // the last step passes that zero. In cut-off data `at` may land beyond the end, which the
    // outer loop's test catches.
    auto skipSubBlocks = [&] {
        while (at < b.size() && b[at] != 0)
            at += b[at] + 1u;
        ++at;
    };
    int frames = 0;
    while (at < b.size()) {
        std::uint8_t kind = b[at++];
        if (kind == 0x3B)
            break;
        if (kind == 0x21) {
            ++at; // the extension's label
            skipSubBlocks();
        } else if (kind == 0x2C) {
            if (at + 9 > b.size())
                break;
            std::uint8_t flags = b[at + 8];
            at += 9;
            if (flags & 0x80)
                at += 3u * (1u << ((flags & 7) + 1));
            ++at; // the smallest code size
            skipSubBlocks();
            ++frames;
        } else {
            break;
        }
    }
    return frames;
}

// An XML declaration counts too, because a long prologue can push the svg tag past the 512 bytes
// searched. Other XML is thereby sent to the SVG decoder as well.
bool looksLikeSvg(std::span<const std::uint8_t> bytes) {
    std::string_view head(reinterpret_cast<const char*>(bytes.data()),
                          std::min<std::size_t>(bytes.size(), 512));
    return head.find("<svg") != std::string_view::npos || head.find("<?xml") != std::string_view::npos;
}

std::shared_ptr<PictureData> decodeVector(std::span<const std::uint8_t> bytes) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error);
    if (!handle)
        throw PictureError("not a readable SVG drawing: " + errorText(error));
    auto data = std::make_shared<PictureData>();
    data->vector = std::shared_ptr<RsvgHandle>(handle, [](RsvgHandle* h) { g_object_unref(h); });
    double w = 0, h = 0;
    // A drawing sized in percentages has no pixel size of its own. Its extent when laid out in a
    // 100 x 100 viewport is used instead.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
        RsvgRectangle viewport{0, 0, 100, 100}, ink, logical;
        rsvg_handle_get_geometry_for_layer(handle, nullptr, &viewport, &ink, &logical, nullptr);
        w = logical.width, h = logical.height;
    }
    data->vectorWidth = w, data->vectorHeight = h;
    return data;
}

std::shared_ptr<PictureData> decodeRaster(std::span<const std::uint8_t> bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    std::unique_ptr<GdkPixbufLoader, GObjectDeleter> owner(loader);
    g_signal_connect(loader, "size-prepared", G_CALLBACK(refuseHugePictures), nullptr);
    GError* error = nullptr;
    if (!gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error) ||
        !gdk_pixbuf_loader_close(loader, &error))
        throw PictureError("not a readable picture: " + errorText(error));
    if (g_object_get_data(G_OBJECT(loader), "too-large"))
        throw PictureError("picture is larger than " + std::to_string(kLargestSide) + " pixels on a side");
    GdkPixbufAnimation* animation = gdk_pixbuf_loader_get_animation(loader);
    auto data = std::make_shared<PictureData>();
    if (animation && !gdk_pixbuf_animation_is_static_image(animation)) {
        // Step the animation by its own delays from a fixed start, so that frames are known ahead.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GTimeVal time{0, 0};
        GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, &time);
        std::unique_ptr<GdkPixbufAnimationIter, GObjectDeleter> iterOwner(iter);
        // The iterator loops forever and may reuse one pixbuf for every frame: step it by the
        // delays as many times as the file has frames.
        int frames = std::min(gifFrameCount(bytes), 1000);
        // Formats other than GIF count as 0 frames, so one still is taken and they end up as plain
        // pictures.
        for (int frame = 0; frame < std::max(frames, 1); ++frame) {
            int delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
            auto still = std::make_shared<PictureData>();
            still->surface = surfaceFromPixbuf(gdk_pixbuf_animation_iter_get_pixbuf(iter));
            data->frames.push_back(std::move(still));
            // A negative delay means that the frame stays for good. It is stored already, so
            // `frames` can be one longer than `delays`.
            if (delay < 0)
                break;
            // The floor keeps the loop length above zero, which frameAt divides by; a delay of 0
            // becomes 20 ms. The same raised delay drives the iterator, so it moves in step with
            // the stored times.
            delay = std::max(delay, 20);
            data->delays.emplace_back(std::chrono::milliseconds(delay));
            data->loop += std::chrono::milliseconds(delay);
            g_time_val_add(&time, delay * 1000L);
            gdk_pixbuf_animation_iter_advance(iter, &time);
        }
        G_GNUC_END_IGNORE_DEPRECATIONS
        data->surface = SurfaceOwner(cairo_surface_reference(data->frames.front()->surface.get()));
        if (data->frames.size() < 2)
            data->frames.clear(), data->delays.clear(), data->loop = {};
        return data;
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (!pixbuf)
        throw PictureError("not a readable picture");
    data->surface = surfaceFromPixbuf(pixbuf);
    return data;
}

struct Cache {
    std::mutex mutex;
    std::string folder = "resources";
    std::map<std::string, Picture> pictures;
};

Cache& cache() {
    static Cache instance;
    return instance;
}

} // namespace

Picture Picture::fromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        throw PictureError("no picture: the data is empty");
    return Picture(looksLikeSvg(bytes) ? decodeVector(bytes) : decodeRaster(bytes));
}

Picture Picture::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw PictureError("no picture at " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return fromBytes(bytes);
    } catch (const PictureError& e) {
        throw PictureError(path + ": " + e.what());
    }
}

Picture Picture::fromRgba(int width, int height, std::span<const std::uint8_t> rgba, int stride) {
    // The limits on the sides are tested first, so width * 4 cannot overflow. The last row may
    // lack its padding: 2 x 3 pixels at stride 12 need 12 * 2 + 8 = 32 bytes, not 36.
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide || stride < width * 4 ||
        rgba.size() < std::size_t(stride) * std::size_t(height - 1) + std::size_t(width) * 4)
        throw PictureError("pixels do not match their size");
    auto data = std::make_shared<PictureData>();
    data->surface = SurfaceOwner(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_surface_flush(data->surface.get());
    unsigned char* dst = cairo_image_surface_get_data(data->surface.get());
    int dstStride = cairo_image_surface_get_stride(data->surface.get());
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(dst + y * dstStride);
        const std::uint8_t* in = rgba.data() + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x, in += 4) {
            unsigned a = in[3];
            out[x] = (a << 24) | ((in[0] * a / 255) << 16) | ((in[1] * a / 255) << 8) | (in[2] * a / 255);
        }
    }
    cairo_surface_mark_dirty(data->surface.get());
    return Picture(std::move(data));
}

bool Picture::isVector() const {
    return data_ && data_->vector;
}
bool Picture::isAnimated() const {
    return data_ && data_->frames.size() > 1;
}

Size Picture::size() const {
    if (!data_)
        return {};
    if (data_->vector)
        return {data_->vectorWidth, data_->vectorHeight};
    if (data_->surface)
        return {double(cairo_image_surface_get_width(data_->surface.get())),
                double(cairo_image_surface_get_height(data_->surface.get()))};
    return {};
}

// Finds the still by taking delays away from the time within the loop. With delays of 100 and 50
// ms, 270 ms falls at 120 in the loop, so the second frame is returned and `next` is 30 ms. A
// picture that is not animated answers with itself and the largest duration, as it never changes.
Picture Picture::frameAt(Duration elapsed, Duration* next) const {
    if (!isAnimated()) {
        if (next)
            *next = Duration::max();
        return *this;
    }
    Duration t = elapsed % data_->loop;
    for (std::size_t i = 0; i < data_->frames.size() && i < data_->delays.size(); ++i) {
        if (t < data_->delays[i]) {
            if (next)
                *next = data_->delays[i] - t;
            return Picture(data_->frames[i]);
        }
        t -= data_->delays[i];
    }
    if (next)
        *next = data_->delays.back();
    return Picture(data_->frames.back());
}

// Undoes the multiplication by alpha, so a colour may come back slightly lower: 200 at alpha 128
// is stored as 100 and reads as 199. Vector drawings have no surface and give the default colour,
// as do points outside; an animation answers from its first frame.
Color Picture::pixel(int x, int y) const {
    if (!data_ || !data_->surface)
        return {};
    cairo_surface_t* s = data_->surface.get();
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s))
        return {};
    auto v = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                    y * cairo_image_surface_get_stride(s))[x];
    unsigned a = v >> 24;
    if (a == 0)
        return {};
    auto un = [a](unsigned c) { return int(std::min(255u, c * 255 / a)); };
    return Color::fromARGB(int(a), un((v >> 16) & 255), un((v >> 8) & 255), un(v & 255));
}

void setResourceFolder(const std::string& folder) {
    std::lock_guard lock(cache().mutex);
    cache().folder = folder;
    // The cached names were resolved against the former folder, so they must be looked up again.
    cache().pictures.clear();
}

Picture loadResourcePicture(const std::string& name) {
    auto& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.pictures.find(name); it != c.pictures.end())
            return it->second;
    }
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates;
    fs::path given(name);
    // The name is tried as it stands, then with each extension in this order, so `logo.svg` wins
    // over `logo.png`. An absolute name ignores the folder.
    for (const fs::path& base : {given.is_absolute() ? given : fs::path(c.folder) / given}) {
        candidates.push_back(base);
        for (const char* ext : {".svg", ".png", ".gif", ".jpg"})
            candidates.emplace_back(base.string() + ext);
    }
    for (auto& path : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) {
            // The first file found decides: if it cannot be decoded, the error goes to the caller
            // and nothing is cached, so a later call tries again.
            Picture picture = Picture::fromFile(path.string());
            std::lock_guard lock(c.mutex);
            c.pictures[name] = picture;
            return picture;
        }
    }
    throw PictureError("no resource picture named " + name);
}

void clearPictureCache() {
    std::lock_guard lock(cache().mutex);
    cache().pictures.clear();
}

} // namespace pelmora::ui
