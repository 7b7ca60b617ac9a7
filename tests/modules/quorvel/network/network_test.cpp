/*
 * Assembles small network files in memory, loads them into Network and compares what comes out
 * with values worked out independently. NetworkWriter hands out tensor indices, which later calls
 * use to wire operators together, and finish turns everything collected into bytes. Convolutions
 * are checked against a plain summing loop, and the landmark operator against a box worked out by
 * hand. The last test feeds in files that are inconsistent or unreadable and expects the
 * constructor to throw, before anything is run.
 */
#include "modules/quorvel/network/network.h"

#include <flatbuffers/flexbuffers.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>

#include "modules/quorvel/network/face_finder.h"
#include "network_file_generated.h"

namespace pelmora::quorvel {
namespace {

namespace fb = pelmora::quorvel::file;

// The numbers are TFLite's builtin operator codes and go into the file as they are. HalfToFloat is
// its dequantize operator, used here on half constants, and Slice its strided slice, which is why
// that one takes begin, end and strides as inputs.
enum Code : int {
    Convolution = 3,
    DepthwiseConvolution = 4,
    HalfToFloat = 6,
    Reshape = 22,
    Custom = 32,
    Slice = 45,
};

// Halves of numbers that a half holds exactly.
std::uint16_t halfOf(float value) {
    // For example 1.5f has the bits 0x3fc00000: the exponent field 127 becomes 15, or 0x3c00, and
    // the top mantissa bits give 0x200, so the half is 0x3e00.
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Zero has an exponent field of 0, which the rebiasing below would turn into -112. Shifting
    // the bits down keeps the sign, so -0 becomes 0x8000.
    if ((bits & 0x7fffffffu) == 0) {
        return static_cast<std::uint16_t>(bits >> 16);
    }
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    // Moves the exponent from a bias of 127 to one of 15. The result must lie in 1 … 30, so
    // non-zero values need a magnitude of at least 2^-14 and below 65536.
    const int exponent = static_cast<int>((bits >> 23) & 0xff) - 127 + 15;
    return static_cast<std::uint16_t>(sign | (static_cast<std::uint32_t>(exponent) << 10) |
                                      ((bits >> 13) & 0x3ffu));
}

// Writes small network files, one operator after another.
class NetworkWriter {
public:
    // Type 0 is float, and buffer 0 is the empty one, so the tensor has a shape but no stored
    // values. Network inputs and operator outputs are made this way.
    int tensor(const std::vector<int>& shape) { return add(shape, 0, 0); }

    // Doesn't compare the number of values with the shape, which lets a test write weights of the
    // wrong length on purpose.
    int constant(const std::vector<int>& shape, const std::vector<float>& values, bool asHalves = false) {
        std::vector<std::uint8_t> bytes;
        if (asHalves) {
            for (float v : values) {
                const auto half = halfOf(v);
                // Low byte first, as the file format stores its numbers.
                bytes.push_back(static_cast<std::uint8_t>(half & 0xff));
                bytes.push_back(static_cast<std::uint8_t>(half >> 8));
            }
        } else {
            bytes.resize(values.size() * 4);
            std::memcpy(bytes.data(), values.data(), bytes.size());
        }
        // Type 1 marks halves and type 0 floats. The buffer has to be written first, as the tensor
        // refers to it by index.
        return add(shape, asHalves ? 1 : 0, buffer(bytes));
    }

    // Stored as type 2, 32-bit integers. The slice takes its begin, end and strides from such
    // tensors.
    int integers(const std::vector<int>& shape, const std::vector<std::int32_t>& values) {
        std::vector<std::uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.data(), bytes.size());
        return add(shape, 2, buffer(bytes));
    }

    // Widened when the network is read.
    int halfConstant(const std::vector<int>& shape, const std::vector<float>& values) {
        const int halves = constant(shape, values, true);
        const int floats = tensor(shape);
        // Appended before the operator that will use the weights, since operators stand in the
        // file in the order of these calls. Callers get the index of the widened tensor, not that
        // of the halves.
        op(HalfToFloat, {halves}, {floats});
        return floats;
    }

