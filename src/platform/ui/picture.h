// A decoded picture: a raster (PNG, JPEG, a GIF's frames, pixels handed over in memory) or a vector
// drawing (SVG), which is drawn afresh at whatever scale it is shown, so it stays sharp.
//
// Pictures are immutable and cheap to copy (shared). Loading a file that is missing or damaged
// throws PictureError with the reason; nothing is half-made.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/base/clock.h"
#include "platform/ui/geometry.h"

namespace pelmora::ui {

struct PictureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PictureData;

class Picture {
public:
    Picture() = default;

    static Picture fromFile(const std::string& path);
    static Picture fromBytes(std::span<const std::uint8_t> bytes);
    // Unpremultiplied RGBA, row by row, `stride` bytes apart.
    static Picture fromRgba(int width, int height, std::span<const std::uint8_t> rgba, int stride);

    explicit operator bool() const { return data_ != nullptr; }
    bool isVector() const;
    bool isAnimated() const;
    // Pixels for a raster, the drawing's own units for a vector.
    Size size() const;
    // The frame of an animated picture `elapsed` after it started (loops); the picture itself
    // otherwise. `next` receives how long that frame stays.
    Picture frameAt(Duration elapsed, Duration* next = nullptr) const;
    // The colour of one pixel of a raster (ARGB, unpremultiplied); for tests.
    Color pixel(int x, int y) const;

    const PictureData* data() const { return data_.get(); }
    bool operator==(const Picture& o) const { return data_ == o.data_; }

private:
    explicit Picture(std::shared_ptr<const PictureData> data) : data_(std::move(data)) {}
    std::shared_ptr<const PictureData> data_;
};

// Where named resource pictures ("Images/white-loading") are found: a folder, searched for the
// name as it is, then with .svg, .png and .gif.
void setResourceFolder(const std::string& folder);
// The picture for a resource name or a path; decoded once and kept. Throws PictureError.
Picture loadResourcePicture(const std::string& name);
void clearPictureCache();

} // namespace pelmora::ui
