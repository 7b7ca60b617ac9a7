/*
 * Turns the drawing calls of a paint into cairo calls on the one context held in `impl_.cr`. A
 * shape is first laid down as cairo's current path, then `finish` fills or strokes it with a flat
 * colour or a gradient; clips use up the path in the same way. A `Path` records commands without
 * touching cairo, and they are replayed when it is drawn or clipped to. Saves and layers share the
 * stack `impl_.layers`, which must stay in step with cairo's own stack of saved states, so each
 * save needs its restore.
 */
#include "platform/ui/canvas.h"

#include <numbers>

#include "platform/ui/detail/native.h"

namespace pelmora::ui {

namespace {

void setColor(cairo_t* cr, Color c) {
    cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.alpha() / 255.0);
}

// Each radius is held between zero and half the shorter side, so that opposite corners can't
// overlap: in a 100 by 40 box a radius of 30 becomes 20. Only the corners are drawn here, because
// cairo_arc adds a straight line from the current point to the start of its arc. With y pointing
// down, angle 0 is to the right and -quarter is up, so the outline runs clockwise from the top
// right.
void roundedRectPath(cairo_t* cr, const Rect& r, const BorderRadius& radius) {
    double w = r.width(), h = r.height();
    auto fit = [&](double v) { return std::clamp(v, 0.0, std::min(w, h) / 2); };
    double tl = fit(radius.topLeft), tr = fit(radius.topRight), br = fit(radius.bottomRight),
           bl = fit(radius.bottomLeft);
    constexpr double quarter = std::numbers::pi / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.right - tr, r.top + tr, tr, -quarter, 0);
    cairo_arc(cr, r.right - br, r.bottom - br, br, 0, quarter);
    cairo_arc(cr, r.left + bl, r.bottom - bl, bl, quarter, 2 * quarter);
    cairo_arc(cr, r.left + tl, r.top + tl, tl, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

// Draws a unit circle under a stretched transform. The transform is restored before the caller
// strokes, so the line keeps an even width; the path survives because cairo_restore doesn't touch
// it. An empty rectangle has to leave early, since scaling by zero puts the context into an error
// state that stops later drawing.
void ovalPath(cairo_t* cr, const Rect& r) {
    if (r.isEmpty())
        return;
    cairo_save(cr);
    cairo_translate(cr, r.center().x, r.center().y);
    cairo_scale(cr, r.width() / 2, r.height() / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// Appends to whatever path is current, so the callers clear it first with cairo_new_path. An Arc
// that follows another command is joined to it by a straight line.
void pathToCairo(cairo_t* cr, const Path& path) {
    for (auto& c : path.commands()) {
        switch (c.kind) {
        case Path::Command::Kind::Move:
            cairo_move_to(cr, c.a.x, c.a.y);
            break;
        case Path::Command::Kind::Line:
            cairo_line_to(cr, c.a.x, c.a.y);
            break;
        case Path::Command::Kind::Cubic:
            cairo_curve_to(cr, c.a.x, c.a.y, c.b.x, c.b.y, c.c.x, c.c.y);
            break;
        case Path::Command::Kind::Arc:
            cairo_arc(cr, c.a.x, c.a.y, c.radius, c.start, c.end);
            break;
        case Path::Command::Kind::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

// Fills or strokes the path that is set, with the paint's colour or gradient.
void finish(cairo_t* cr, const Paint& paint, const Rect& bounds) {
    cairo_pattern_t* pattern = nullptr;
    if (paint.gradient) {
        // Without its own rectangle the gradient spans the bounds of the shape, which is why each
        // draw method passes them along.
        pattern = makeGradientPattern(*paint.gradient, paint.gradientRect.value_or(bounds));
        cairo_set_source(cr, pattern);
    } else {
        setColor(cr, paint.color);
    }
    if (paint.stroke) {
        cairo_set_line_width(cr, paint.strokeWidth);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
    // The context holds its own reference to the source pattern, so this drops only the one that
    // makeGradientPattern handed over.
    if (pattern)
        cairo_pattern_destroy(pattern);
}

} // namespace

// Mixes each channel on its own and rounds to the nearest integer: from 0 to 255 at t = 0.5 gives
// 127.5, stored as 128. `t` isn't clamped here, so callers keep it within 0 to 1.
Color Color::lerp(Color a, Color b, double t) {
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return fromARGB(mix(a.alpha(), b.alpha()), mix(a.red(), b.red()), mix(a.green(), b.green()),
                    mix(a.blue(), b.blue()));
}

std::optional<Gradient> Gradient::lerp(const std::optional<Gradient>& a, const std::optional<Gradient>& b,
                                       double t) {
    if (!a && !b)
        return std::nullopt;
    // A missing side is the other one faded to nothing.
    Gradient from = a ? *a : *b, to = b ? *b : *a;
    // Only the alpha is cleared. The colours keep their red, green and blue, so a gradient that
    // appears fades in without passing through black.
    if (!a)
        for (auto& c : from.colors)
            c = c.withAlpha(0);
    if (!b)
        for (auto& c : to.colors)
            c = c.withAlpha(0);
    // Colours are mixed pair by pair, so lists of different length can't be blended; the result
    // switches from one gradient to the other at t = 0.5.
    if (from.colors.size() != to.colors.size())
        return t < 0.5 ? from : to;
    // Starting from `to` means that whatever isn't mixed below (kind, centre, radius and stops)
    // has the target's value for every t.
    Gradient out = to;
    for (std::size_t i = 0; i < out.colors.size(); ++i)
        out.colors[i] = Color::lerp(from.colors[i], to.colors[i], t);
    auto mix = [t](Alignment x, Alignment y) {
        return Alignment{x.x + (y.x - x.x) * t, x.y + (y.y - x.y) * t};
    };
    out.begin = mix(from.begin, to.begin);
    out.end = mix(from.end, to.end);
    return out;
}

// Builds a pattern that the caller owns and must destroy. Alignments are resolved against `rect`,
// and a radial radius is a fraction of its shortest side: 0.5 in a 100 by 40 rectangle gives 20.
cairo_pattern_t* makeGradientPattern(const Gradient& g, const Rect& rect) {
    cairo_pattern_t* pattern;
    if (g.kind == Gradient::Kind::Linear) {
        Offset from = g.begin.withinRect(rect), to = g.end.withinRect(rect);
        pattern = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
    } else {
        Offset c = g.center.withinRect(rect);
        pattern = cairo_pattern_create_radial(c.x, c.y, 0, c.x, c.y, g.radius * rect.size().shortestSide());
    }
    std::size_t n = g.colors.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A colour without a stop of its own is placed evenly by index: three colours and no stops
        // give 0, 0.5 and 1. The case of a single colour avoids dividing zero by zero.
        double stop = i < g.stops.size() ? g.stops[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        Color c = g.colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, stop, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0,
                                          c.alpha() / 255.0);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return pattern;
}

void Path::moveTo(Offset p) {
    commands_.push_back({Command::Kind::Move, p, {}, {}});
}
void Path::lineTo(Offset p) {
    commands_.push_back({Command::Kind::Line, p, {}, {}});
}
void Path::cubicTo(Offset c1, Offset c2, Offset end) {
    commands_.push_back({Command::Kind::Cubic, c1, c2, end});
}
void Path::arc(Offset center, double radius, double startAngle, double endAngle) {
    commands_.push_back({Command::Kind::Arc, center, {}, {}, radius, startAngle, endAngle});
}
void Path::close() {
    commands_.push_back({Command::Kind::Close, {}, {}, {}});
}
void Path::addRect(const Rect& r) {
    moveTo(r.topLeft());
    lineTo({r.right, r.top});
    lineTo({r.right, r.bottom});
    lineTo({r.left, r.bottom});
    close();
}
// The radii are used as given, not limited to the size of the rectangle as in roundedRectPath. The
// straight sides aren't recorded; they appear when the arcs are replayed, each joined to the point
// before it.
void Path::addRoundedRect(const Rect& r, const BorderRadius& radius) {
    constexpr double quarter = std::numbers::pi / 2;
    moveTo({r.left + radius.topLeft, r.top});
    arc({r.right - radius.topRight, r.top + radius.topRight}, radius.topRight, -quarter, 0);
    arc({r.right - radius.bottomRight, r.bottom - radius.bottomRight}, radius.bottomRight, 0, quarter);
    arc({r.left + radius.bottomLeft, r.bottom - radius.bottomLeft}, radius.bottomLeft, quarter, 2 * quarter);
    arc({r.left + radius.topLeft, r.top + radius.topLeft}, radius.topLeft, 2 * quarter, 3 * quarter);
    close();
}
void Path::addOval(const Rect& r) {
    // Four cubic quarters; 0.5523 is the usual control-point ratio of a circle.
    double kx = r.width() / 2 * 0.5523, ky = r.height() / 2 * 0.5523;
    Offset c = r.center();
    moveTo({r.left, c.y});
    cubicTo({r.left, c.y - ky}, {c.x - kx, r.top}, {c.x, r.top});
    cubicTo({c.x + kx, r.top}, {r.right, c.y - ky}, {r.right, c.y});
    cubicTo({r.right, c.y + ky}, {c.x + kx, r.bottom}, {c.x, r.bottom});
    cubicTo({c.x - kx, r.bottom}, {r.left, c.y + ky}, {r.left, c.y});
    close();
}

void Canvas::save() {
    cairo_save(impl_.cr);
    // -1 marks a plain save. Layers store an opacity from 0 to 1, so restore() can tell the two
    // apart by the sign.
    impl_.layers.push_back(-1);
}
void Canvas::restore() {
    // A restore without a matching save is ignored, so it can't pop a cairo state that was saved
    // outside this canvas.
    if (impl_.layers.empty())
        return;
    double opacity = impl_.layers.back();
    impl_.layers.pop_back();
    // The group has to be popped and painted before cairo_restore, which then brings back the
    // source, clip and transform from before saveLayer().
    if (opacity >= 0) {
        cairo_pop_group_to_source(impl_.cr);
        cairo_paint_with_alpha(impl_.cr, opacity);
    }
    cairo_restore(impl_.cr);
}
// Drawing goes to a separate group until restore() paints it as one image, so overlapping shapes
// inside don't show through each other. The clamp also keeps a negative opacity from being taken
// for the mark of a plain save.
void Canvas::saveLayer(double opacity) {
    cairo_save(impl_.cr);
    cairo_push_group(impl_.cr);
    impl_.layers.push_back(std::clamp(opacity, 0.0, 1.0));
}
void Canvas::translate(Offset by) {
    cairo_translate(impl_.cr, by.x, by.y);
}
void Canvas::scale(double sx, double sy) {
    cairo_scale(impl_.cr, sx, sy);
}
void Canvas::rotate(double radians) {
    cairo_rotate(impl_.cr, radians);
}
void Canvas::transform(const Matrix& m) {
    // The fields go in cairo's order xx, yx, xy, yy, x0, y0, and currentTransform() reads them
    // back in the same order.
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.e, m.f};
    cairo_transform(impl_.cr, &cm);
}
Matrix Canvas::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(impl_.cr, &m);
    // With a pixel ratio of 2, a shift by 10 logical pixels stands in cairo's matrix as 20 and is
    // returned as 10.
    double r = impl_.pixelRatio;
    // Logical pixels, without the device's scale.
    return Matrix{m.xx / r, m.yx / r, m.xy / r, m.yy / r, m.x0 / r, m.y0 / r};
}
// A clip narrows the one already set and lasts until the enclosing save is restored.
void Canvas::clipRect(const Rect& r) {
    cairo_rectangle(impl_.cr, r.left, r.top, r.width(), r.height());
    cairo_clip(impl_.cr);
}
void Canvas::clipRoundedRect(const Rect& r, const BorderRadius& radius) {
    roundedRectPath(impl_.cr, r, radius);
    cairo_clip(impl_.cr);
}
void Canvas::clipPath(const Path& path) {
    cairo_new_path(impl_.cr);
    pathToCairo(impl_.cr, path);
    cairo_clip(impl_.cr);
}
void Canvas::drawRect(const Rect& r, const Paint& paint) {
    cairo_new_path(impl_.cr);
    cairo_rectangle(impl_.cr, r.left, r.top, r.width(), r.height());
    finish(impl_.cr, paint, r);
}
void Canvas::drawRoundedRect(const Rect& r, const BorderRadius& radius, const Paint& paint) {
    cairo_new_path(impl_.cr);
    if (radius.isZero())
        cairo_rectangle(impl_.cr, r.left, r.top, r.width(), r.height());
    else
        roundedRectPath(impl_.cr, r, radius);
    finish(impl_.cr, paint, r);
}
void Canvas::drawCircle(Offset center, double radius, const Paint& paint) {
    cairo_new_path(impl_.cr);
    cairo_arc(impl_.cr, center.x, center.y, radius, 0, 2 * std::numbers::pi);
    finish(impl_.cr, paint, Rect{center.x - radius, center.y - radius, center.x + radius, center.y + radius});
}
void Canvas::drawOval(const Rect& r, const Paint& paint) {
    cairo_new_path(impl_.cr);
    ovalPath(impl_.cr, r);
    finish(impl_.cr, paint, r);
}
void Canvas::drawLine(Offset from, Offset to, const Paint& paint) {
    cairo_new_path(impl_.cr);
    cairo_move_to(impl_.cr, from.x, from.y);
    cairo_line_to(impl_.cr, to.x, to.y);
    // A line encloses no area, so filling it would paint nothing; a copy of the paint forces a
    // stroke whatever the caller set.
    Paint stroke = paint;
    stroke.stroke = true;
    finish(
        impl_.cr, stroke,
        Rect{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)});
}
void Canvas::drawPath(const Path& path, const Paint& paint) {
    cairo_new_path(impl_.cr);
    pathToCairo(impl_.cr, path);
    double x1, y1, x2, y2;
    // The extents are those of the bare path, without the stroke's width, and serve as the
    // gradient's default rectangle.
    cairo_path_extents(impl_.cr, &x1, &y1, &x2, &y2);
    finish(impl_.cr, paint, Rect{x1, y1, x2, y2});
}
void Canvas::drawShadow(const Rect& r, const BorderRadius& radius, Color color, double blur) {
    // Rings of falling alpha approximate a Gaussian edge; enough for a box shadow.
    int steps = std::clamp(int(blur), 1, 12);
    cairo_t* cr = impl_.cr;
    // Every pass fills a whole rounded rectangle, not a ring, so the alpha builds up towards the
    // middle. A blur of 4 gives passes grown by 4, 3, 2 and 1; at opacity 0.5 each has alpha 0.15,
    // and together they reach about 0.48 in the middle.
    for (int i = steps; i >= 1; --i) {
        double spread = blur * i / steps;
        double alpha = color.opacity() / steps * 1.2;
        cairo_new_path(cr);
        BorderRadius grown{radius.topLeft + spread, radius.topRight + spread, radius.bottomRight + spread,
                           radius.bottomLeft + spread};
        roundedRectPath(cr, r.inflate(spread), grown);
        // The cap matters with a single step, where full opacity would give 1.2.
        cairo_set_source_rgba(cr, color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0,
                              std::min(1.0, alpha));
        cairo_fill(cr);
    }
}

namespace {

// Draws either kind of picture into `dst`. With a tint the picture goes into a group of its own,
// whose alpha then masks the flat colour; `opacity` isn't applied in that case.
void paintPicture(cairo_t* cr, const PictureData& data, const Rect& dst, double opacity, const Color* tint,
                  FilterMode filter) {
    if (dst.isEmpty())
        return;
    cairo_save(cr);
    if (tint) {
        cairo_push_group(cr);
    }
    if (data.vector) {
        RsvgRectangle viewport{dst.left, dst.top, dst.width(), dst.height()};
        // The render call takes no opacity, so a translucent vector picture is drawn into a group
        // first and that group is painted with the alpha.
        if (opacity < 1 && !tint)
            cairo_push_group(cr);
        rsvg_handle_render_document(data.vector.get(), cr, &viewport, nullptr);
        if (opacity < 1 && !tint) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, opacity);
        }
    } else if (data.surface) {
        int w = cairo_image_surface_get_width(data.surface.get());
        int h = cairo_image_surface_get_height(data.surface.get());
        if (w > 0 && h > 0) {
            // The clip must come before the paint below, which covers everything the clip lets
            // through; the padded pattern would otherwise smear the picture's edge pixels beyond
            // `dst`.
            cairo_rectangle(cr, dst.left, dst.top, dst.width(), dst.height());
            cairo_clip(cr);
            cairo_translate(cr, dst.left, dst.top);
            cairo_scale(cr, dst.width() / w, dst.height() / h);
            cairo_set_source_surface(cr, data.surface.get(), 0, 0);
            // The filter and the extend mode belong to the pattern, so they can be set only after
            // cairo_set_source_surface has made a new one.
            cairo_pattern_set_filter(cairo_get_source(cr),
                                     filter == FilterMode::Point ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint_with_alpha(cr, tint ? 1.0 : opacity);
        }
    }
    if (tint) {
        // Popping the group also undoes the clip and scale set inside it, so the mask lands where
        // the picture was drawn. The popped pattern is owned here and must be destroyed.
        cairo_pattern_t* mask = cairo_pop_group(cr);
        setColor(cr, *tint);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
    }
    cairo_restore(cr);
}

} // namespace

void Canvas::drawPicture(const Picture& picture, const Rect& destination, double opacity, FilterMode filter) {
    if (picture.data())
        paintPicture(impl_.cr, *picture.data(), destination, opacity, nullptr, filter);
}

void Canvas::drawPictureTinted(const Picture& picture, const Rect& destination, Color tint,
                               FilterMode filter) {
    if (picture.data())
        paintPicture(impl_.cr, *picture.data(), destination, 1.0, &tint, filter);
}

} // namespace pelmora::ui