    // Options must be complete when they are passed in, because a FlatBuffers table can't be built
    // while another is open. The settings are copied into the builder, so the caller's vector may
    // go away afterwards.
    void op(int code, const std::vector<int>& inputs, const std::vector<int>& outputs,
            fb::Options type = fb::Options::NONE, flatbuffers::Offset<void> options = 0,
            const char* custom = nullptr, const std::vector<std::uint8_t>* settings = nullptr) {
        // Each operator gets a code entry of its own, even when the code repeats, so the newest
        // entry is the right index. Half weights followed by a convolution give the codes 6 and 3
        // at the indices 0 and 1.
        codes_.push_back(fb::CreateOperatorCodeDirect(builder_, static_cast<std::int8_t>(code), custom));
        operators_.push_back(fb::CreateOperatorDirect(builder_, static_cast<std::uint32_t>(codes_.size() - 1),
                                                      &inputs, &outputs, type, options, settings));
    }

    // Options have to be created in this same builder, since an offset means nothing in another
    // buffer.
    flatbuffers::FlatBufferBuilder& builder() { return builder_; }

    // Ends the file, so it comes last and once per writer. Whether the indices exist isn't checked
    // here, which the tests of broken networks depend on.
    std::vector<std::byte> finish(int input, const std::vector<int>& outputs) {
        std::vector<int> inputs{input};
        const auto graph = fb::CreateSubGraphDirect(builder_, &tensors_, &inputs, &outputs, &operators_);
        const std::vector graphs{graph};
        builder_.Finish(fb::CreateModelDirect(builder_, 3, &codes_, &graphs, "test", &buffers_));
        const auto* data = reinterpret_cast<const std::byte*>(builder_.GetBufferPointer());
        // Copies the bytes out, as the builder's memory goes away with the writer.
        return {data, data + builder_.GetSize()};
    }

private:
    // Returns the position in the tensor list, which is the number that operators and the graph
    // use to name a tensor.
    int add(const std::vector<int>& shape, int type, std::uint32_t buffer) {
        tensors_.push_back(fb::CreateTensorDirect(builder_, &shape, static_cast<std::int8_t>(type), buffer));
        return static_cast<int>(tensors_.size() - 1);
    }

    std::uint32_t buffer(const std::vector<std::uint8_t>& bytes) {
        buffers_.push_back(fb::CreateBufferDirect(builder_, &bytes));
        return static_cast<std::uint32_t>(buffers_.size() - 1);
    }

    // Must be declared before the buffer list, whose initialiser already writes into it.
    flatbuffers::FlatBufferBuilder builder_;
    std::vector<flatbuffers::Offset<fb::Tensor>> tensors_;
    // Starts with an empty buffer at index 0, the one that tensors without stored values point to.
    // Real data therefore begins at index 1.
    std::vector<flatbuffers::Offset<fb::Buffer>> buffers_{fb::CreateBufferDirect(builder_, nullptr)};
    std::vector<flatbuffers::Offset<fb::OperatorCode>> codes_;
    std::vector<flatbuffers::Offset<fb::Operator>> operators_;
};

// As 7 and 11 share no factor, the remainders run through 0, 7, 3, 10, 6 … and repeat only after
// 11 values, so that mixed-up indices are likely to change a sum. Less 5, they span -5 … 5 times
// the scale about the start. With scale 0.25 and start 0.5 the values lie in -0.75 … 1.75, and the
// third is exactly 0.
std::vector<float> counting(std::size_t count, float scale, float start) {
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Small integers and halves, which halves hold exactly.
        values[i] = start + scale * static_cast<float>((i * 7) % 11) - scale * 5;
    }
    return values;
}

