// Vectors of two, three and four floats, with the operations that scene code uses.
//
// Space is left-handed: +x right, +y up, +z forward. Two vectors are equal when the squared length
// of their difference is below 1e-10, so that values that went through a rotation compare as the
// same; exact comparison is exactlyEqual().
#pragma once

#include <algorithm>
#include <cmath>

namespace pelmora::engine {

// The tolerance of vector equality, on the squared distance.
inline constexpr float kVectorEqualityTolerance = 1e-10f;
// Below this length a vector has no direction and normalises to zero.
inline constexpr float kNormaliseEpsilon = 1e-5f;

// Computes with small float vectors that are passed by value. Compound assignments go through the
// binary operators, and length, distance, normalising and tolerant equality all build on
// sqrMagnitude(), so a change there reaches all of them. Widening by one component is implicit and
// fills in zero by default; narrowing has to be written out, since it drops a component.
struct Vector2 {
    float x = 0;
    float y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }

    // Any index but 0 gives y, so callers have to keep to 0 and 1.
    float& operator[](int index) { return index == 0 ? x : y; }
    float operator[](int index) const { return index == 0 ? x : y; }

    // Needs no square root; to test against a distance, compare with its square, such as 9 for 3.
    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        const float length = magnitude();
        // (3, 4) has length 5 and gives (0.6, 0.8). A vector of length 1e-6 gives zero, which
        // spares a division by nearly nothing; callers that need a direction have to expect the
        // zero vector.
        return length > kNormaliseEpsilon ? Vector2(x / length, y / length) : zero();
    }

    static float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y).magnitude(); }
    static Vector2 lerp(Vector2 a, Vector2 b, float t) {
        // With t held in 0..1 the result stays between a and b; t = 2 gives the same as t = 1.
        t = std::clamp(t, 0.0f, 1.0f);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 lerpUnclamped(Vector2 a, Vector2 b, float t) {
        // Goes past the ends: from (0, 0) to (10, 0), t = 1.5 gives (15, 0).
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static bool exactlyEqual(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
    friend Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
    Vector2& operator+=(Vector2 b) { return *this = *this + b; }
    Vector2& operator-=(Vector2 b) { return *this = *this - b; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    // Equality holds for differences shorter than about 1e-5: an offset of 0.000005 on x squares
    // to 2.5e-11 and passes, 0.00002 squares to 4e-10 and fails. It is not transitive, as small
    // steps add up, so vectors compared this way do not suit as hash keys.
    friend bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < kVectorEqualityTolerance; }
};

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}
    // Lets a Vector2 be passed where a Vector3 is expected, in the plane z = 0.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    explicit constexpr operator Vector2() const { return {x, y}; }

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    // Any index other than 0 and 1 gives z.
    float& operator[](int index) { return index == 0 ? x : index == 1 ? y : z; }
    float operator[](int index) const { return index == 0 ? x : index == 1 ? y : z; }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const {
        const float length = magnitude();
        return length > kNormaliseEpsilon ? Vector3(x / length, y / length, z / length) : zero();
    }
    void normalize() { *this = normalized(); }

    static float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // right() crossed with up() gives forward(): 1 * 1 - 0 * 0 = 1 lands in z. Swapping the
    // operands flips the sign, which would turn a winding test round; parallel vectors give zero.
    static Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float distance(Vector3 a, Vector3 b) {
        return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).magnitude();
    }
    static Vector3 lerp(Vector3 a, Vector3 b, float t) {
        return lerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
    }
    static Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Works on each component by itself, so the result can be neither argument: (1, 5, 2) and (3,
    // 4, 2) give (1, 4, 2). Folded over points together with max(), it yields the corners of their
    // bounding box.
    static Vector3 min(Vector3 a, Vector3 b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    }
    static Vector3 max(Vector3 a, Vector3 b) {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }
    // The unsigned angle between two directions, in degrees; 0 when either has no direction.
    static float angle(Vector3 from, Vector3 to);
    static Vector3 project(Vector3 vector, Vector3 onNormal);
    static Vector3 projectOnPlane(Vector3 vector, Vector3 planeNormal);
    static Vector3 moveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    static Vector3 clampMagnitude(Vector3 vector, float maxLength);
    // 0 and -0 count as equal here, and a NaN component makes a vector unequal even to itself.
    static bool exactlyEqual(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    Vector3& operator+=(Vector3 b) { return *this = *this + b; }
    Vector3& operator-=(Vector3 b) { return *this = *this - b; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }
    friend bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < kVectorEqualityTolerance; }
};

struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    // w is 0 unless given. A 4x4 transform then leaves out its translation, as suits a direction;
    // for a point pass 1, as Camera::worldToViewportPoint() does.
    constexpr Vector4(Vector3 v, float w = 0) : x(v.x), y(v.y), z(v.z), w(w) {}
    // Drops w without dividing by it; after a perspective projection the caller divides first.
    explicit constexpr operator Vector3() const { return {x, y, z}; }

    static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
    static constexpr Vector4 one() { return {1, 1, 1, 1}; }

    float& operator[](int index) { return index == 0 ? x : index == 1 ? y : index == 2 ? z : w; }
    float operator[](int index) const { return index == 0 ? x : index == 1 ? y : index == 2 ? z : w; }

    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    static float dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static Vector4 lerp(Vector4 a, Vector4 b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return a + (b - a) * t;
    }

    friend Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    friend Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    friend Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
    // w counts in the distance like the other components.
    friend bool operator==(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude() < kVectorEqualityTolerance; }
};

} // namespace pelmora::engine
