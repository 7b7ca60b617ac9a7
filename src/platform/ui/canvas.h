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
    enum class Kind { Linear, Radial };
    Kind kind = Kind::Linear;
    Alignment begin = Alignment::centerLeft(); // linear
    Alignment end = Alignment::centerRight();
    Alignment center = Alignment::center(); // radial
    double radius = 0.5;                    // radial, a fraction of the shortest side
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
    void cubicTo(Offset c1, Offset c2, Offset end);
    void arc(Offset center, double radius, double startAngle, double endAngle);
    void close();
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, const BorderRadius& radius);
    void addOval(const Rect& r);

    struct Command {
        enum class Kind { Move, Line, Cubic, Arc, Close } kind;
        Offset a, b, c;
        double radius = 0, start = 0, end = 0;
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
    Matrix currentTransform() const;

    void clipRect(const Rect& r);
    void clipRoundedRect(const Rect& r, const BorderRadius& radius);
    void clipPath(const Path& path);

    void drawRect(const Rect& r, const Paint& paint);
    void drawRoundedRect(const Rect& r, const BorderRadius& radius, const Paint& paint);
    void drawCircle(Offset center, double radius, const Paint& paint);
    void drawOval(const Rect& r, const Paint& paint);
    void drawLine(Offset from, Offset to, const Paint& paint);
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
