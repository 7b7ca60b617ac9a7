/*
 * Fills a grid of interleaved float RGB cells from the part of a frame that an affine map picks
 * out. sampleFrame chooses the pixel format once and hands over to sample, which is compiled
 * separately for each format and walks the grid row by row. A row whose points keep clear of the
 * frame's edges goes through sampleInside; other rows are handled cell by cell, with edge clamping
 * and a black fill, using Reader to fetch and convert pixels. Both ways write three floats a cell
 * in the same order, and nothing is kept between calls.
 */
#include "modules/quorvel/network/frame_sampler.h"

#include <algorithm>
#include <cmath>

namespace pelmora::quorvel {

namespace {

// Components of one pixel before conversion to RGB: R, G, B, or Y, U, V.
using Components = std::array<float, 3>;

// Fetching and colour conversion are separate, so that a caller can blend four raw pixels first
// and convert the blend once. There are no bounds checks: x and y must already lie within the
// frame.
template <PixelFormat format>
struct Reader {
    const std::uint8_t* data;
    int width, height;

    Components at(int x, int y) const {
        const auto w = static_cast<std::size_t>(width);
        const auto index = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
        if constexpr (format == PixelFormat::Gray) {
            const float v = data[index];
            return {v, v, v};
        } else if constexpr (format == PixelFormat::Rgb || format == PixelFormat::Bgr) {
            const auto* p = data + index * 3;
            if constexpr (format == PixelFormat::Rgb) {
                return {float(p[0]), float(p[1]), float(p[2])};
            } else {
                return {float(p[2]), float(p[1]), float(p[0])};
            }
        } else if constexpr (format == PixelFormat::Rgba || format == PixelFormat::Bgra) {
            const auto* p = data + index * 4;
            if constexpr (format == PixelFormat::Rgba) {
                return {float(p[0]), float(p[1]), float(p[2])};
            } else {
                return {float(p[2]), float(p[1]), float(p[0])};
            }
        } else {
            // Planar Y, then V, then U.
            const auto h = static_cast<std::size_t>(height);
            // Odd sizes round up, so that the last column and row have chroma too. In a 5 x 3
            // Yuv420 frame Y takes 15 bytes and each chroma plane 3 x 2, so V starts at 15 and U
            // at 21, and pixel (4, 2) reads entry 1 * 3 + 2 = 5 of both.
            const std::size_t chromaWidth = (w + 1) / 2;
            const std::size_t chromaHeight = format == PixelFormat::Yuv420 ? (h + 1) / 2 : h;
            const std::size_t chromaRow =
                format == PixelFormat::Yuv420 ? static_cast<std::size_t>(y) / 2 : static_cast<std::size_t>(y);
            const std::size_t chroma = chromaRow * chromaWidth + static_cast<std::size_t>(x) / 2;
            const auto* v = data + w * h;
            const auto* u = v + chromaWidth * chromaHeight;
            return {float(data[index]), float(u[chroma]), float(v[chroma])};
        }
    }

