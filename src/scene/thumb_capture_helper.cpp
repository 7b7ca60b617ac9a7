/*
 * Draws the cover's cameras into a temporary texture, reads the pixels back, packs them as RGB and
 * has gdk-pixbuf encode them as JPEG. The static entry point only forwards to the component that
 * awake() stored in `instance`. A failure at any step leaves as an exception.
 */
#include "scene/thumb_capture_helper.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>
#include <stdexcept>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/engine/render/render_texture.h"
#include "scene/camera_input.h"

namespace pelmora::scene {
namespace {

constexpr const char* kJpegQuality = "75";

struct PixbufRelease {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};

// The picture's pixels, rows from the bottom up, as a JPEG file.
std::vector<std::byte> encodeJpeg(const engine::Picture& picture) {
    const int stride = picture.width * 3;
    std::vector<guchar> rgb(static_cast<std::size_t>(stride) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        // The picture's row 0 is the bottom one, while a JPEG starts at the top: with a height of
        // 720, y = 0 lands in row 719.
        guchar* row = rgb.data() + static_cast<std::size_t>(picture.height - 1 - y) * stride;
        for (int x = 0; x < picture.width; ++x) {
            const engine::Color32 pixel = picture.at(x, y);
            row[x * 3] = pixel.r;
            row[x * 3 + 1] = pixel.g;
            row[x * 3 + 2] = pixel.b;
        }
    }
    // The pixbuf borrows the pixels without copying or freeing them, so `rgb` must outlive it;
    // being declared first, it is destroyed last.
    const std::unique_ptr<GdkPixbuf, PixbufRelease> pixbuf(gdk_pixbuf_new_from_data(
        rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, picture.width, picture.height, stride, nullptr, nullptr));
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!pixbuf || !gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "jpeg", &error, "quality",
                                              kJpegQuality, nullptr)) {
        // With no pixbuf the save is not tried and `error` stays null, hence the fallback text.
        const std::string reason = error ? error->message : "no picture";
        if (error)
            g_error_free(error);
        throw std::runtime_error("cannot encode the cover: " + reason);
    }
    // Copied out first, because the buffer belongs to GLib and must go back through g_free().
    std::vector<std::byte> bytes(reinterpret_cast<const std::byte*>(buffer),
                                 reinterpret_cast<const std::byte*>(buffer) + size);
    g_free(buffer);
    return bytes;
}

} // namespace

engine::Ref<ThumbCaptureHelper> ThumbCaptureHelper::instance;

void ThumbCaptureHelper::awake() {
    instance = engine::Ref<ThumbCaptureHelper>(this);
}

void ThumbCaptureHelper::CaptureScreen(const std::filesystem::path& saveTo) {
    if (!instance)
        throw std::logic_error("there is no cover capture in the scene");
    instance->CaptureCameraView(saveTo);
}

void ThumbCaptureHelper::CaptureCameraView(const std::filesystem::path& saveTo) {
    if (!camera)
        throw std::logic_error("the cover capture has no camera");
    // The cast drops fractions: 1081 pixels at scale 0.5 give 540.
    const int width = static_cast<int>(static_cast<float>(camera->pixelWidth()) * scale);
    const int height = static_cast<int>(static_cast<float>(camera->pixelHeight()) * scale);
    auto target = engine::RenderTexture::create(width, height, 24);
    CameraInput::renderCameras(cameras.empty() ? std::vector{camera} : cameras, target);
    const engine::Picture picture = target->readPixels();
    target->release();
    // Encoding finishes before the file is touched, so a picture that cannot be encoded leaves an
    // earlier cover in place.
    files::writeAtomically(saveTo, encodeJpeg(picture));
    log::debugMessage("Screenshot saved to: " + saveTo.string());
}

} // namespace pelmora::scene