// Input, kernel and stride are square, so one number serves for both directions. In a depthwise
// case outChannels must be a multiple of channels.
struct ConvolutionCase {
    int size, channels, outChannels, kernel, stride;
    bool same;
    bool depthwise;
};

// A direct sum with TFLite's paddings: "same" puts the odd padding row and column after the input.
std::vector<float> reference(const ConvolutionCase& c, const std::vector<float>& input,
                             const std::vector<float>& filter, const std::vector<float>& bias, int out) {
    // The padding needed for the last kernel to fit. Size 4, kernel 3, stride 2 and 2 outputs need
    // 2 + 3 - 4 = 1, so none goes before and one after; size 5 with stride 1 needs 4 + 3 - 5 = 2,
    // one on each side.
    const int total = std::max((out - 1) * c.stride + c.kernel - c.size, 0);
    const int before = c.same ? total / 2 : 0;
    // Used for depthwise cases only. In an ordinary one it may be 0, as for 3 channels in and 2
    // out, and must not be divided by.
    const int multiplier = c.outChannels / c.channels;
    std::vector<float> result(static_cast<std::size_t>(out * out * c.outChannels));
    for (int y = 0; y < out; ++y) {
        for (int x = 0; x < out; ++x) {
            for (int o = 0; o < c.outChannels; ++o) {
                // Summed in double, so that the rounding of the reference itself stays far below
                // the tolerance.
                double sum = bias[static_cast<std::size_t>(o)];
                for (int ky = 0; ky < c.kernel; ++ky) {
                    for (int kx = 0; kx < c.kernel; ++kx) {
                        const int iy = y * c.stride + ky - before, ix = x * c.stride + kx - before;
                        // Skipping a position outside the input is the same as padding with zeros.
                        if (iy < 0 || ix < 0 || iy >= c.size || ix >= c.size) {
                            continue;
                        }
                        const auto pixel = static_cast<std::size_t>((iy * c.size + ix) * c.channels);
                        // Each output sees a single input channel: with 3 channels and 6 outputs,
                        // outputs 0 and 1 read channel 0, 2 and 3 read channel 1. The filter is
                        // laid out with the outputs last, while the ordinary one below has them
                        // first.
                        if (c.depthwise) {
                            sum += input[pixel + static_cast<std::size_t>(o / multiplier)] *
                                   filter[static_cast<std::size_t>((ky * c.kernel + kx) * c.outChannels + o)];
                        } else {
                            for (int i = 0; i < c.channels; ++i) {
                                sum += input[pixel + static_cast<std::size_t>(i)] *
                                       filter[static_cast<std::size_t>(
                                           ((o * c.kernel + ky) * c.kernel + kx) * c.channels + i)];
                            }
                        }
                    }
                }
                result[static_cast<std::size_t>((y * out + x) * c.outChannels + o)] = static_cast<float>(sum);
            }
        }
    }
    return result;
}

