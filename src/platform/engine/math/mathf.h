// Scalar helpers of scene code, in degrees where angles appear.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelmora::engine::mathf {

inline constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRadiansToDegrees = 180.0f / std::numbers::pi_v<float>;

inline float clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}
inline float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
inline float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// The value wrapped into 0 … length.
inline float repeat(float value, float length) {
    // floor rounds downwards, so negative values wrap up: repeat(-30, 360) is -30 + 360 = 330. The
    // clamp catches rounding past either end; length must be positive.
    return std::clamp(value - std::floor(value / length) * length, 0.0f, length);
}
inline float moveTowards(float current, float target, float maxDelta) {
    // Returning the target itself makes arrival exact, and a last short step cannot overshoot.
    if (std::abs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

} // namespace pelmora::engine::mathf
