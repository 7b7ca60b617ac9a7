// A small drawing surface for custom painters and the layer's own render objects. It hides the
// library that draws: nothing here names it. Coordinates are logical pixels; the canvas scales them
// to the device's pixels itself, so what is drawn stays sharp at any pixel ratio.
//
// Main thread. A canvas lives only during one paint.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/picture.h"

namespace pelmora::ui {

// How a picture drawn larger or smaller than itself is sampled: each pixel as a block, or blended
// with its neighbours.
enum class FilterMode { Point, Bilinear };

struct Gradient {
    Alignment begin = Alignment::centerLeft();
    Alignment end = Alignment::centerRight();
    std::vector<Color> colors;
    std::vector<double> stops; // empty: spread evenly

    bool operator==(const Gradient&) const = default;
    static std::optional<Gradient> lerp(const std::optional<Gradient>& a, const std::optional<Gradient>& b,
                                        double t);
};

struct Paint {
    Color color = 0xFF000000;
    bool stroke = false;
    double strokeWidth = 1;
    std::optional<Gradient> gradient; // laid over the rectangle given with it
    std::optional<Rect> gradientRect; // where the gradient spans; the shape's bounds when empty
};

struct BorderRadius {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    static constexpr BorderRadius circular(double r) { return {r, r, r, r}; }
    constexpr bool isZero() const {
        return topLeft == 0 && topRight == 0 && bottomRight == 0 && bottomLeft == 0;
    }
    constexpr bool operator==(const BorderRadius&) const = default;
};

class Path {
public:
    void moveTo(Offset p);
    void lineTo(Offset p);

    struct Command {
        enum class Kind { Move, Line } kind;
        Offset to;
    };
    const std::vector<Command>& commands() const { return commands_; }

private:
    std::vector<Command> commands_;
};

class Canvas {
public:
    struct Impl;
    explicit Canvas(Impl& impl) : impl_(impl) {}
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void save();
    void restore();
    // Everything drawn until the matching restore() is composed at this opacity.
    void saveLayer(double opacity);
    void translate(Offset by);
    void scale(double sx, double sy);
    void rotate(double radians);
    void transform(const Matrix& m);

    void clipRect(const Rect& r);
    void clipRoundedRect(const Rect& r, const BorderRadius& radius);

    void drawRect(const Rect& r, const Paint& paint);
    void drawRoundedRect(const Rect& r, const BorderRadius& radius, const Paint& paint);
    void drawCircle(Offset center, double radius, const Paint& paint);
    void drawPath(const Path& path, const Paint& paint);
    // A soft shadow of a rounded rectangle, spread over `blur` logical pixels.
    void drawShadow(const Rect& r, const BorderRadius& radius, Color color, double blur);
    void drawPicture(const Picture& picture, const Rect& destination, double opacity = 1.0,
                     FilterMode filter = FilterMode::Bilinear);
    // The picture tinted: its alpha shaped in one colour.
    void drawPictureTinted(const Picture& picture, const Rect& destination, Color tint,
                           FilterMode filter = FilterMode::Bilinear);

    Impl& impl() { return impl_; }

private:
    Impl& impl_;
};

} // namespace pelmora::ui
