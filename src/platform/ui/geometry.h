// Plain values of the interface: points, sizes, rectangles, insets, constraints, alignments,
// colours and 2D transforms. All in logical pixels unless a name says otherwise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace pelmora::ui {

// As a maximum in BoxConstraints it means that the axis has no limit.
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Offset {
    double x = 0;
    double y = 0;

    constexpr Offset operator+(Offset o) const { return {x + o.x, y + o.y}; }
    constexpr Offset operator-(Offset o) const { return {x - o.x, y - o.y}; }
    constexpr Offset operator-() const { return {-x, -y}; }
    constexpr Offset operator*(double k) const { return {x * k, y * k}; }
    constexpr Offset operator/(double k) const { return {x / k, y / k}; }
    Offset& operator+=(Offset o) { return *this = *this + o; }
    Offset& operator-=(Offset o) { return *this = *this - o; }
    constexpr bool operator==(const Offset&) const = default;
    double distance() const { return std::hypot(x, y); }
};

struct Size {
    double width = 0;
    double height = 0;

    constexpr bool operator==(const Size&) const = default;
    // A negative side counts as empty too, as can result from subtracting more than there is.
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    constexpr double shortestSide() const { return std::min(width, height); }
    constexpr Size operator*(double k) const { return {width * k, height * k}; }
    static constexpr Size square(double side) { return {side, side}; }
};