    // YUV results may leave 0 ... 255, so callers clamp afterwards. With both chromas at 128, luma
    // 16 gives 0 and luma 235 about 255. The other formats already come out of at() in RGB order.
    static Components toRgb(Components c) {
        if constexpr (format == PixelFormat::Yuv420 || format == PixelFormat::Yuv422) {
            // BT.601 with limited range, what webcams and video decoders give.
            const float y = 1.164f * (c[0] - 16);
            const float u = c[1] - 128, v = c[2] - 128;
            return {y + 1.596f * v, y - 0.392f * u - 0.813f * v, y + 2.017f * u};
        } else {
            return c;
        }
    }
};

// Bilinear samples at points well inside the frame, where no tap needs clamping: the hot loop.
template <PixelFormat format>
inline void sampleInside(const std::uint8_t* data, int width, int height, float x, float y, float stepX,
                         float stepY, int count, float k, float offset, float* out) {
    const auto w = static_cast<std::size_t>(width);
    for (int i = 0; i < count; ++i, x += stepX, y += stepY, out += 3) {
        // The row test in sample keeps x below width - 1 and y below height - 1, so the neighbours
        // p[1] and p[w] exist. For values that are not negative the cast is a floor.
        const int xi = static_cast<int>(x), yi = static_cast<int>(y);
        const float ax = x - static_cast<float>(xi), ay = y - static_cast<float>(yi);
        const float w00 = (1 - ax) * (1 - ay), w10 = ax * (1 - ay), w01 = (1 - ax) * ay, w11 = ax * ay;
        const std::size_t index = static_cast<std::size_t>(yi) * w + static_cast<std::size_t>(xi);
        if constexpr (format == PixelFormat::Gray) {
            const auto* p = data + index;
            const float v = (w00 * p[0] + w10 * p[1] + w01 * p[w] + w11 * p[w + 1]) * k + offset;
            out[0] = out[1] = out[2] = v;
        } else if constexpr (format == PixelFormat::Yuv420 || format == PixelFormat::Yuv422) {
            const auto* p = data + index;
            const float luma = w00 * p[0] + w10 * p[1] + w01 * p[w] + w11 * p[w + 1];
            const std::size_t chromaWidth = (w + 1) / 2;
            const std::size_t chromaHeight = format == PixelFormat::Yuv420
                                                 ? (static_cast<std::size_t>(height) + 1) / 2
                                                 : static_cast<std::size_t>(height);
            // The nearest chroma sample.
            const auto cx = static_cast<std::size_t>(std::lround(x)) / 2;
            // Rounding comes before halving: y = 4.6 becomes 5 and then chroma row 2. As y stays
            // under height - 1, the rounded row is at most the last one.
            const auto cy = format == PixelFormat::Yuv420 ? static_cast<std::size_t>(std::lround(y)) / 2
                                                          : static_cast<std::size_t>(std::lround(y));
            const auto* v = data + w * static_cast<std::size_t>(height);
            const auto* u = v + chromaWidth * chromaHeight;
            const auto rgb = Reader<format>::toRgb(
                {luma, float(u[cy * chromaWidth + cx]), float(v[cy * chromaWidth + cx])});
            for (int c = 0; c < 3; ++c) {
                out[c] = std::clamp(rgb[c], 0.0f, 255.0f) * k + offset;
            }
        } else {
            // Fixed-point weights of 1/256: one conversion to float a channel instead of four.
            constexpr std::size_t bytes = format == PixelFormat::Rgb || format == PixelFormat::Bgr ? 3 : 4;
            constexpr bool reversed = format == PixelFormat::Bgr || format == PixelFormat::Bgra;
            const auto* p = data + index * bytes;
            const std::size_t row = w * bytes;
            // The weights sum to 256 * 256 = 65536, which kk divides out again. For ax = 0.5 and
            // ay = 0.25, fx is 128 and fy 64, giving 24576, 24576, 8192 and 8192. The largest sum,
            // 65536 * 255, fits an int and is still exact as a float.
            const int fx = static_cast<int>(ax * 256), fy = static_cast<int>(ay * 256);
            const int i00 = (256 - fx) * (256 - fy), i10 = fx * (256 - fy), i01 = (256 - fx) * fy,
                      i11 = fx * fy;
            const float kk = k / 65536;
            for (std::size_t c = 0; c < 3; ++c) {
                const std::size_t at = reversed ? 2 - c : c;
                const int sum =
                    i00 * p[at] + i10 * p[at + bytes] + i01 * p[at + row] + i11 * p[at + row + bytes];
                out[c] = static_cast<float>(sum) * kk + offset;
            }
            (void)w00, (void)w10, (void)w01, (void)w11;
        }
    }
}

template <PixelFormat format>
void sample(const FrameView& frame, const Affine& m, int columns, int rows, float scale, float offset,
            float* out) {
    const Reader<format> reader{frame.data, frame.width, frame.height};
    // Takes bytes to 0 ... 1 and applies the scale in one factor. With scale 2 and offset -1, byte
    // 0 becomes -1 and byte 255 becomes 1.
    const float k = scale / 255;
    const float maxX = static_cast<float>(frame.width) - 1, maxY = static_cast<float>(frame.height) - 1;
    const int lastX = frame.width - 1, lastY = frame.height - 1;
    for (int row = 0; row < rows; ++row) {
        // Pixel centres sit at i + 0.5; from here on coordinates count pixels from the first centre.
        auto [startX, startY] = m.apply(0.5f, static_cast<float>(row) + 0.5f);
        startX -= 0.5f, startY -= 0.5f;
        const float endX = startX + m.a * static_cast<float>(columns - 1);
        const float endY = startY + m.d * static_cast<float>(columns - 1);
        // A margin keeps float rounding along the row from reaching the last pixel.
        constexpr float kMargin = 0.01f;
        // The points of a row lie on a straight line, so its two ends bound the rest, whichever
        // way the row runs. For a frame 640 wide, x must stay in 0 ... 638.99, which leaves a
        // right-hand neighbour for each tap.
        if (std::min(startX, endX) >= 0 && std::min(startY, endY) >= 0 &&
            std::max(startX, endX) < maxX - kMargin && std::max(startY, endY) < maxY - kMargin) {
            sampleInside<format>(frame.data, frame.width, frame.height, startX, startY, m.a, m.d, columns, k,
                                 offset, out);
            // sampleInside advances only its own copy of the pointer.
            out += 3 * columns;
            continue;
        }
        for (int column = 0; column < columns; ++column, out += 3) {
            float x = startX + m.a * static_cast<float>(column),
                  y = startY + m.d * static_cast<float>(column);
            // In these coordinates the frame reaches half a pixel beyond the outer centres. The
            // test is written as a negation so that NaN also counts as outside and does not reach
            // the casts to int below. Black is value 0, which the scaling turns into the bare
            // offset.
            if (!(x >= -0.5f && y >= -0.5f && x <= maxX + 0.5f && y <= maxY + 0.5f)) {
                out[0] = out[1] = out[2] = offset;
                continue;
            }
            // Points in the outer half pixel take the edge's colour. At width 640, x = 639.3
            // becomes 639, and x1 is held at 639 as well, so both taps read the last column.
            x = std::clamp(x, 0.0f, maxX), y = std::clamp(y, 0.0f, maxY);
            const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
            const int x1 = std::min(x0 + 1, lastX), y1 = std::min(y0 + 1, lastY);
            const float ax = x - static_cast<float>(x0), ay = y - static_cast<float>(y0);
            const auto p00 = reader.at(x0, y0), p10 = reader.at(x1, y0);
            const auto p01 = reader.at(x0, y1), p11 = reader.at(x1, y1);
            Components c;
            for (int i = 0; i < 3; ++i) {
                const float top = p00[i] + (p10[i] - p00[i]) * ax;
                const float bottom = p01[i] + (p11[i] - p01[i]) * ax;
                c[i] = top + (bottom - top) * ay;
            }
            const auto rgb = Reader<format>::toRgb(c);
            for (int i = 0; i < 3; ++i) {
                out[i] = std::clamp(rgb[i], 0.0f, 255.0f) * k + offset;
            }
        }
    }
}

} // namespace

void sampleFrame(const FrameView& frame, const Affine& cellToFrame, int columns, int rows, float scale,
                 float offset, float* out) {
    // Branching here, once a call, leaves no test of the format in the pixel loops.
    switch (frame.format) {
    case PixelFormat::Rgb:
        return sample<PixelFormat::Rgb>(frame, cellToFrame, columns, rows, scale, offset, out);
    case PixelFormat::Gray:
        return sample<PixelFormat::Gray>(frame, cellToFrame, columns, rows, scale, offset, out);
    case PixelFormat::Bgr:
        return sample<PixelFormat::Bgr>(frame, cellToFrame, columns, rows, scale, offset, out);
    case PixelFormat::Rgba:
        return sample<PixelFormat::Rgba>(frame, cellToFrame, columns, rows, scale, offset, out);
    case PixelFormat::Bgra:
        return sample<PixelFormat::Bgra>(frame, cellToFrame, columns, rows, scale, offset, out);
    case PixelFormat::Yuv420:
        return sample<PixelFormat::Yuv420>(frame, cellToFrame, columns, rows, scale, offset, out);
    case PixelFormat::Yuv422:
        return sample<PixelFormat::Yuv422>(frame, cellToFrame, columns, rows, scale, offset, out);
    }
}

} // namespace pelmora::quorvel
