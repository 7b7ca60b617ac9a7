/*
 * Implements the vector, quaternion, matrix and colour functions that are not inline in their
 * headers. Rotations travel between forms here: angles, axes and directions become quaternions,
 * trs() turns a quaternion into matrix columns, and fromBasis() turns columns back, for both
 * lookRotation() and Matrix4x4::rotation(). GLM does the projections, inverse, transpose and
 * determinant, reached by plain copies of the sixteen floats. No state is kept between calls, and
 * degenerate input such as a zero axis mostly yields an identity, zero or unchanged value.
 */
#include <cmath>
#include <cstring>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "platform/engine/math/color.h"
#include "platform/engine/math/mathf.h"
#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/vector.h"

namespace pelmora::engine {

namespace {

// The bytes copy straight across because both types store column after column; another storage
// order in Matrix4x4 would need a transpose here and in fromGlm().
glm::mat4 toGlm(const Matrix4x4& matrix) {
    glm::mat4 result;
    std::memcpy(&result[0][0], matrix.values.data(), sizeof(float) * 16);
    return result;
}

Matrix4x4 fromGlm(const glm::mat4& matrix) {
    Matrix4x4 result;
    std::memcpy(result.values.data(), &matrix[0][0], sizeof(float) * 16);
    return result;
}

// Brings an angle into 0 up to but not including 360. fmod keeps the sign of its input, so -90
// stays -90 and then becomes 270.
float wrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0)
        wrapped += 360.0f;
    // fmod of a value just below zero can round up to exactly 360.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

// The rotation whose matrix has these unit columns (right, up, forward).
Quaternion fromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    const float m00 = right.x, m01 = up.x, m02 = forward.x;
    const float m10 = right.y, m11 = up.y, m12 = forward.y;
    const float m20 = right.z, m21 = up.z, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // For a rotation the trace is 4w² - 1, so s is 4w and dividing by it is only accurate while w
    // is large. Otherwise the largest diagonal element picks x, y or z as the divisor. Half a turn
    // about x has the diagonal 1, -1, -1: the trace is -1, the next branch gets s = 4 and x = 1.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    // Takes out rounding and any small departure of the columns from right angles.
    return q.normalized();
}

} // namespace

// Vector3

float Vector3::angle(Vector3 from, Vector3 to) {
    const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < 1e-15f)
        return 0;
    // Rounding can carry the cosine of parallel vectors just past 1, where acos gives NaN.
    const float cosine = std::clamp(dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * mathf::kRadiansToDegrees;
}

Vector3 Vector3::project(Vector3 vector, Vector3 onNormal) {
    // This is the squared length, so onNormal need not be a unit vector: (3, 4, 0) onto (2, 0, 0)
    // gives 6 / 4 = 1.5 times the normal, which is (3, 0, 0).
    const float length = onNormal.sqrMagnitude();
    if (length < 1e-15f)
        return zero();
    return onNormal * (dot(vector, onNormal) / length);
}

Vector3 Vector3::projectOnPlane(Vector3 vector, Vector3 planeNormal) {
    // A zero normal makes project() return zero, so the vector comes back unchanged.
    return vector - project(vector, planeNormal);
}

Vector3 Vector3::moveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 difference = target - current;
    const float length = difference.magnitude();
    // Returning the target itself makes arrival exact and prevents overshoot. The test for zero
    // guards the division below when maxDistanceDelta is negative, which otherwise moves away from
    // the target.
    if (length <= maxDistanceDelta || length == 0)
        return target;
    return current + difference / length * maxDistanceDelta;
}

Vector3 Vector3::clampMagnitude(Vector3 vector, float maxLength) {
    const float length = vector.magnitude();
    return length > maxLength ? vector / length * maxLength : vector;
}

// Quaternion