TEST(NetworkTest, ConvolutionsMatchADirectSum) {
    for (const auto& c : {
             ConvolutionCase{4, 2, 3, 3, 2, true, false}, // same padding, odd row after
             ConvolutionCase{5, 2, 3, 3, 1, true, false},
             ConvolutionCase{5, 3, 2, 3, 2, false, false},
             ConvolutionCase{4, 3, 6, 3, 1, true, true}, // depthwise, two outputs a channel
             ConvolutionCase{5, 2, 2, 3, 2, true, true},
         }) {
        SCOPED_TRACE(::testing::Message()
                     << "size " << c.size << " stride " << c.stride << (c.same ? " same" : " valid")
                     << (c.depthwise ? " depthwise" : ""));
        // The size the file must declare. Size 5 with stride 2 gives 3 when padded, rounding 5 / 2
        // up, and (5 - 3) / 2 + 1 = 2 for a kernel of 3 without padding.
        const int out = c.same ? (c.size + c.stride - 1) / c.stride : (c.size - c.kernel) / c.stride + 1;
        const auto filterCount =
            static_cast<std::size_t>(c.kernel * c.kernel * c.outChannels * (c.depthwise ? 1 : c.channels));
        const auto filter = counting(filterCount, 0.25f, 0.5f);
        const auto bias = counting(static_cast<std::size_t>(c.outChannels), 1, 0);

        NetworkWriter writer;
        const int input = writer.tensor({1, c.size, c.size, c.channels});
        // The weights go in as halves, so each case also covers their widening. The shapes follow
        // the two filter layouts that the reference sum reads.
        const int weights =
            c.depthwise ? writer.halfConstant({1, c.kernel, c.kernel, c.outChannels}, filter)
                        : writer.halfConstant({c.outChannels, c.kernel, c.kernel, c.channels}, filter);
        const int biases = writer.constant({c.outChannels}, bias);
        const int output = writer.tensor({1, out, out, c.outChannels});
        auto& b = writer.builder();
        // 0 is TFLite's number for "same" padding, 1 the one for "valid".
        const std::int8_t padding = c.same ? 0 : 1;
        if (c.depthwise) {
            writer.op(DepthwiseConvolution, {input, weights, biases}, {output}, fb::Options::DepthwiseOptions,
                      fb::CreateDepthwiseOptions(b, padding, c.stride, c.stride, c.outChannels / c.channels)
                          .Union());
        } else {
            writer.op(Convolution, {input, weights, biases}, {output}, fb::Options::ConvolutionOptions,
                      fb::CreateConvolutionOptions(b, padding, c.stride, c.stride).Union());
        }
        Network network(writer.finish(input, {output}), "test");

        const auto pixels = counting(static_cast<std::size_t>(c.size * c.size * c.channels), 0.5f, 0);
        // The input is written in place before the run. The copy checks no bounds, so the count of
        // pixels has to match the input tensor's shape.
        std::copy(pixels.begin(), pixels.end(), network.input().begin());
        network.run();
        const auto expected = reference(c, pixels, filter, bias, out);
        // Stops the test on a mismatch, because the loop below indexes both by the expected size.
        ASSERT_EQ(network.output(0).size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(network.output(0)[i], expected[i], 1e-4f) << i;
        }
    }
}

// Landmarks fed as a [1, 1, n, 3] picture and reshaped, as the landmark network does.
struct MatrixNetwork {
    std::vector<std::byte> file;
    int points;
};

// The caller's function only adds keys; the map around them is opened and closed here. Finish has
// to come before GetBuffer, which needs a completed buffer.
MatrixNetwork landmarksToMatrix(int points, std::function<void(flexbuffers::Builder&)> settings) {
    flexbuffers::Builder flex;
    flex.Map([&] { settings(flex); });
    flex.Finish();
    const std::vector<std::uint8_t> bytes = flex.GetBuffer();
    NetworkWriter writer;
    const int input = writer.tensor({1, 1, points, 3});
    const int landmarks = writer.tensor({1, points, 3});
    const int matrix = writer.tensor({1, 4, 4});
    // Both shapes hold points * 3 values, so this only drops a dimension and leaves the order of
    // the coordinates as it was.
    writer.op(Reshape, {input}, {landmarks});
    // A custom operator is told apart by its name, as the code 32 is common to all of them, and
    // its settings travel as FlexBuffers bytes.
    writer.op(Custom, {landmarks}, {matrix}, fb::Options::NONE, 0, "Landmarks2TransformMatrix", &bytes);
    return {writer.finish(input, {matrix}), points};
}

