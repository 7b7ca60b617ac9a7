// An axis-aligned rectangle by its corner (x, y) and size.
#pragma once

#include <algorithm>

#include "platform/engine/math/vector.h"

namespace pelmora::engine {

// Keeps a float rectangle as a corner and a size, next to a plain integer one. A size may be
// negative: the min and max methods sort the edges, so contains() and overlaps(), which go through
// them, work either way, while position() returns the corner as stored. With x 5 and width -2,
// xMin() is 3 and xMax() is 5.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    static Rect minMax(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    float xMin() const { return std::min(x, x + width); }
    float yMin() const { return std::min(y, y + height); }
    float xMax() const { return std::max(x, x + width); }
    float yMax() const { return std::max(y, y + height); }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }

    // The lower edges belong to the rectangle, the upper ones do not.
    bool contains(Vector2 point) const {
        return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
    }
    // The comparisons are strict, so rectangles that share just an edge do not overlap.
    bool overlaps(const Rect& other) const {
        return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() &&
               other.yMin() < yMax();
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct RectInt {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const RectInt&, const RectInt&) = default;
};

} // namespace pelmora::engine
