// Rotations as unit quaternions (x, y, z, w).
//
// Products apply the right-hand factor first: (a * b) * v turns v by b, then by a. Euler angles are
// in degrees and are applied about z, then x, then y (roll, pitch, yaw), so euler(x, y, z) equals
// angleAxis(y, up) * angleAxis(x, right) * angleAxis(z, forward). Two rotations are equal when
// their dot product is above 1 - 1e-6; a rotation and its negation are then not equal, though they
// turn vectors alike.
#pragma once

#include "platform/engine/math/vector.h"

namespace pelmora::engine {

inline constexpr float kQuaternionEqualityTolerance = 1e-6f;

struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // Rotation by `angle` degrees about `axis` (normalised here; a zero axis gives the identity).
    static Quaternion angleAxis(float angle, Vector3 axis);
    static Quaternion euler(float x, float y, float z);
    static Quaternion euler(Vector3 angles) { return euler(angles.x, angles.y, angles.z); }
    // The shortest rotation that turns the direction `from` onto `to`.
    static Quaternion fromToRotation(Vector3 from, Vector3 to);
    // The rotation whose forward axis is `forward` and whose up axis is as near `up` as it can be.
    // A zero forward gives the identity; a forward along `up` keeps the up that fits.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion inverse(Quaternion q);
    static Quaternion normalize(Quaternion q);
    static float dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // The angle in degrees between two rotations (0 for equal ones).
    static float angle(Quaternion a, Quaternion b);
    // Spherical and normalised linear interpolation along the shorter arc; `t` is clamped to 0..1
    // except in the unclamped forms.
    static Quaternion slerp(Quaternion a, Quaternion b, float t);
    static Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion lerp(Quaternion a, Quaternion b, float t);
    static Quaternion lerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    static bool exactlyEqual(Quaternion a, Quaternion b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }

    Quaternion normalized() const { return normalize(*this); }
    // Degrees, each in 0 … 360, such that euler(eulerAngles()) gives this rotation back.
    Vector3 eulerAngles() const;
    // Angle in degrees (0 … 360) and unit axis; the identity gives 0 about +x.
    void toAngleAxis(float& angle, Vector3& axis) const;

    friend Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend Vector3 operator*(Quaternion q, Vector3 v);
    Quaternion& operator*=(Quaternion b) { return *this = *this * b; }
    friend bool operator==(Quaternion a, Quaternion b) {
        return dot(a, b) > 1.0f - kQuaternionEqualityTolerance;
    }
};

} // namespace pelmora::engine
