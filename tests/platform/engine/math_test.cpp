/*
 * Checks the engine's vector, quaternion, matrix, colour and angle functions against values worked
 * out by hand, without a scene or a graphics device. Together the cases pin down the conventions:
 * y up and z forward, angles in degrees, quaternion products that apply the right-hand factor
 * first, and equality with a small tolerance. The tests share no state, only the helper that
 * compares vectors.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/math/color.h"
#include "platform/engine/math/mathf.h"
#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/vector.h"

namespace pelmora::engine {
namespace {

// Compares axis by axis, so a failure names the axis. The absolute 1e-4 suits values around 1;
// results in degrees may need a looser one.
void expectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(VectorEquality, UsesTheSquaredDistanceTolerance) {
    // 1e-5 apart on one axis is 1e-10 squared: just not equal; a bit closer is.
    EXPECT_TRUE(Vector3(0, 0, 0) == Vector3(0, 0, 0.9e-5f));
    // 1.1e-5 squared is 1.21e-10, above the limit, where 0.9e-5 gave 0.81e-10.
    EXPECT_FALSE(Vector3(0, 0, 0) == Vector3(0, 0, 1.1e-5f));
    // Near 1 neighbouring floats are about 1.2e-7 apart, so the small difference survives the
    // addition.
    EXPECT_TRUE(Vector2(1, 1) == Vector2(1, 1 + 0.9e-5f));
    EXPECT_FALSE(Vector3::exactlyEqual(Vector3(0, 0, 0), Vector3(0, 0, 0.9e-5f)));
}

TEST(QuaternionEquality, UsesTheDotProductTolerance) {
    const Quaternion a = Quaternion::identity();
    // The dot product of two unit quaternions is the cosine of half the angle between them: cos
    // 0.05° for 0.1° and cos 0.1° for 0.2°. The limit lies between the two.
    EXPECT_TRUE(a == Quaternion::angleAxis(0.1f, Vector3::up()));  // dot ≈ 1 - 3.8e-7
    EXPECT_FALSE(a == Quaternion::angleAxis(0.2f, Vector3::up())); // dot ≈ 1 - 1.5e-6
    // The negation turns vectors alike but is not equal by this test.
    EXPECT_FALSE(a == Quaternion(0, 0, 0, -1));
}

TEST(Euler, AppliesZThenXThenY) {
    struct Case {
        Vector3 angles;
        Vector3 input;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()},
        // z first: right turns to up, then x turns up to forward, then y turns forward to right.
        {{90, 90, 90}, Vector3::right(), Vector3::right()},
        {{30, 0, 90}, Vector3::right(), Vector3(0, std::cos(0.5236f), std::sin(0.5236f))},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::euler(c.angles);
        expectNear(q * c.input, c.expected);
        // The rightmost factor acts first, so this product spells out z, then x, then y. Swapping
        // factors would still pass the single-axis cases but not the combined ones.
        const Quaternion composed = Quaternion::angleAxis(c.angles.y, Vector3::up()) *
                                    Quaternion::angleAxis(c.angles.x, Vector3::right()) *
                                    Quaternion::angleAxis(c.angles.z, Vector3::forward());
        // Equality tells a quaternion from its negation, so euler() must agree with the product in
        // sign as well as in the turn.
        EXPECT_TRUE(q == composed);
    }
}

TEST(Euler, AnglesComeBackInZeroTo360) {
    const Vector3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {80, 200, 350}, {0, 180, 0}, {45, 0, 0}};
    for (Vector3 angles : cases) {
        const Quaternion q = Quaternion::euler(angles);
        const Vector3 back = q.eulerAngles();
        // The range is half open: a full turn has to come back as 0, not 360.
        for (float value : {back.x, back.y, back.z}) {
            EXPECT_GE(value, 0);
            EXPECT_LT(value, 360);
        }
        // The angles may differ from those put in, so the turns are compared instead. Both signs
        // are accepted because q and its negation turn vectors alike.
        EXPECT_TRUE(Quaternion::euler(back) == q ||
                    Quaternion::euler(back) == Quaternion(-q.x, -q.y, -q.z, -q.w));
    }
    // Negative angles come back a full turn higher: -10 + 360 = 350.
    expectNear(Quaternion::euler(-10, -20, -30).eulerAngles(), {350, 340, 330}, 1e-3f);
    // Straight down: the roll folds into the yaw.
    const Vector3 gimbal = Quaternion::euler(90, 30, 0).eulerAngles();
    // At a pitch of 90 yaw and roll turn about the same axis and cannot be told apart. With a roll
    // of 0 put in, the yaw must come back whole.
    EXPECT_NEAR(gimbal.x, 90, 1e-2f);
    EXPECT_NEAR(gimbal.y, 30, 1e-2f);
}

TEST(LookRotation, PointsForwardWithUpKept) {
    const Quaternion toRight = Quaternion::lookRotation(Vector3::right());
    expectNear(toRight * Vector3::forward(), Vector3::right());
    expectNear(toRight * Vector3::up(), Vector3::up());
    const Quaternion down = Quaternion::lookRotation(Vector3(0, -1, 1));
    expectNear(down * Vector3::forward(), Vector3(0, -1, 1).normalized());
    // Zero has no direction to look along, so the result is defined as no turn.
    EXPECT_TRUE(Quaternion::lookRotation(Vector3::zero()) == Quaternion::identity());
    // Forward along up: still points forward there.
    expectNear(Quaternion::lookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
    // Looking back is a half turn about up, which carries right to left.
    expectNear(Quaternion::lookRotation(Vector3::back()) * Vector3::right(), Vector3::left());
}

TEST(FromToRotation, TurnsTheShortestWay) {
    // The last two pairs are opposite, where no single shortest axis exists. The checks ask only
    // that the vector arrives and that the angle is 180, so whichever axis is chosen passes.
    const Vector3 pairs[][2] = {{Vector3::forward(), Vector3::right()},
                                {Vector3(1, 2, 3), Vector3(-3, 0.5f, 2)},
                                {Vector3::up(), Vector3::down()},
                                {Vector3::right(), Vector3::left()}};
    for (const auto& pair : pairs) {
        const Quaternion q = Quaternion::fromToRotation(pair[0], pair[1]);
        expectNear(q * pair[0].normalized(), pair[1].normalized());
        EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), q), Vector3::angle(pair[0], pair[1]), 1e-2f);
    }
    // Lengths do not matter: parallel vectors need no turn.
    EXPECT_TRUE(Quaternion::fromToRotation(Vector3::up(), Vector3::up() * 5) == Quaternion::identity());
}

TEST(Interpolation, ClampsUnlessUnclamped) {
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::angleAxis(90, Vector3::up());
    struct Case {
        float t;
        float clampedAngle;
        float unclampedAngle;
    };
    // At t = 1.5 the clamped turn stops at 90 while the other goes on to 1.5 * 90 = 135. At -0.5
    // the unclamped one turns 45 the other way, and angle() gives no sign.
    for (const Case c : {Case{0.5f, 45, 45}, Case{1.5f, 90, 135}, Case{-0.5f, 0, 45}}) {
        EXPECT_NEAR(Quaternion::angle(a, Quaternion::slerp(a, b, c.t)), c.clampedAngle, 0.05f) << c.t;
        EXPECT_NEAR(Quaternion::angle(a, Quaternion::slerpUnclamped(a, b, c.t)), c.unclampedAngle, 0.05f)
            << c.t;
        // Halfway and at both ends a normalised straight blend meets the arc, so lerp can be held
        // to the same angles here.
        EXPECT_NEAR(Quaternion::angle(a, Quaternion::lerp(a, b, c.t)), c.clampedAngle, 0.5f) << c.t;
    }
    // The shorter arc: b and its negation interpolate alike.
    const Quaternion negated(-b.x, -b.y, -b.z, -b.w);
    // Without choosing the shorter arc the path to the negation would be 270 long and its middle
    // at 135.
    EXPECT_NEAR(Quaternion::angle(a, Quaternion::slerp(a, negated, 0.5f)), 45, 0.05f);
    expectNear(Vector3::lerp({0, 0, 0}, {10, 0, 0}, 2), {10, 0, 0});
    expectNear(Vector3::lerpUnclamped({0, 0, 0}, {10, 0, 0}, 2), {20, 0, 0});
}

TEST(AngleAxis, RoundTripsAndNormalisesTheAxis) {
    float angle = 0;
    Vector3 axis;
    // An axis of length 2 must be normalised first. The angle has to return as 350, not as 10
    // about the opposite axis.
    Quaternion::angleAxis(350, Vector3(0, 0, 2)).toAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 350, 1e-2f);
    expectNear(axis, Vector3::forward());
    EXPECT_TRUE(Quaternion::angleAxis(30, Vector3::zero()) == Quaternion::identity());
}

TEST(Matrix, TrsInvertsAndMovesPoints) {
    const Matrix4x4 m = Matrix4x4::trs({1, 2, 3}, Quaternion::euler(0, 90, 0), {2, 2, 2});
    // Scale, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then
    // (3, 2, 3). The vector below skips the last step.
    expectNear(m.multiplyPoint({0, 0, 1}), {3, 2, 3});
    expectNear(m.multiplyVector({0, 0, 1}), {2, 0, 0});
    expectNear(m.inverse().multiplyPoint({3, 2, 3}), {0, 0, 1});
    const Matrix4x4 product = m * m.inverse();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.values[i], Matrix4x4::identity().values[i], 1e-5f);
    expectNear(m.lossyScale(), {2, 2, 2});
    EXPECT_TRUE(m.rotation() == Quaternion::euler(0, 90, 0));
    // A zero scale has no inverse; the answer is the zero matrix, not infinities.
    EXPECT_EQ(Matrix4x4::scale({0, 1, 1}).inverse(), Matrix4x4::zero());
}

TEST(Matrix, PerspectiveLooksAlongPlusZ) {
    const Matrix4x4 p = Matrix4x4::perspective(90, 1, 1, 100);
    EXPECT_NEAR(p.multiplyPoint({0, 0, 1}).z, -1, 1e-5f);
    // Here w is 100, so the depth reaches 1 only if multiplyPoint divides by it.
    EXPECT_NEAR(p.multiplyPoint({0, 0, 100}).z, 1, 1e-4f);
    // With a view of 90° the half width at distance 1 is tan 45° = 1, so x = 1 lies on the edge.
    EXPECT_NEAR(p.multiplyPoint({1, 1, 1}).x, 1, 1e-5f);
}

TEST(Color, ConvertsWithTheSrgbCurve) {
    EXPECT_NEAR(Color::gammaToLinear(0.5f), 0.21404f, 1e-4f);
    EXPECT_NEAR(Color::linearToGamma(0.21404f), 0.5f, 1e-4f);
    // Values this dark fall on the straight part of the curve, a plain division, and not on the
    // power part.
    EXPECT_NEAR(Color::gammaToLinear(0.02f), 0.02f / 12.92f, 1e-6f);
    // Alpha is coverage, not light, so it passes through the conversion exactly.
    EXPECT_EQ(Color(0.5f, 0.5f, 0.5f, 0.3f).linear().a, 0.3f);
}

TEST(Mathf, WrapsAngles) {
    // A plain remainder would keep the sign and give -30.
    EXPECT_FLOAT_EQ(mathf::repeat(-30, 360), 330);
}

} // namespace
} // namespace pelmora::engine