Quaternion Quaternion::angleAxis(float angle, Vector3 axis) {
    const Vector3 unit = axis.normalized();
    if (unit.sqrMagnitude() == 0)
        return identity();
    // Half the angle, because rotating a vector applies the quaternion on both sides. 90 degrees
    // about y gives (0, 0.7071, 0, 0.7071).
    const float half = angle * mathf::kDegreesToRadians * 0.5f;
    const float s = std::sin(half);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

Quaternion Quaternion::euler(float x, float y, float z) {
    // The rightmost factor acts first: z, then x, then y, about fixed axes. eulerAngles() takes
    // apart exactly this order, so the two must change together.
    return angleAxis(y, Vector3::up()) * angleAxis(x, Vector3::right()) * angleAxis(z, Vector3::forward());
}

Vector3 Quaternion::eulerAngles() const {
    const Quaternion q = normalized();
    // Elements of the rotation matrix, as in trs(). For the order used by euler(), m12 is -sin(x),
    // m02 / m22 is tan(y) and m10 / m11 is tan(z).
    const float m01 = 2 * (q.x * q.y - q.w * q.z);
    const float m02 = 2 * (q.x * q.z + q.w * q.y);
    const float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    const float m10 = 2 * (q.x * q.y + q.w * q.z);
    const float m12 = 2 * (q.y * q.z - q.w * q.x);
    const float m20 = 2 * (q.x * q.z - q.w * q.y);
    const float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    const float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    const float sinPitch = std::clamp(-m12, -1.0f, 1.0f);
    float pitch, yaw, roll;
    // The limit lies about 0.06 degrees from vertical. Closer than that, cos(pitch) is so small
    // that the atan2 arguments below would be mostly rounding error.
    if (std::abs(sinPitch) < 0.9999995f) {
        pitch = std::asin(sinPitch);
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; roll takes none.
        pitch = sinPitch > 0 ? std::numbers::pi_v<float> / 2 : -std::numbers::pi_v<float> / 2;
        // Without roll the first column is (cos yaw, 0, -sin yaw). Looking down at pitch 90, yaw
        // 50 and roll 20 come back as yaw 30 and roll 0, the same rotation.
        yaw = std::atan2(-m20, m00);
        roll = 0;
    }
    (void)m01;
    // Negative angles come out wrapped, so a pitch of -10 reads as 350.
    return {wrapDegrees(pitch * mathf::kRadiansToDegrees), wrapDegrees(yaw * mathf::kRadiansToDegrees),
            wrapDegrees(roll * mathf::kRadiansToDegrees)};
}

Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a.sqrMagnitude() == 0 || b.sqrMagnitude() == 0)
        return identity();
    const float cosine = Vector3::dot(a, b);
    if (cosine >= 1.0f - 1e-6f)
        return identity();
    if (cosine <= -1.0f + 1e-6f) {
        // Opposite directions: half a turn about any axis at right angles to them.
        Vector3 axis = Vector3::cross(Vector3::right(), a);
        // The cross product with right vanishes when a lies along x; for a = (1, 0, 0) up gives
        // the usable axis (0, 0, -1).
        if (axis.sqrMagnitude() < 1e-6f)
            axis = Vector3::cross(Vector3::up(), a);
        return angleAxis(180.0f, axis);
    }
    // The cross product has length sin(angle) and the w part is 1 + cos(angle), which stand in the
    // ratio of the half angle's sine and cosine. Normalizing therefore gives the rotation without
    // trigonometry; at 90 degrees both are 1 and become 0.7071.
    const Vector3 axis = Vector3::cross(a, b);
    return Quaternion(axis.x, axis.y, axis.z, 1.0f + cosine).normalized();
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0)
        return identity();
    Vector3 right = Vector3::cross(up, f);
    // With up zero or parallel to forward no roll is defined, so the shortest turn from +z is
    // used.
    if (right.sqrMagnitude() < 1e-12f)
        return fromToRotation(Vector3::forward(), f);
    right = right.normalized();
    // The up column is computed anew at right angles to the other two; the caller's up only sets
    // the roll.
    return fromBasis(right, Vector3::cross(f, right), f);
}

Quaternion Quaternion::inverse(Quaternion q) {
    const float norm = dot(q, q);
    if (norm == 0)
        return identity();
    // Dividing by the squared length gives a true inverse for quaternions that are not unit length
    // too: (0, 0, 0, 2) becomes (0, 0, 0, 0.5).
    return {-q.x / norm, -q.y / norm, -q.z / norm, q.w / norm};
}