// Holds four edges rather than an origin and a size. Nothing puts them in order, so right may lie
// before left and width() may be negative; isEmpty() covers that case.
struct Rect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static constexpr Rect fromLTWH(double l, double t, double w, double h) { return {l, t, l + w, t + h}; }
    static constexpr Rect fromOriginSize(Offset o, Size s) {
        return {o.x, o.y, o.x + s.width, o.y + s.height};
    }
    constexpr double width() const { return right - left; }
    constexpr double height() const { return bottom - top; }
    constexpr Size size() const { return {width(), height()}; }
    constexpr Offset topLeft() const { return {left, top}; }
    constexpr Offset center() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    // The left and top edges belong to the rectangle and the right and bottom ones do not, so a
    // point on the border between two neighbours is in just one of them. A span from 0 to 10
    // contains 0 but not 10.
    constexpr bool contains(Offset p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr Rect shift(Offset o) const { return {left + o.x, top + o.y, right + o.x, bottom + o.y}; }
    // A negative amount shrinks. Shrinking by more than half the width turns the edges round,
    // which isEmpty() reports.
    constexpr Rect inflate(double d) const { return {left - d, top - d, right + d, bottom + d}; }
    // Rectangles that only touch along an edge do not overlap.
    constexpr bool overlaps(const Rect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    // For rectangles that lie apart the edges come out reversed: 0 to 10 with 20 to 30 gives left
    // 20, right 10 and a width of -10. Test isEmpty() before using the size.
    constexpr Rect intersect(const Rect& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static constexpr EdgeInsets all(double v) { return {v, v, v, v}; }
    // Each amount goes on both sides, so symmetric(8, 0).horizontal() is 16.
    static constexpr EdgeInsets symmetric(double horizontal, double vertical) {
        return {horizontal, vertical, horizontal, vertical};
    }
    static constexpr EdgeInsets only(double l, double t, double r, double b) { return {l, t, r, b}; }
    constexpr double horizontal() const { return left + right; }
    constexpr double vertical() const { return top + bottom; }
    constexpr EdgeInsets operator+(const EdgeInsets& o) const {
        return {left + o.left, top + o.top, right + o.right, bottom + o.bottom};
    }
    constexpr bool operator==(const EdgeInsets&) const = default;
};

// The range of sizes a parent allows on each axis. The defaults allow any size from 0 up, and
// nothing here checks that a minimum is not above its maximum.
struct BoxConstraints {
    double minWidth = 0;
    double maxWidth = kInfinity;
    double minHeight = 0;
    double maxHeight = kInfinity;

    static constexpr BoxConstraints tight(Size s) { return {s.width, s.width, s.height, s.height}; }
    static constexpr BoxConstraints loose(Size s) { return {0, s.width, 0, s.height}; }
    // Meant to be narrowed by real limits: enforce() turns the infinite minimum into the outer
    // maximum. Used alone it constrains every size to infinity.
    static constexpr BoxConstraints expand() { return {kInfinity, kInfinity, kInfinity, kInfinity}; }

    constexpr bool operator==(const BoxConstraints&) const = default;
    constexpr bool hasBoundedWidth() const { return maxWidth < kInfinity; }
    constexpr bool hasBoundedHeight() const { return maxHeight < kInfinity; }
    // Uses >= so that a minimum above its maximum counts as tight as well, since constrain() then
    // has one answer.
    constexpr bool isTight() const { return minWidth >= maxWidth && minHeight >= maxHeight; }
    // Infinite on an axis without a limit, so check the bounds before using it as an actual size.
    constexpr Size biggest() const { return {constrainWidth(kInfinity), constrainHeight(kInfinity)}; }
    constexpr Size smallest() const { return {constrainWidth(0), constrainHeight(0)}; }
    // The minimum wins where the two conflict: with 50 and 20, a width of 30 becomes 50. Raising
    // the upper bound also keeps std::clamp valid, as it needs low <= high.
    constexpr double constrainWidth(double w) const {
        return std::clamp(w, minWidth, std::max(minWidth, maxWidth));
    }
    constexpr double constrainHeight(double h) const {
        return std::clamp(h, minHeight, std::max(minHeight, maxHeight));
    }
    constexpr Size constrain(Size s) const { return {constrainWidth(s.width), constrainHeight(s.height)}; }
    constexpr BoxConstraints loosen() const { return {0, maxWidth, 0, maxHeight}; }
    // What is left for a child inside the insets. Limits stop at 0 and the maximum never falls
    // below the new minimum: a tight 100 less 30 is a tight 70, and less 120 it is a tight 0. An
    // infinite maximum stays infinite.
    constexpr BoxConstraints deflate(const EdgeInsets& e) const {
        double h = e.horizontal(), v = e.vertical();
        double minW = std::max(0.0, minWidth - h), minH = std::max(0.0, minHeight - v);
        return {minW, std::max(minW, maxWidth - h), minH, std::max(minH, maxHeight - v)};
    }
    // These constraints narrowed to lie within `outer`.
    constexpr BoxConstraints enforce(const BoxConstraints& outer) const {
        // Both limits are clamped to the outer range, so 0 to 500 within 100 to 300 becomes 100 to
        // 300. The outer minimum must not exceed its maximum, or std::clamp is undefined.
        return {std::clamp(minWidth, outer.minWidth, outer.maxWidth),
                std::clamp(maxWidth, outer.minWidth, outer.maxWidth),
                std::clamp(minHeight, outer.minHeight, outer.maxHeight),
                std::clamp(maxHeight, outer.minHeight, outer.maxHeight)};
    }
    // Fixes an axis at the given value, or at the nearest one allowed: 500 within 0 to 300 becomes
    // a tight 300. An axis without a value keeps its range.
    constexpr BoxConstraints tighten(std::optional<double> width, std::optional<double> height) const {
        BoxConstraints c = *this;
        if (width)
            c.minWidth = c.maxWidth = std::clamp(*width, minWidth, maxWidth);
        if (height)
            c.minHeight = c.maxHeight = std::clamp(*height, minHeight, maxHeight);
        return c;
    }
};

// (-1, -1) is the top left corner, (0, 0) the centre, (1, 1) the bottom right.
struct Alignment {
    // Not limited to -1 to 1; a larger value places a smaller box beyond the edge.
    double x = 0;
    double y = 0;

    static constexpr Alignment topLeft() { return {-1, -1}; }
    static constexpr Alignment topCenter() { return {0, -1}; }
    static constexpr Alignment topRight() { return {1, -1}; }
    static constexpr Alignment centerLeft() { return {-1, 0}; }
    static constexpr Alignment center() { return {0, 0}; }
    static constexpr Alignment centerRight() { return {1, 0}; }
    static constexpr Alignment bottomLeft() { return {-1, 1}; }
    static constexpr Alignment bottomCenter() { return {0, 1}; }
    static constexpr Alignment bottomRight() { return {1, 1}; }

    // Where a box of `inner` size lies inside `outer`.
    constexpr Offset inscribe(Size outer, Size inner) const {
        // (x + 1) / 2 turns -1 to 1 into a share of the spare room. With 100 outside and 40
        // inside, x = 0 gives 30 and x = 1 gives 60. A larger inner box makes the spare room
        // negative, so when centred it sticks out equally on both sides.
        return {(outer.width - inner.width) * (x + 1) / 2, (outer.height - inner.height) * (y + 1) / 2};
    }
    // Gives a point, not the corner of a box, so the whole width counts: left 10, width 100 and x
    // = 0 give 60.
    constexpr Offset withinRect(const Rect& r) const {
        return {r.left + r.width() * (x + 1) / 2, r.top + r.height() * (y + 1) / 2};
    }
    constexpr bool operator==(const Alignment&) const = default;
};

// A 32-bit ARGB word: alpha in the top byte, then red, green, blue.
struct Color {
    // The default is fully transparent.
    std::uint32_t argb = 0;

    constexpr Color() = default;
    // Not explicit, so that a plain hex number can stand where a colour is expected.
    constexpr Color(std::uint32_t value) : argb(value) {}
    // Keeps the low 8 bits of each channel instead of limiting it, so 256 becomes 0 and not 255.
    static constexpr Color fromARGB(int a, int r, int g, int b) {
        return Color((std::uint32_t(a & 255) << 24) | (std::uint32_t(r & 255) << 16) |
                     (std::uint32_t(g & 255) << 8) | std::uint32_t(b & 255));
    }
    // Opacity 0 … 1; the alpha byte is the opacity times 255, truncated.
    static constexpr Color fromRGBO(int r, int g, int b, double opacity) {
        // 0.5 gives 127.5 and so 127, which opacity() reports as about 0.498. Opacity is not
        // limited either: 1.5 gives 382, which wraps to 126.
        return fromARGB(int(float(opacity) * 255.0f), r, g, b);
    }
    constexpr int alpha() const { return int(argb >> 24); }
    constexpr int red() const { return int((argb >> 16) & 255); }
    constexpr int green() const { return int((argb >> 8) & 255); }
    constexpr int blue() const { return int(argb & 255); }
    constexpr double opacity() const { return alpha() / 255.0; }
    constexpr Color withAlpha(int a) const { return fromARGB(a, red(), green(), blue()); }
    constexpr bool operator==(const Color&) const = default;
    static Color lerp(Color a, Color b, double t);
};

// An affine 2D transform: x' = a x + c y + e, y' = b x + d y + f.
struct Matrix {
    // The defaults are the identity. Initialisers list the values in this order, with the
    // translation last.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Matrix translation(Offset o) { return {1, 0, 0, 1, o.x, o.y}; }
    // A positive angle turns the x axis towards the y axis, which is clockwise where y grows
    // downwards: a quarter turn takes (1, 0) to (0, 1).
    static Matrix rotation(double radians) {
        double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // This transform applied after `other`.
    Matrix operator*(const Matrix& o) const {
        // The order matters. translation({10, 0}) times a quarter turn takes (1, 0) first to (0,
        // 1) and then to (10, 1).
        return {a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
    }
    Offset apply(Offset p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    std::optional<Matrix> inverted() const {
        double det = a * d - b * c;
        // A determinant near zero means the transform flattens the plane, so no point can be
        // traced back; callers must handle the empty result.
        if (std::abs(det) < 1e-12)
            return std::nullopt;
        Matrix m{d / det, -b / det, -c / det, a / det, 0, 0};
        // The translation has to be undone in the inverse's own terms. For a scale of 2 and e =
        // 10, m.a is 0.5 and m.e is -5, so 16, the image of 3, maps back to 8 - 5 = 3.
        m.e = -(m.a * e + m.c * f);
        m.f = -(m.b * e + m.d * f);
        return m;
    }
    // The upright box around the four mapped corners. All four are needed, as a rotation can make
    // any of them the outermost. A 10 by 10 square turned by 45 degrees gives a box about 14.14
    // wide.
    Rect mapRect(const Rect& r) const {
        Offset p[4] = {apply({r.left, r.top}), apply({r.right, r.top}), apply({r.left, r.bottom}),
                       apply({r.right, r.bottom})};
        Rect out{p[0].x, p[0].y, p[0].x, p[0].y};
        for (auto& q : p) {
            out.left = std::min(out.left, q.x), out.right = std::max(out.right, q.x);
            out.top = std::min(out.top, q.y), out.bottom = std::max(out.bottom, q.y);
        }
        return out;
    }
    bool operator==(const Matrix&) const = default;
};

enum class Axis { Horizontal, Vertical };
enum class Orientation { Portrait, Landscape };
enum class TextDirection { LeftToRight, RightToLeft };

} // namespace pelmora::ui
