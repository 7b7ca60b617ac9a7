// Reads camera frames of any supported pixel format into the networks' RGB inputs.
#pragma once

#include <cstdint>

#include "modules/quorvel/network/face_finder.h"

namespace pelmora::quorvel {

// x' = a x + b y + c, y' = d x + e y + f
struct Affine {
    float a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;

    std::array<float, 2> apply(float x, float y) const { return {a * x + b * y + c, d * x + e * y + f}; }
    // this after first
    Affine after(const Affine& first) const {
        return {a * first.a + b * first.d, a * first.b + b * first.e, a * first.c + b * first.f + c,
                d * first.a + e * first.d, d * first.b + e * first.e, d * first.c + e * first.f + f};
    }
    Affine inverse() const {
        const float det = a * e - b * d;
        const float ia = e / det, ib = -b / det, id = -d / det, ie = a / det;
        return {ia, ib, -(ia * c + ib * f), id, ie, -(id * c + ie * f)};
    }
};

struct FrameView {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Rgb;
};

// Fills columns x rows x 3 floats, row by row, with the frame's colour at the image of each cell's
// centre under `cellToFrame` (frame coordinates put pixel (i, j) over [i, i+1) x [j, j+1)), sampled
// bilinearly; each channel in 0 ... 1 becomes value * scale + offset. Cells outside the frame are black.
void sampleFrame(const FrameView& frame, const Affine& cellToFrame, int columns, int rows, float scale,
                 float offset, float* out);

} // namespace pelmora::quorvel
