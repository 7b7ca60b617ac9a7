// A 4×4 float matrix, stored column by column; m(row, column). Transforms points written as
// columns: multiplyPoint(p) = M · (p, 1).
#pragma once

#include <array>

#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/vector.h"

namespace pelmora::engine {

struct Matrix4x4 {
    std::array<float, 16> values{}; // column-major

    static Matrix4x4 identity();
    static Matrix4x4 zero() { return {}; }
    // Scale first, then rotation, then translation.
    static Matrix4x4 trs(Vector3 translation, Quaternion rotation, Vector3 scale);
    static Matrix4x4 translate(Vector3 translation) {
        return trs(translation, Quaternion::identity(), Vector3::one());
    }
    static Matrix4x4 rotate(Quaternion rotation) { return trs(Vector3::zero(), rotation, Vector3::one()); }
    static Matrix4x4 scale(Vector3 scale) { return trs(Vector3::zero(), Quaternion::identity(), scale); }
    // Projections to clip space with depth from -1 (near) to 1 (far), looking along +z of the
    // camera, as the renderer uses them. `fieldOfView` is vertical, in degrees.
    static Matrix4x4 perspective(float fieldOfView, float aspect, float near, float far);
    static Matrix4x4 ortho(float left, float right, float bottom, float top, float near, float far);
    // Builds the matrix from its columns.
    static Matrix4x4 fromColumns(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3);

    float& operator()(int row, int column) { return values[column * 4 + row]; }
    float operator()(int row, int column) const { return values[column * 4 + row]; }
    Vector4 column(int index) const;
    Vector4 row(int index) const;
    void setColumn(int index, Vector4 column);
    void setRow(int index, Vector4 row);

    Matrix4x4 inverse() const; // the zero matrix for a singular one
    Matrix4x4 transpose() const;
    float determinant() const;

    Vector3 multiplyPoint(Vector3 point) const; // with the perspective divide
    Vector3 multiplyPoint3x4(Vector3 point) const;
    Vector3 multiplyVector(Vector3 vector) const; // no translation
    Vector4 operator*(Vector4 vector) const;
    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b) { return a.values == b.values; }

    Vector3 translation() const { return {values[12], values[13], values[14]}; }
    // The rotation of a matrix built by trs(); the scale's sign is taken as positive.
    Quaternion rotation() const;
    Vector3 lossyScale() const;
};

} // namespace pelmora::engine