Quaternion Quaternion::normalize(Quaternion q) {
    const float length = std::sqrt(dot(q, q));
    if (length < 1e-15f)
        return identity();
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

float Quaternion::angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the absolute value keeps the result within 0 to 180. Near
    // 1 acos magnifies rounding, hence the tolerance that reports 0, which rotateTowards() tests
    // for.
    const float cosine = std::min(std::abs(dot(a, b)), 1.0f);
    return cosine > 1.0f - kQuaternionEqualityTolerance ? 0.0f
                                                        : std::acos(cosine) * 2.0f * mathf::kRadiansToDegrees;
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
    return slerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
}

Quaternion Quaternion::slerpUnclamped(Quaternion a, Quaternion b, float t) {
    float cosine = dot(a, b);
    // Negating b leaves its rotation the same but makes the path the shorter of the two.
    if (cosine < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosine = -cosine;
    }
    // For nearly equal rotations sine approaches zero and the weights below would lose accuracy or
    // become 0 / 0; a straight blend is practically the same there.
    if (cosine > 0.9999f)
        return lerpUnclamped(a, b, t);
    const float theta = std::acos(std::min(cosine, 1.0f));
    const float sine = std::sin(theta);
    const float wa = std::sin((1 - t) * theta) / sine;
    const float wb = std::sin(t * theta) / sine;
    return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb)
        .normalized();
}

Quaternion Quaternion::lerp(Quaternion a, Quaternion b, float t) {
    return lerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
}

Quaternion Quaternion::lerpUnclamped(Quaternion a, Quaternion b, float t) {
    if (dot(a, b) < 0)
        b = {-b.x, -b.y, -b.z, -b.w};
    // Blending components and then normalizing keeps a unit result, but the turning speed varies
    // along the way, unlike in slerp.
    return Quaternion(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t)
        .normalized();
}

Quaternion Quaternion::rotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float total = angle(from, to);
    if (total == 0)
        return to;
    // The fraction is capped at 1 so that it cannot overshoot: 90 degrees apart with a step of 30
    // gives t = 1/3. It has no lower bound, so a negative step turns away from the target.
    return slerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / total));
}

void Quaternion::toAngleAxis(float& angleOut, Vector3& axis) const {
    const Quaternion q = normalized();
    angleOut = 2.0f * std::acos(std::clamp(q.w, -1.0f, 1.0f)) * mathf::kRadiansToDegrees;
    // This is the sine of half the angle. Close to zero the axis cannot be recovered, so right
    // stands in for it.
    const float s = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
    axis = s < 1e-6f ? Vector3::right() : Vector3(q.x / s, q.y / s, q.z / s);
}

Vector3 operator*(Quaternion q, Vector3 v) {
    // Equals q · v · q⁻¹ with fewer multiplications, but only for a unit quaternion; another
    // length would distort the vector.
    const Vector3 u(q.x, q.y, q.z);
    const Vector3 t = Vector3::cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::cross(u, t);
}

// Matrix4x4

Matrix4x4 Matrix4x4::identity() {
    Matrix4x4 m;
    m(0, 0) = m(1, 1) = m(2, 2) = m(3, 3) = 1;
    return m;
}

Matrix4x4 Matrix4x4::trs(Vector3 t, Quaternion r, Vector3 s) {
    // Unit length makes each column's length equal its scale, which lossyScale() reads back.
    const Quaternion q = r.normalized();
    Matrix4x4 m;
    m(0, 0) = (1 - 2 * (q.y * q.y + q.z * q.z)) * s.x;
    m(1, 0) = 2 * (q.x * q.y + q.w * q.z) * s.x;
    m(2, 0) = 2 * (q.x * q.z - q.w * q.y) * s.x;
    m(0, 1) = 2 * (q.x * q.y - q.w * q.z) * s.y;
    m(1, 1) = (1 - 2 * (q.x * q.x + q.z * q.z)) * s.y;
    m(2, 1) = 2 * (q.y * q.z + q.w * q.x) * s.y;
    m(0, 2) = 2 * (q.x * q.z + q.w * q.y) * s.z;
    m(1, 2) = 2 * (q.y * q.z - q.w * q.x) * s.z;
    m(2, 2) = (1 - 2 * (q.x * q.x + q.y * q.y)) * s.z;
    m(0, 3) = t.x;
    m(1, 3) = t.y;
    m(2, 3) = t.z;
    m(3, 3) = 1;
    return m;
}

Matrix4x4 Matrix4x4::perspective(float fieldOfView, float aspect, float near, float far) {
    // The near and far planes must differ, since GLM divides by their distance.
    return fromGlm(glm::perspectiveLH_NO(fieldOfView * mathf::kDegreesToRadians, aspect, near, far));
}

