// Colours of four floats. Colours that the app writes (materials, ambient light, clear colours)
// are in gamma (sRGB) space, as a colour picker shows them; the renderer lights in linear space
// and takes them through linear().
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/engine/math/vector.h"

namespace pelmora::engine {

struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }

    // The sRGB transfer curve, exactly (not the 2.2 power); alpha is kept.
    static float gammaToLinear(float value);
    static float linearToGamma(float value);
    Color linear() const { return {gammaToLinear(r), gammaToLinear(g), gammaToLinear(b), a}; }
    Color gamma() const { return {linearToGamma(r), linearToGamma(g), linearToGamma(b), a}; }

    static Color lerp(Color from, Color to, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }
    explicit operator Vector4() const { return {r, g, b, a}; }

    friend Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
    friend Color operator*(Color c, Color d) { return {c.r * d.r, c.g * d.g, c.b * d.b, c.a * d.a}; }
    friend Color operator+(Color c, Color d) { return {c.r + d.r, c.g + d.g, c.b + d.b, c.a + d.a}; }
    friend bool operator==(const Color&, const Color&) = default;
};

// A colour of four bytes, as textures and read-back pixels hold them.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    friend bool operator==(const Color32&, const Color32&) = default;
};

} // namespace pelmora::engine
