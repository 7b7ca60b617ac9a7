// The drawing library's types behind the public canvas and picture. Included by the layer's own
// sources only.
#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <memory>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/picture.h"

namespace pelmora::ui {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfaceOwner = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using ContextOwner = std::unique_ptr<cairo_t, ContextDeleter>;

struct GObjectDeleter {
    void operator()(void* o) const;
};

struct PictureData {
    SurfaceOwner surface;               // a raster
    std::shared_ptr<RsvgHandle> vector; // or a drawing
    double vectorWidth = 0, vectorHeight = 0;
    std::vector<std::shared_ptr<const PictureData>> frames; // an animation's frames
    std::vector<Duration> delays;
    Duration loop{};
};

struct Canvas::Impl {
    cairo_t* cr;
    double pixelRatio = 1;
    std::vector<double> layers; // per save: the layer's opacity, or -1 for a plain save
};

cairo_pattern_t* makeGradientPattern(const Gradient& gradient, const Rect& rect);

} // namespace pelmora::ui