Matrix4x4 Matrix4x4::ortho(float left, float right, float bottom, float top, float near, float far) {
    return fromGlm(glm::orthoLH_NO(left, right, bottom, top, near, far));
}

Matrix4x4 Matrix4x4::fromColumns(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3) {
    Matrix4x4 m;
    m.setColumn(0, c0);
    m.setColumn(1, c1);
    m.setColumn(2, c2);
    m.setColumn(3, c3);
    return m;
}

Vector4 Matrix4x4::column(int i) const {
    return {values[i * 4], values[i * 4 + 1], values[i * 4 + 2], values[i * 4 + 3]};
}

Vector4 Matrix4x4::row(int i) const {
    return {values[i], values[4 + i], values[8 + i], values[12 + i]};
}

void Matrix4x4::setColumn(int i, Vector4 c) {
    for (int k = 0; k < 4; ++k)
        values[i * 4 + k] = c[k];
}

void Matrix4x4::setRow(int i, Vector4 r) {
    for (int k = 0; k < 4; ++k)
        values[k * 4 + i] = r[k];
}

Matrix4x4 Matrix4x4::inverse() const {
    // Only an exact zero counts as singular; a nearly singular matrix is still inverted, with very
    // large values.
    if (determinant() == 0)
        return zero();
    return fromGlm(glm::inverse(toGlm(*this)));
}

Matrix4x4 Matrix4x4::transpose() const {
    return fromGlm(glm::transpose(toGlm(*this)));
}

float Matrix4x4::determinant() const {
    return glm::determinant(toGlm(*this));
}

Vector3 Matrix4x4::multiplyPoint(Vector3 p) const {
    const Vector4 r = *this * Vector4(p, 1);
    // After an affine matrix w is 1 and the divide changes nothing. A point with w = 0 is left
    // undivided instead of becoming infinite.
    const float w = r.w != 0 ? r.w : 1;
    return {r.x / w, r.y / w, r.z / w};
}

Vector3 Matrix4x4::multiplyPoint3x4(Vector3 p) const {
    const Vector4 r = *this * Vector4(p, 1);
    return {r.x, r.y, r.z};
}

Vector3 Matrix4x4::multiplyVector(Vector3 v) const {
    // The zero in w cancels the translation column.
    const Vector4 r = *this * Vector4(v, 0);
    return {r.x, r.y, r.z};
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    Vector4 r;
    for (int row = 0; row < 4; ++row)
        r[row] =
            (*this)(row, 0) * v.x + (*this)(row, 1) * v.y + (*this)(row, 2) * v.z + (*this)(row, 3) * v.w;
    return r;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            // Row of a times column of b, so the product applies b first.
            for (int k = 0; k < 4; ++k)
                sum += a(row, k) * b(k, column);
            r(row, column) = sum;
        }
    return r;
}

Vector3 Matrix4x4::lossyScale() const {
    // Lengths cannot be negative, so a scale of -2 reads as 2.
    return {Vector3(values[0], values[1], values[2]).magnitude(),
            Vector3(values[4], values[5], values[6]).magnitude(),
            Vector3(values[8], values[9], values[10]).magnitude()};
}

Quaternion Matrix4x4::rotation() const {
    const Vector3 right = Vector3(values[0], values[1], values[2]).normalized();
    const Vector3 up = Vector3(values[4], values[5], values[6]).normalized();
    const Vector3 forward = Vector3(values[8], values[9], values[10]).normalized();
    // An axis scaled to zero has lost its direction, so no rotation can be read.
    if (right.sqrMagnitude() == 0 || up.sqrMagnitude() == 0 || forward.sqrMagnitude() == 0)
        return Quaternion::identity();
    return fromBasis(right, up, forward);
}

// Color

float Color::gammaToLinear(float value) {
    // The straight part near black also takes negative values, for which pow would give NaN. Its
    // end, 0.04045 / 12.92, is about 0.0031308, the limit in linearToGamma(), so the two undo each
    // other.
    if (value <= 0.04045f)
        return value / 12.92f;
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float Color::linearToGamma(float value) {
    if (value <= 0.0031308f)
        return value * 12.92f;
    return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

} // namespace pelmora::engine
