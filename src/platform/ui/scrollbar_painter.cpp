/*
 * Works out where a scrollbar's thumb lies from the latest scroll metrics and paints it as a
 * rounded bar. update() stores the metrics and asks for a repaint; paint() then gets the rectangle
 * from thumbRect() and fades the colour by the optional opacity, whose changes also ask for a
 * repaint. Nothing is drawn before the first update or when there is nothing to scroll.
 */
#include "platform/ui/scrollbar_painter.h"

#include <algorithm>

namespace pelmora::ui {

ScrollbarPainter::ScrollbarPainter(Options options) : options_(std::move(options)) {
    if (options_.fadeoutOpacity)
        fadeListener_ = options_.fadeoutOpacity->addListener([this] { markNeedsRepaint(); });
}

// The listener captures this, so it must go before the painter does.
ScrollbarPainter::~ScrollbarPainter() {
    if (options_.fadeoutOpacity)
        options_.fadeoutOpacity->removeListener(fadeListener_);
}

void ScrollbarPainter::update(const ScrollMetrics& metrics) {
    metrics_ = metrics;
    markNeedsRepaint();
}

std::optional<Rect> ScrollbarPainter::thumbRect(Size size) const {
    if (!metrics_)
        return std::nullopt;
    const ScrollMetrics& m = *metrics_;
    // A range of 0 to 400 with a viewport of 600 makes 1000 of content. On a track of 600 the
    // thumb is then 360 long, and at pixels 200 it starts 120 into the track.
    double content = m.maxScrollExtent - m.minScrollExtent + m.viewportDimension;
    if (m.maxScrollExtent <= m.minScrollExtent || content <= 0)
        return std::nullopt;
    bool vertical = m.axis == Axis::Vertical;
    double track = (vertical ? size.height : size.width) - 2 * options_.mainAxisMargin;
    if (track <= 0)
        return std::nullopt;
    // Past either end, the thumb shrinks by how far, down to the overscroll minimum.
    double overscroll =
        std::max(0.0, m.minScrollExtent - m.pixels) + std::max(0.0, m.pixels - m.maxScrollExtent);
    double fraction = std::clamp(m.viewportDimension / content, 0.0, 1.0);
    double length = std::max(track * fraction - overscroll, 0.0);
    double minimum = overscroll > 0 ? options_.minOverscrollLength : options_.minLength;
    // Capped at the track, so a minimum longer than the track cannot push the thumb out of it.
    length = std::clamp(std::max(length, minimum), 0.0, track);
    double scrolled =
        std::clamp((m.pixels - m.minScrollExtent) / (m.maxScrollExtent - m.minScrollExtent), 0.0, 1.0);
    double along = options_.mainAxisMargin + (track - length) * scrolled;
    double thick = options_.thickness;
    if (vertical) {
        double x = options_.textDirection == TextDirection::LeftToRight
                       ? size.width - thick - options_.crossAxisMargin
                       : options_.crossAxisMargin;
        return Rect::fromLTWH(x, along, thick, length);
    }
    return Rect::fromLTWH(along, size.height - thick - options_.crossAxisMargin, length, thick);
}

void ScrollbarPainter::paint(Canvas& canvas, Size size) {
    auto thumb = thumbRect(size);
    double opacity = options_.fadeoutOpacity ? options_.fadeoutOpacity->value() : 1.0;
    if (!thumb || opacity <= 0)
        return;
    Color c = options_.color;
    canvas.drawRoundedRect(*thumb, BorderRadius::circular(options_.radius),
                           Paint{.color = c.withAlpha(int(c.alpha() * std::clamp(opacity, 0.0, 1.0)))});
}

} // namespace pelmora::ui