TEST(NetworkTest, LandmarksGiveTheMatrixOntoTheirTurnedBox) {
    // Points 0 and 1 set the rotation, and all four set the box. The two scales differ, as do
    // width and height, so that swapping the axes would show.
    const auto file = landmarksToMatrix(4, [](flexbuffers::Builder& f) {
        f.Int("left_rotation_idx", 0);
        f.Int("right_rotation_idx", 1);
        f.Int("output_width", 16);
        f.Int("output_height", 8);
        f.Float("scale_x", 1.5f);
        f.Float("scale_y", 2.0f);
        f.Vector("subset_idxs", [&] {
            for (int i : {0, 1, 2, 3}) {
                f.Int(i);
            }
        });
    });
    Network network(file.file, "test");
    // The file holds one landmark operator, hence one subset.
    EXPECT_EQ(network.landmarkSubsets().size(), 1u);

    // Points given in axes turned by 30 degrees about (10, 20): the first two along the turned x.
    const float angle = 30 * 3.14159265f / 180, c = std::cos(angle), s = std::sin(angle);
    // Turns a point of the box's own axes by the angle and moves it to the centre (10, 20).
    auto world = [&](float u, float v) {
        return std::array<float, 2>{10 + c * u - s * v, 20 + s * u + c * v};
    };
    // Points 0 and 1 differ only in u, so the line between them has exactly the angle to be found.
    const std::array<std::array<float, 2>, 4> local{{{-2, 0}, {2, 0}, {0, -3}, {0, 1}}};
    auto in = network.input();
    for (std::size_t i = 0; i < local.size(); ++i) {
        const auto p = world(local[i][0], local[i][1]);
        in[3 * i] = p[0], in[3 * i + 1] = p[1], in[3 * i + 2] = 7;
    }
    network.run();
    const auto m = network.output(0);
    // Reads the matrix row by row, with the translation in the fourth column. The terms for z,
    // m[2] and m[6], are left out, so the points are taken at z = 0.
    auto image = [&](float x, float y) {
        return std::array<float, 2>{m[0] * x + m[1] * y + m[3], m[4] * x + m[5] * y + m[7]};
    };
    // The box is u -2 … 2 and v -3 … 1, grown to 6 by 8 about (0, -1).
    struct Corner {
        float x, y, u, v;
    };
    // The box measures 4 by 4 and grows to 4 * 1.5 = 6 by 4 * 2 = 8, so u runs -3 … 3 and v -5 …
    // 3. Image corner (0, 0) must then land on u -3, v -5, which is about (9.90, 14.17) once
    // turned and moved.
    for (const auto& corner :
         {Corner{0, 0, -3, -5}, Corner{16, 0, 3, -5}, Corner{0, 8, -3, 3}, Corner{16, 8, 3, 3}}) {
        const auto got = image(corner.x, corner.y);
        const auto want = world(corner.u, corner.v);
        EXPECT_NEAR(got[0], want[0], 1e-4f) << corner.x << "," << corner.y;
        EXPECT_NEAR(got[1], want[1], 1e-4f) << corner.x << "," << corner.y;
    }
    // Depth is neither scaled nor, by the last element, divided.
    EXPECT_FLOAT_EQ(m[10], 1);
    EXPECT_FLOAT_EQ(m[15], 1);
}

