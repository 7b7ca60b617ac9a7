#include "modules/quorvel/network/frame_sampler.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "sample_frames.h"

namespace pelmora::quorvel {
namespace {

using testing::Picture;

// Blocks of 2 x 2 pixels, each of its own colour, so that each 4:2:0 chroma sample covers one.
Picture blocks(int width, int height) {
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int block = (y / 2) * (width / 2) + x / 2;
            picture.rgb.push_back(static_cast<std::uint8_t>(30 + (block * 70) % 200));
            picture.rgb.push_back(static_cast<std::uint8_t>(40 + (block * 110) % 180));
            picture.rgb.push_back(static_cast<std::uint8_t>(20 + (block * 50) % 210));
        }
    }
    return picture;
}

TEST(FrameSamplerTest, EveryFormatGivesThePicturesColours) {
    struct Case {
        PixelFormat format;
        float tolerance; // in 0 … 255
    };
    // A frame read near its edges, and the middle of a larger one, which takes another path.
    struct Area {
        int width, height, left, top, columns, rows;
    };
    for (const auto& area : {Area{4, 2, 0, 0, 4, 2}, Area{16, 8, 2, 2, 10, 4}}) {
        const auto picture = blocks(area.width, area.height);
        for (const auto& c : {Case{PixelFormat::Rgb, 0.01f}, Case{PixelFormat::Bgr, 0.01f},
                              Case{PixelFormat::Rgba, 0.01f}, Case{PixelFormat::Bgra, 0.01f},
                              Case{PixelFormat::Yuv420, 2.5f}, Case{PixelFormat::Yuv422, 2.5f}}) {
            const auto frame = testing::frameOf(picture, c.format);
            const FrameView view{reinterpret_cast<const std::uint8_t*>(frame.data()), area.width, area.height,
                                 c.format};
            std::vector<float> out(static_cast<std::size_t>(area.columns * area.rows * 3));
            const Affine cellToFrame{1, 0, static_cast<float>(area.left), 0, 1, static_cast<float>(area.top)};
            sampleFrame(view, cellToFrame, area.columns, area.rows, 255, 0, out.data());
            for (int y = 0; y < area.rows; ++y) {
                for (int x = 0; x < area.columns; ++x) {
                    const auto* expected = picture.at(area.left + x, area.top + y);
                    for (int channel = 0; channel < 3; ++channel) {
                        EXPECT_NEAR(out[static_cast<std::size_t>((y * area.columns + x) * 3 + channel)],
                                    expected[channel], c.tolerance)
                            << static_cast<int>(c.format) << " in " << area.width << "x" << area.height
                            << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(FrameSamplerTest, GrayGivesItsLevelInEveryChannel) {
    const std::vector<std::uint8_t> levels{0, 64, 128, 255};
    const FrameView view{levels.data(), 2, 2, PixelFormat::Gray};
    std::vector<float> out(2 * 2 * 3);
    sampleFrame(view, {}, 2, 2, 2, -1, out.data());
    for (int i = 0; i < 4; ++i) {
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(out[3 * i + channel], levels[i] / 127.5f - 1, 1e-5f);
        }
    }
}

TEST(FrameSamplerTest, SamplesBetweenPixelsBlendAndOutsideAreBlack) {
    const std::vector<std::uint8_t> levels{60, 100, 200, 40}; // 2 x 2
    const FrameView view{levels.data(), 2, 2, PixelFormat::Gray};
    // Cells half a pixel wide whose centres fall half a pixel left of the frame, on its left edge,
    // on the first pixel's centre, between the centres, on the second's, on the right edge, and
    // beyond it.
    const Affine cellToFrame{0.5f, 0, -0.75f, 0, 1, 0};
    std::vector<float> out(7 * 3);
    sampleFrame(view, cellToFrame, 7, 1, 255, 0, out.data());
    const std::array<float, 7> expected{0, 60, 60, 80, 100, 100, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(out[3 * i], expected[i], 1e-3f) << "cell " << i;
    }
}

} // namespace
} // namespace pelmora::quorvel