TEST(NetworkTest, BrokenNetworksAreRefused) {
    struct Case {
        const char* what;
        // Builds the file only when its case is reached, inside the check that expects the throw.
        std::function<std::vector<std::byte>()> make;
    };
    const Case cases[] = {
        {"an operator it does not know",
         [] {
             NetworkWriter w;
             const int in = w.tensor({1, 2, 2, 1}), out = w.tensor({1, 2, 2, 1});
             // Not one of the codes listed above. The shapes agree, so the code alone is left to
             // object to.
             w.op(99, {in}, {out});
             return w.finish(in, {out});
         }},
        {"a tensor index out of range",
         [] {
             NetworkWriter w;
             const int in = w.tensor({1, 2, 2, 1}), out = w.tensor({1, 4, 1, 1});
             // The file has two tensors, 0 and 1, and this input names number 7. The shapes would
             // be fine, with four values each.
             w.op(Reshape, {in + 7}, {out});
             return w.finish(in, {out});
         }},
        {"a reshape that changes the count",
         [] {
             NetworkWriter w;
             // Four values go in and five are declared to come out.
             const int in = w.tensor({1, 2, 2, 1}), out = w.tensor({1, 5, 1, 1});
             w.op(Reshape, {in}, {out});
             return w.finish(in, {out});
         }},
        {"a convolution whose output does not follow",
         [] {
             NetworkWriter w;
             const int in = w.tensor({1, 4, 4, 1});
             const int weights = w.constant({1, 3, 3, 1}, std::vector<float>(9, 1));
             // Without padding, a 3 x 3 kernel on 4 x 4 pixels gives 2 x 2, not the declared 4 x
             // 4. The -1 among the inputs means that there is no bias.
             const int out = w.tensor({1, 4, 4, 1});
             w.op(Convolution, {in, weights, -1}, {out}, fb::Options::ConvolutionOptions,
                  fb::CreateConvolutionOptions(w.builder(), 1, 1, 1).Union());
             return w.finish(in, {out});
         }},
        {"weights of the wrong length",
         [] {
             NetworkWriter w;
             const int in = w.tensor({1, 4, 4, 1});
             // Eight values for a shape of nine. Padding is "same" here, so the 4 x 4 output is
             // right and only the weights are at odds.
             const int weights = w.constant({1, 3, 3, 1}, std::vector<float>(8, 1));
             const int out = w.tensor({1, 4, 4, 1});
             w.op(Convolution, {in, weights, -1}, {out}, fb::Options::ConvolutionOptions,
                  fb::CreateConvolutionOptions(w.builder(), 0, 1, 1).Union());
             return w.finish(in, {out});
         }},
        {"a slice beyond its input",
         [] {
             NetworkWriter w;
             const int in = w.tensor({1, 2, 2, 1});
             // Rows 1 up to 3 are asked for where the input has only rows 0 and 1. The declared
             // output has two rows, as 3 - 1 demands, so its shape gives nothing away.
             const int begin = w.integers({4}, {0, 1, 0, 0}), end = w.integers({4}, {1, 3, 2, 1});
             const int strides = w.integers({4}, {1, 1, 1, 1});
             const int out = w.tensor({1, 2, 2, 1});
             w.op(Slice, {in, begin, end, strides}, {out});
             return w.finish(in, {out});
         }},
        {"an output that is never written",
         [] {
             NetworkWriter w;
             const int in = w.tensor({1, 2, 2, 1}), out = w.tensor({1, 4, 1, 1}),
                       other = w.tensor({1, 4, 1, 1});
             w.op(Reshape, {in}, {out});
             // The reshape fills one tensor, but the graph names another as its output, which no
             // operator writes and which has no stored values.
             return w.finish(in, {other});
         }},
        {"a landmark index beyond the landmarks",
         [] {
             return landmarksToMatrix(4,
                                      [](flexbuffers::Builder& f) {
                                          f.Int("left_rotation_idx", 0);
                                          // Four points have the indices 0 … 3, so 4 is the first
                                          // one beyond them. The other indices, in the rotation
                                          // and in the subset, are valid.
                                          f.Int("right_rotation_idx", 4);
                                          f.Int("output_width", 16);
                                          f.Int("output_height", 16);
                                          f.Vector("subset_idxs", [&] { f.Int(0); });
                                      })
                 .file;
         }},
        {"nothing at all", [] { return std::vector<std::byte>(); }},
        {"bytes that are no network", [] { return std::vector<std::byte>(100, std::byte{0x41}); }},
    };
    for (const auto& c : cases) {
        // The throw has to come from loading, as nothing is ever run here. The temporary network
        // is discarded at once, should one load after all.
        EXPECT_THROW(Network(c.make(), "test"), ModelError) << c.what;
    }
}

} // namespace
} // namespace pelmora::quorvel
