/*
 * Loads a TFLite network and turns it into a list of steps, XNNPACK operators or plain loops, that
 * share one block of memory. Loading has a fixed order: readTensors copies shapes and constants,
 * foldConstants drops operators that need no work at run time, planMemory gives the activations
 * their addresses, and buildStep makes steps that hold those addresses. From then on tensors and
 * arena must stay where they are. A caller fills the input span, calls run and reads the output
 * spans. A file that fails a check ends the load with a ModelError.
 */
#include "modules/quorvel/network/network.h"

#include <flatbuffers/flexbuffers.h>
#include <xnnpack.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <optional>
#include <string>

#include "modules/quorvel/network/face_finder.h"
#include "network_file_generated.h"

namespace pelmora::quorvel {

namespace {

namespace fb = pelmora::quorvel::file;

// Operator codes of the TFLite container.
enum class Code : int {
    Add = 0,
    Concatenate = 2,
    Convolution = 3,
    DepthwiseConvolution = 4,
    // Carried out while loading, as is Reshape, so neither reaches buildStep, whose default case
    // would refuse them.
    HalfToFloat = 6,
    MaxPool = 17,
    Multiply = 18,
    Relu = 19,
    Reshape = 22,
    // The code alone does not say which operator this is; buildCustom goes by the name stored
    // beside it.
    Custom = 32,
    Pad = 34,
    Slice = 45,
    Prelu = 54,
};

// The steps compute on Float alone. Half is read as the source of a HalfToFloat operator, and
// Int32 as the constant bounds of Pad and Slice.
enum class ElementType : int { Float = 0, Half = 1, Int32 = 2 };

// Larger tensors than this are not in any network we run; the bound keeps sizes far from overflow.
constexpr std::size_t kMaxElements = std::size_t{1} << 26;
constexpr std::size_t kMaxRank = 6;
constexpr std::size_t kAlignment = 64;
// 1 GiB for all activations together, counted after places have been shared.
constexpr std::size_t kMaxArena = std::size_t{1} << 30;

// xnn_operator_t is itself a pointer to a struct only the library knows, so it has to be freed by
// the library's own function.
struct OperatorDeleter {
    void operator()(xnn_operator_t op) const { xnn_delete_operator(op); }
};
using OperatorHandle = std::unique_ptr<xnn_operator, OperatorDeleter>;

// A tensor is in one of three states. A constant has its values in floats or ints; an activation
// with its own place is its own root and gets data from planMemory; a reshape's output has another
// tensor as root and leaves its own data null. Graph::read and Graph::write sort this out, so
// steps should get their pointers from them and not from data.
struct Tensor {
    std::vector<std::size_t> shape;
    std::size_t count = 0;
    // Stays Half for a constant of halves, although floats then holds the widened values.
    // Graph::floats therefore refuses such a tensor as an operand; operators read the Float output
    // of HalfToFloat instead.
    ElementType type = ElementType::Float;
    bool constant = false;
    std::vector<float> floats;      // constant floats, halves already widened
    std::vector<std::int32_t> ints; // constant integers
    int root = -1;                  // the tensor whose memory this one shares (itself, or a reshape's source)
    float* data = nullptr;
};

// One step of the network's run, in file order.
class Step {
public:
    virtual ~Step() = default;
    virtual void run() = 0;
};

class XnnStep final : public Step {
public:
    explicit XnnStep(OperatorHandle op) : op_(std::move(op)) {}
    // The null thread pool makes XNNPACK work on the calling thread. Input and output addresses
    // were bound at setup, which is why none are passed here.
    void run() override { xnn_run_operator(op_.get(), nullptr); }

private:
    OperatorHandle op_;
};

// Copies runs of `inner` floats from each source in turn, `outer` times.
class ConcatenateStep final : public Step {
public:
    // inner is the length of one unbroken run: the part's size along the joined axis times the
    // dimensions after it.
    struct Part {
        const float* data;
        std::size_t inner;
    };
    ConcatenateStep(std::vector<Part> parts, std::size_t outer, float* output)
        : parts_(std::move(parts)), outer_(outer), output_(output) {}
    void run() override {
        float* out = output_;
        for (std::size_t o = 0; o < outer_; ++o) {
            for (const auto& part : parts_) {
                std::memcpy(out, part.data + o * part.inner, part.inner * sizeof(float));
                out += part.inner;
            }
        }
    }

private:
    std::vector<Part> parts_;
    std::size_t outer_;
    float* output_;
};

// A box of a 4D tensor.
class SliceStep final : public Step {
public:
    SliceStep(const float* input, std::array<std::size_t, 4> inputShape, std::array<std::size_t, 4> begin,
              std::array<std::size_t, 4> size, float* output)
        : input_(input), shape_(inputShape), begin_(begin), size_(size), output_(output) {}
    void run() override {
        float* out = output_;
        for (std::size_t a = 0; a < size_[0]; ++a) {
            for (std::size_t b = 0; b < size_[1]; ++b) {
                for (std::size_t c = 0; c < size_[2]; ++c) {
                    // Flat index of the first float of a run; only the last dimension is
                    // contiguous in the input. With shape [1, 1, 468, 3], begin [0, 0, 0, 1] and c
                    // = 2 it is 2 * 3 + 1 = 7.
                    const std::size_t row =
                        (((begin_[0] + a) * shape_[1] + begin_[1] + b) * shape_[2] + begin_[2] + c) *
                            shape_[3] +
                        begin_[3];
                    std::memcpy(out, input_ + row, size_[3] * sizeof(float));
                    out += size_[3];
                }
            }
        }
    }

private:
    const float* input_;
    std::array<std::size_t, 4> shape_, begin_, size_;
    float* output_;
};

// The row-major 4x4 matrix that takes the rectangle (0, 0)-(width, height) onto the box of some
// landmarks, measured along the line from one landmark to another and grown about its centre.
class LandmarksToMatrixStep final : public Step {
public:
    // left and right are the landmarks whose line gives the angle, subset the landmarks the box
    // must hold, and width and height the size of the source rectangle. run() indexes without
    // checks, so buildCustom tests the indices against the landmark count and refuses an empty
    // subset or rectangle.
    struct Settings {
        std::size_t left = 0, right = 0;
        std::vector<std::size_t> subset;
        float scaleX = 1, scaleY = 1;
        float width = 1, height = 1;
        float targetRotation = 0;
    };
    LandmarksToMatrixStep(const float* landmarks, std::size_t stride, Settings settings, float* output)
        : landmarks_(landmarks), stride_(stride), settings_(std::move(settings)), output_(output) {}
    void run() override {
        const auto point = [&](std::size_t i) {
            return std::array<float, 2>{landmarks_[i * stride_], landmarks_[i * stride_ + 1]};
        };
        const auto left = point(settings_.left);
        const auto right = point(settings_.right);
        // The tilt of the line less the tilt it should have afterwards. If both landmarks
        // coincide, atan2(0, 0) gives 0 and the box is turned by the target alone.
        const float angle = std::atan2(right[1] - left[1], right[0] - left[0]) - settings_.targetRotation;
        const float c = std::cos(angle), s = std::sin(angle);
        float minU = std::numeric_limits<float>::max(), maxU = std::numeric_limits<float>::lowest();
        float minV = minU, maxV = maxU;
        for (std::size_t i : settings_.subset) {
            const auto p = point(i);
            // Turns the point by minus the angle, so that the box lies along the u and v axes and
            // a plain minimum and maximum find it.
            const float u = c * p[0] + s * p[1];
            const float v = -s * p[0] + c * p[1];
            minU = std::min(minU, u), maxU = std::max(maxU, u);
            minV = std::min(minV, v), maxV = std::max(maxV, v);
        }
        const float width = (maxU - minU) * settings_.scaleX;
        const float height = (maxV - minV) * settings_.scaleY;
        // The box grows about its centre, not from its corner. A subset spanning 10 ... 30 in u
        // with scaleX 1.5 gets width 30, centre 20 and corner 5, which is 5 more on either side.
        const float centreU = (minU + maxU) / 2, centreV = (minV + maxV) / 2;
        const float cornerU = centreU - width / 2, cornerV = centreV - height / 2;
        // Back from the turned axes to the landmarks' own.
        const float cornerX = c * cornerU - s * cornerV;
        const float cornerY = s * cornerU + c * cornerV;
        const float sx = width / settings_.width, sy = height / settings_.height;
        // The columns are the two turned axes, scaled, and the corner. Without a turn, a box from
        // (10, 20) to (30, 60) and a 16 x 16 rectangle give sx = 1.25 and sy = 2.5, so (8, 8) goes
        // to (20, 40), the box's centre.
        const float matrix[16] = {
            c * sx, -s * sy, 0, cornerX, //
            s * sx, c * sy,  0, cornerY, //
            0,      0,       1, 0,       //
            0,      0,       0, 1,
        };
        std::memcpy(output_, matrix, sizeof(matrix));
    }

private:
    const float* landmarks_;
    std::size_t stride_;
    Settings settings_;
    float* output_;
};

// Samples a feature map bilinearly at the matrix's image of each output cell's centre; 0 outside
// the map. Cells and matrix share the landmarks' coordinates, in which cell i spans [i, i + 1).
class TransformTensorStep final : public Step {
public:
    TransformTensorStep(const float* input, std::array<std::size_t, 3> inputShape, const float* matrix,
                        std::size_t outHeight, std::size_t outWidth, float* output)
        : input_(input),
          height_(inputShape[0]),
          width_(inputShape[1]),
          channels_(inputShape[2]),
          matrix_(matrix),
          outHeight_(outHeight),
          outWidth_(outWidth),
          output_(output) {}
    void run() override {
        const float* m = matrix_;
        float* out = output_;
        // Signed, because a tap just outside the map has index -1.
        const auto h = static_cast<long>(height_), w = static_cast<long>(width_);
        for (std::size_t y = 0; y < outHeight_; ++y) {
            for (std::size_t x = 0; x < outWidth_; ++x, out += channels_) {
                const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
                // Matrix coordinates have the first cell's centre at 0.5 while array positions
                // have it at 0, so half a cell is added before the matrix and taken off after it.
                // Under the identity, output cell (0, 0) then reads exactly input cell (0, 0).
                const float sx = m[0] * fx + m[1] * fy + m[3] - 0.5f;
                const float sy = m[4] * fx + m[5] * fy + m[7] - 0.5f;
                // The taps below add to the cell, and its memory may still hold another tensor's
                // values, since places in the arena are shared. Cells that are skipped keep this
                // 0.
                std::fill(out, out + channels_, 0.0f);
                // Within one cell of the map at least one tap can still hit it; farther out none
                // does. The negated form also catches NaN before the casts to long.
                if (!(sx > -1 && sy > -1 && sx < static_cast<float>(w) && sy < static_cast<float>(h))) {
                    continue;
                }
                // A cast alone would round -0.25 up to 0. The floor gives x0 = -1 and ax = 0.75:
                // the tap at -1 is skipped and column 0 counts with 0.75, so the map fades to 0
                // across its border.
                const float floorX = std::floor(sx), floorY = std::floor(sy);
                const long x0 = static_cast<long>(floorX), y0 = static_cast<long>(floorY);
                const float ax = sx - floorX, ay = sy - floorY;
                const float weights[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
                const long xs[4] = {x0, x0 + 1, x0, x0 + 1};
                const long ys[4] = {y0, y0, y0 + 1, y0 + 1};
                for (int k = 0; k < 4; ++k) {
                    if (xs[k] < 0 || ys[k] < 0 || xs[k] >= w || ys[k] >= h) {
                        continue;
                    }
                    const float* in = input_ + (static_cast<std::size_t>(ys[k]) * width_ +
                                                static_cast<std::size_t>(xs[k])) *
                                                   channels_;
                    for (std::size_t ch = 0; ch < channels_; ++ch) {
                        out[ch] += weights[k] * in[ch];
                    }
                }
            }
        }
    }

private:
    const float* input_;
    std::size_t height_, width_, channels_;
    const float* matrix_;
    std::size_t outHeight_, outWidth_;
    float* output_;
};

// Applies the 2D part of a row-major 4x4 matrix to the first two values of each point and copies
// the others unchanged. With a matrix from LandmarksToMatrixStep, this takes points in the
// rectangle back to the coordinates the box was measured in.
class TransformLandmarksStep final : public Step {
public:
    TransformLandmarksStep(const float* points, std::size_t count, std::size_t stride, const float* matrix,
                           float* output)
        : points_(points), count_(count), stride_(stride), matrix_(matrix), output_(output) {}
    void run() override {
        const float* m = matrix_;
        for (std::size_t i = 0; i < count_; ++i) {
            const float x = points_[i * stride_], y = points_[i * stride_ + 1];
            output_[i * stride_] = m[0] * x + m[1] * y + m[3];
            output_[i * stride_ + 1] = m[4] * x + m[5] * y + m[7];
            for (std::size_t k = 2; k < stride_; ++k) {
                output_[i * stride_ + k] = points_[i * stride_ + k];
            }
        }
    }

private:
    const float* points_;
    std::size_t count_, stride_;
    const float* matrix_;
    float* output_;
};

// Widens a 16-bit float of 1 sign, 5 exponent and 10 mantissa bits. 0x3C00 has exponent 15 and
// mantissa 0, so it is 1024 * 2^(15 - 25) = 1. Exponent 0 has no implied leading bit, which makes
// 0x0001 equal to 2^-24. Exponent 31 stands for infinity, or NaN when the mantissa is not 0.
float halfToFloat(std::uint16_t half) {
    const std::uint32_t sign = (half & 0x8000u) << 16;
    const std::uint32_t exponent = (half >> 10) & 0x1f;
    const std::uint32_t mantissa = half & 0x3ffu;
    float value;
    if (exponent == 0) {
        value = std::ldexp(static_cast<float>(mantissa), -24);
    } else if (exponent == 31) {
        value = mantissa ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    } else {
        value = std::ldexp(static_cast<float>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
    }
    // The value so far carries no sign, so setting the top bit is enough, and it keeps the sign of
    // a negative zero as well.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits |= sign;
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

std::string describe(const std::vector<std::size_t>& shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        text += (i ? "," : "") + std::to_string(shape[i]);
    }
    return text + "]";
}

} // namespace

// Holds what a loaded network owns. Steps keep raw pointers into the arena and into the floats of
// constants, so once build has made them, neither tensors nor arena may be resized or replaced.
struct Network::Graph {
    std::string name;
    std::vector<std::byte> file; // an aligned copy, so that the reader's loads are aligned
    std::vector<Tensor> tensors;
    std::vector<std::unique_ptr<Step>> steps;
    std::unique_ptr<std::byte[]> arena;
    int input = -1;
    std::vector<int> outputs;
    // One list for each Landmarks2TransformMatrix operator, in the order in which the operators
    // run.
    std::vector<std::vector<std::size_t>> subsets;

    // Messages begin with the network's name, so name has to be set before build is called.
    [[noreturn]] void fail(const std::string& what) const { throw ModelError(name + ": " + what); }

    void check(bool condition, const std::string& what) const {
        if (!condition) {
            fail(what);
        }
    }

    void checkStatus(xnn_status status, int index, const char* what) const {
        if (status != xnn_status_success) {
            fail("operator " + std::to_string(index) + " (" + what + ") is refused by XNNPACK, status " +
                 std::to_string(static_cast<int>(status)));
        }
    }

    // op serves only the message; build passes -1 where no operator is involved. A negative index,
    // which marks an omitted optional input, is refused here, so callers test for it first.
    Tensor& tensor(int index, int op) {
        check(index >= 0 && static_cast<std::size_t>(index) < tensors.size(),
              "operator " + std::to_string(op) + " names a tensor that does not exist");
        return tensors[static_cast<std::size_t>(index)];
    }

    // An activation or constant of floats.
    Tensor& floats(int index, int op) {
        auto& t = tensor(index, op);
        check(t.type == ElementType::Float,
              "operator " + std::to_string(op) + " reads a tensor that is not float");
        return t;
    }

    // Following root once is enough, because foldConstants stores the final source even for a
    // reshape of a reshape. Constants stay in their own vectors, outside the arena.
    const float* read(const Tensor& t) const { return t.constant ? t.floats.data() : tensors[t.root].data; }
    float* write(Tensor& t, int op) {
        check(!t.constant, "operator " + std::to_string(op) + " writes a constant");
        return tensors[t.root].data;
    }

    void build(std::span<const std::byte> source);
    void readTensors(const fb::Model& model, const fb::SubGraph& graph);
    std::vector<const fb::Operator*> foldConstants(const fb::Model& model, const fb::SubGraph& graph);
    void planMemory(const fb::Model& model, const std::vector<const fb::Operator*>& operators);
    void buildStep(const fb::Model& model, const fb::Operator& op, int index);
    void buildCustom(const fb::Operator& op, const std::string& custom, int index);
    Code codeOf(const fb::Model& model, const fb::Operator& op, std::string* custom) const;
};

// Also hands back the name of a custom operator when the caller passes a string for it;
// foldConstants passes null, since it needs only the code.
Code Network::Graph::codeOf(const fb::Model& model, const fb::Operator& op, std::string* custom) const {
    const auto* codes = model.operator_codes();
    check(codes && op.code_index() < codes->size(), "an operator has no operator code");
    const auto* code = codes->Get(op.code_index());
    if (custom && code->custom_name()) {
        *custom = code->custom_name()->str();
    }
    // The container has an older, narrow field for the code and a newer, wide one, and a file may
    // fill only one of them. The unused one holds the smaller number, so old 3 and new 0 give 3,
    // Convolution.
    return static_cast<Code>(std::max<int>(code->old_code(), code->code()));
}

void Network::Graph::readTensors(const fb::Model& model, const fb::SubGraph& graph) {
    const auto* list = graph.tensors();
    const auto* buffers = model.buffers();
    check(list && list->size() > 0, "no tensors");
    // Sized once and not grown again: references to its elements, and later the steps' pointers,
    // rely on that.
    tensors.resize(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto* source = list->Get(static_cast<flatbuffers::uoffset_t>(i));
        auto& t = tensors[i];
        // Each tensor begins as its own root; foldConstants redirects the outputs of reshapes.
        t.root = static_cast<int>(i);
        // The file keeps its small enums in signed bytes.
        const int type = static_cast<int>(source->type()); // NOLINT(bugprone-signed-char-misuse)
        check(type == 0 || type == 1 || type == 2, "tensor " + std::to_string(i) + " has an unknown type");
        t.type = static_cast<ElementType>(type);
        // A tensor without a shape is a scalar of one element and rank 0.
        t.count = 1;
        if (const auto* shape = source->shape()) {
            check(shape->size() <= kMaxRank, "tensor " + std::to_string(i) + " has too many dimensions");
            for (const int dimension : *shape) {
                // Dividing the limit instead of multiplying the count means the product cannot
                // overflow. With 2^20 elements so far, the next dimension may be at most 2^26 /
                // 2^20 = 64. Zero and negative dimensions are refused, so count is at least 1 from
                // here on.
                check(dimension > 0 && static_cast<std::size_t>(dimension) <= kMaxElements / t.count,
                      "tensor " + std::to_string(i) + " has a bad shape");
                t.shape.push_back(static_cast<std::size_t>(dimension));
                t.count *= static_cast<std::size_t>(dimension);
            }
        }
        const auto bufferIndex = source->buffer();
        if (bufferIndex == 0) {
            continue; // buffer 0 is the empty buffer by convention
        }
        check(buffers && bufferIndex < buffers->size(),
              "tensor " + std::to_string(i) + " names a missing buffer");
        const auto* data = buffers->Get(bufferIndex)->data();
        // A buffer without data marks an activation, whose values come from a step or from the
        // caller. Only tensors with data become constants.
        if (!data || data->size() == 0) {
            continue;
        }
        const std::size_t elementSize = t.type == ElementType::Half ? 2 : 4;
        // The copies below trust this equality: they take their length from either the buffer or
        // the element count.
        check(data->size() == t.count * elementSize, "tensor " + std::to_string(i) + " has " +
                                                         std::to_string(data->size()) +
                                                         " bytes of data for shape " + describe(t.shape));
        t.constant = true;
        const auto* bytes = data->data();
        switch (t.type) {
        case ElementType::Float:
            t.floats.resize(t.count);
            std::memcpy(t.floats.data(), bytes, data->size());
            break;
        case ElementType::Int32:
            t.ints.resize(t.count);
            std::memcpy(t.ints.data(), bytes, data->size());
            break;
        case ElementType::Half:
            t.floats.resize(t.count);
            for (std::size_t k = 0; k < t.count; ++k) {
                std::uint16_t half;
                std::memcpy(&half, bytes + 2 * k, 2);
                t.floats[k] = halfToFloat(half);
            }
            break;
        }
    }
}

// Half-to-float operators are done here once; reshapes only rename their input.
std::vector<const fb::Operator*> Network::Graph::foldConstants(const fb::Model& model,
                                                               const fb::SubGraph& graph) {
    // Walks the operators in file order, which the folding depends on: a constant or a root has to
    // be settled before the next operator uses it. What is returned points into the file's bytes
    // and is good only while these are kept.
    std::vector<const fb::Operator*> kept;
    const auto* operators = graph.operators();
    check(operators && operators->size() > 0, "no operators");
    for (std::size_t i = 0; i < operators->size(); ++i) {
        const auto* op = operators->Get(static_cast<flatbuffers::uoffset_t>(i));
        const int index = static_cast<int>(i);
        // The code below and in the later stages takes input 0 and output 0 without asking again,
        // so their presence is settled here for all operators.
        check(op->inputs() && op->outputs() && op->outputs()->size() == 1 && op->inputs()->size() > 0,
              "operator " + std::to_string(i) + " has no inputs or not one output");
        const auto code = codeOf(model, *op, nullptr);
        auto& in = tensor(op->inputs()->Get(0), index);
        auto& out = tensor(op->outputs()->Get(0), index);
        check(!out.constant, "operator " + std::to_string(i) + " writes a constant");
        if (code == Code::HalfToFloat) {
            check(in.constant && in.type == ElementType::Half && out.type == ElementType::Float &&
                      in.count == out.count,
                  "operator " + std::to_string(i) + " widens what is not a constant of halves");
            // From now on the output counts as a Float constant, so a convolution can take it as
            // its filter.
            out.constant = true;
            out.floats = in.floats;
            continue;
        }
        if (code == Code::Reshape) {
            check(in.type == ElementType::Float && out.type == ElementType::Float && in.count == out.count,
                  "operator " + std::to_string(i) + " reshapes " + describe(in.shape) + " into " +
                      describe(out.shape));
            if (in.constant) {
                out.constant = true;
                // A constant is read from its own floats and not through root, so the values are
                // copied under the new shape.
                out.floats = in.floats;
            } else {
                // Takes the input's root and not the input itself. If tensor 4 reshapes 3 and
                // tensor 5 reshapes 4, then 4 gets root 3 first and 5 gets 3 as well.
                out.root = in.root;
            }
            continue;
        }
        kept.push_back(op);
    }
    return kept;
}

// Each activation gets a place in one arena; places are shared by tensors whose lives do not
// overlap, largest first.
void Network::Graph::planMemory(const fb::Model& model, const std::vector<const fb::Operator*>& operators) {
    (void)model;
    constexpr int kNever = std::numeric_limits<int>::max();
    // Lifetimes are kept by root and counted in steps, both ends included: first is the step that
    // writes the tensor, last the final one that uses it. kNever in first means not written so
    // far; the network's input gets -1 because it is filled before step 0.
    std::vector<int> first(tensors.size(), kNever), last(tensors.size(), -1);
    first[static_cast<std::size_t>(tensors[input].root)] = -1;
    for (std::size_t k = 0; k < operators.size(); ++k) {
        const int step = static_cast<int>(k);
        for (const int i : *operators[k]->inputs()) {
            // A negative index is an optional input left out, such as a missing bias. Constants
            // need no place in the arena.
            if (i >= 0 && !tensor(i, step).constant) {
                auto root = static_cast<std::size_t>(tensors[i].root);
                // Strictly less, so an operator cannot read what it writes itself for the first
                // time. Going by root makes a read of a reshaped tensor a use of its source.
                check(first[root] < step,
                      "operator reads tensor " + std::to_string(i) + " before it is written");
                last[root] = std::max(last[root], step);
            }
        }
        auto root = static_cast<std::size_t>(tensor(operators[k]->outputs()->Get(0), step).root);
        first[root] = std::min(first[root], step);
        // A result that no one reads still lives during its own step, so that writing it cannot
        // spoil another tensor.
        last[root] = std::max(last[root], step);
    }
    for (const int i : outputs) {
        const auto root = static_cast<std::size_t>(tensors[i].root);
        check(first[root] != kNever, "output " + std::to_string(i) + " is never written");
        // Outputs keep their places to the end of the run, so all of them can be read afterwards.
        // The network's input gets no such protection: after its last reader its place may go to
        // another tensor.
        last[root] = kNever;
    }
    struct Place {
        std::size_t root, offset, size;
    };
    std::vector<Place> places;
    for (std::size_t i = 0; i < tensors.size(); ++i) {
        // Leaves out reshapes, which use their root's place, constants, and tensors that no step
        // touches.
        if (tensors[i].root == static_cast<int>(i) && !tensors[i].constant && first[i] != kNever) {
            // XNNPACK may read up to XNN_EXTRA_BYTES past the end of an array, so each place
            // includes them. Rounding the size to 64 keeps the offsets aligned too, as they are 0
            // or the end of another place.
            const std::size_t bytes = tensors[i].count * sizeof(float) + XNN_EXTRA_BYTES;
            places.push_back({i, 0, (bytes + kAlignment - 1) / kAlignment * kAlignment});
        }
    }
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.size > b.size; });
    std::size_t total = 0;
    for (std::size_t p = 0; p < places.size(); ++p) {
        std::vector<std::pair<std::size_t, std::size_t>> taken;
        for (std::size_t q = 0; q < p; ++q) {
            const auto a = places[p].root, b = places[q].root;
            // Both ends count as occupied. A tensor last read in step 4 and one first written in
            // step 4 overlap, so an operator's input and output get separate places; one last used
            // in step 3 may give way to the second.
            if (first[a] <= last[b] && first[b] <= last[a]) {
                taken.emplace_back(places[q].offset, places[q].offset + places[q].size);
            }
        }
        std::sort(taken.begin(), taken.end());
        std::size_t offset = 0;
        // Takes the first gap that is wide enough. With 0-128 and 192-256 taken, a size of 64 goes
        // to 128, since 128 + 64 reaches just to 192, while a size of 128 goes to 256. The maximum
        // is needed because taken ranges may overlap each other, when their own lifetimes do not
        // meet.
        for (const auto& [begin, end] : taken) {
            if (offset + places[p].size <= begin) {
                break;
            }
            offset = std::max(offset, end);
        }
        places[p].offset = offset;
        total = std::max(total, offset + places[p].size);
    }
    check(total <= kMaxArena, "needs more memory than any network the tracker runs");
    // The 64 extra bytes make room for moving the base up by as much as 63 to reach an aligned
    // address.
    arena.reset(new std::byte[total + kAlignment]);
    std::memset(arena.get(), 0, total + kAlignment);
    auto* base = arena.get();
    const auto misalignment = reinterpret_cast<std::uintptr_t>(base) % kAlignment;
    if (misalignment != 0) {
        base += kAlignment - misalignment;
    }
    for (const auto& place : places) {
        // Only roots receive an address. Steps store these pointers, so this has to be finished
        // before the first buildStep.
        tensors[place.root].data = reinterpret_cast<float*>(base + place.offset);
    }
}

namespace {

struct Clamp {
    float min, max;
};

// Gives the activation built into an operator as bounds on its output: 0 is none, with infinite
// bounds that change nothing, 1 is max(x, 0), 2 limits to -1 ... 1 and 3 to 0 ... 6. Any other
// code gives nullopt, which buildStep refuses.
std::optional<Clamp> clampOf(int activation) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    switch (activation) {
    case 0:
        return Clamp{-kInfinity, kInfinity};
    case 1:
        return Clamp{0, kInfinity};
    case 2:
        return Clamp{-1, 1};
    case 3:
        return Clamp{0, 6};
    default:
        return std::nullopt;
    }
}

// Output size and leading padding of one spatial axis, as TFLite's same and valid paddings give them.
struct Axis {
    std::size_t output, before, after;
};

// Gives nullopt for a stride, kernel or padding code that it cannot work with, which callers
// report as an error. Inputs are at least 1 long, since readTensors refuses empty dimensions, so
// output - 1 does not wrap below zero.
std::optional<Axis> axisOf(std::size_t input, std::size_t kernel, int stride, int padding) {
    if (stride <= 0 || kernel == 0) {
        return std::nullopt;
    }
    const auto s = static_cast<std::size_t>(stride);
    if (padding == 0) {
        // Same padding: the output is the input divided by the stride, rounded up. Input 128,
        // kernel 3 and stride 2 give output 64, which needs 63 * 2 + 3 = 129 cells, one more than
        // there are. That one goes behind, as total / 2 is 0: an odd remainder goes after the
        // input.
        const std::size_t output = (input + s - 1) / s;
        const std::size_t needed = (output - 1) * s + kernel;
        const std::size_t total = needed > input ? needed - input : 0;
        return Axis{output, total / 2, total - total / 2};
    }
    // Valid padding adds nothing and counts only whole windows: input 5, kernel 3 and stride 2
    // give 2. A kernel longer than the input is refused, which also keeps the subtraction from
    // wrapping.
    if (padding == 1 && input >= kernel) {
        return Axis{(input - kernel) / s + 1, 0, 0};
    }
    return std::nullopt;
}

} // namespace

// Checks one operator against the shapes of its tensors and appends exactly one step. That keeps
// step k of the run equal to step k in planMemory's lifetimes, on which the sharing of memory
// rests. index counts the operators that foldConstants kept, not those in the file.
void Network::Graph::buildStep(const fb::Model& model, const fb::Operator& op, int index) {
    std::string custom;
    const auto code = codeOf(model, op, &custom);
    const auto& inputs = *op.inputs();
    const std::string where =
        "operator " + std::to_string(index) + " (code " + std::to_string(static_cast<int>(code)) + ")";
    auto& out = floats(op.outputs()->Get(0), index);
    float* output = write(out, index);
    auto need = [&](bool condition, const char* what) { check(condition, where + ": " + what); };
    auto input = [&](std::size_t k) -> Tensor& {
        need(k < inputs.size(), "too few inputs");
        return floats(inputs.Get(static_cast<flatbuffers::uoffset_t>(k)), index);
    };
    auto add = [&](xnn_status status, xnn_operator_t made, const char* what) {
        // Takes ownership before the status is checked, so that a failed setup still frees the
        // operator when the exception leaves.
        OperatorHandle handle(made);
        checkStatus(status, index, what);
        steps.push_back(std::make_unique<XnnStep>(std::move(handle)));
    };
    auto clamp = [&](int activation) {
        const auto c = clampOf(activation);
        need(c.has_value(), "unknown activation");
        return *c;
    };

    switch (code) {
    case Code::Add:
    case Code::Multiply: {
        auto& a = input(0);
        auto& b = input(1);
        const auto* options = code == Code::Add
                                  ? static_cast<const fb::ActivationOptions*>(op.options_as_AddOptions())
                                  : op.options_as_MultiplyOptions();
        // Without options the operator has no activation.
        const auto range = clamp(options ? options->activation() : 0);
        // numpy broadcasting, which XNNPACK follows; the output must be exactly the broadcast shape.
        const std::size_t rank = std::max(a.shape.size(), b.shape.size());
        need(out.shape.size() == rank, "output rank differs from its inputs'");
        for (std::size_t d = 0; d < rank; ++d) {
            // Shapes are aligned at their last dimension and the shorter one is filled up with
            // ones in front. For [1, 16, 16, 24] and [24], db is 1 for d = 0 ... 2 and 24 for d =
            // 3. The condition also keeps the unsigned index from going below zero.
            const std::size_t da = d + a.shape.size() >= rank ? a.shape[d + a.shape.size() - rank] : 1;
            const std::size_t db = d + b.shape.size() >= rank ? b.shape[d + b.shape.size() - rank] : 1;
            need((da == db || da == 1 || db == 1) && out.shape[d] == std::max(da, db),
                 "shapes do not broadcast");
        }
        xnn_operator_t made = nullptr;
        if (code == Code::Add) {
            // Creation is checked on its own first, because setup must not be given an operator
            // that was not made.
            checkStatus(xnn_create_add_nd_f32(range.min, range.max, 0, &made), index, "add");
            add(xnn_setup_add_nd_f32(made, a.shape.size(), a.shape.data(), b.shape.size(), b.shape.data(),
                                     read(a), read(b), output, nullptr),
                made, "add");
        } else {
            checkStatus(xnn_create_multiply_nd_f32(range.min, range.max, 0, &made), index, "multiply");
            add(xnn_setup_multiply_nd_f32(made, a.shape.size(), a.shape.data(), b.shape.size(),
                                          b.shape.data(), read(a), read(b), output, nullptr),
                made, "multiply");
        }
        return;
    }
    case Code::Convolution:
    case Code::DepthwiseConvolution: {
        auto& in = input(0);
        auto& filter = input(1);
        const bool depthwise = code == Code::DepthwiseConvolution;
        need(in.shape.size() == 4 && filter.shape.size() == 4 && out.shape.size() == 4 && filter.constant,
             "convolution needs 4D tensors and constant weights");
        const float* bias = nullptr;
        const std::size_t outChannels = out.shape[3];
        // The bias is optional: it may be missing from the list or be given as a negative index.
        // XNNPACK takes a null pointer as no bias.
        if (inputs.size() > 2 && inputs.Get(2) >= 0) {
            auto& b = input(2);
            need(b.constant && b.count == outChannels, "bias of the wrong size");
            bias = b.floats.data();
        }
        int padding, strideW, strideH, activation, multiplier = 1;
        // The file keeps padding and activation in signed bytes.
        // NOLINTBEGIN(bugprone-signed-char-misuse)
        if (depthwise) {
            const auto* options = op.options_as_DepthwiseOptions();
            need(options, "no depthwise options");
            padding = static_cast<int>(options->padding()), strideW = options->stride_w(),
            strideH = options->stride_h();
            activation = static_cast<int>(options->activation()), multiplier = options->depth_multiplier();
        } else {
            const auto* options = op.options_as_ConvolutionOptions();
            need(options, "no convolution options");
            padding = static_cast<int>(options->padding()), strideW = options->stride_w(),
            strideH = options->stride_h();
            activation = static_cast<int>(options->activation());
        }
        // NOLINTEND(bugprone-signed-char-misuse)
        const std::size_t kernelH = filter.shape[1], kernelW = filter.shape[2];
        const auto rows = axisOf(in.shape[1], kernelH, strideH, padding);
        const auto columns = axisOf(in.shape[2], kernelW, strideW, padding);
        // The file states the output shape, and the output's place was sized from it. XNNPACK
        // works out its own size from kernel, stride and padding, so a mismatch would let it write
        // outside that place.
        need(rows && columns && out.shape[0] == in.shape[0] && out.shape[1] == rows->output &&
                 out.shape[2] == columns->output,
             "output shape does not follow from the convolution");
        const auto range = clamp(activation);
        const std::size_t inChannels = in.shape[3];
        xnn_operator_t made = nullptr;
        xnn_status status;
        if (depthwise) {
            // TFLite keeps depthwise filters as [1, H, W, channels x multiplier], the layout that
            // XNNPACK's depthwise flag reads.
            need(multiplier > 0 && filter.shape[0] == 1 && filter.shape[3] == outChannels &&
                     outChannels == inChannels * static_cast<std::size_t>(multiplier),
                 "depthwise filter does not match its channels");
            // Padding is passed as top, right, bottom, left, which is why rows and columns
            // alternate. There is one group for each input channel, and each group makes
            // multiplier outputs: 24 channels with multiplier 2 make 24 groups and 48 output
            // channels.
            status = xnn_create_convolution2d_nhwc_f32(
                static_cast<std::uint32_t>(rows->before), static_cast<std::uint32_t>(columns->after),
                static_cast<std::uint32_t>(rows->after), static_cast<std::uint32_t>(columns->before),
                static_cast<std::uint32_t>(kernelH), static_cast<std::uint32_t>(kernelW),
                static_cast<std::uint32_t>(strideH), static_cast<std::uint32_t>(strideW), 1, 1,
                static_cast<std::uint32_t>(inChannels), 1, static_cast<std::size_t>(multiplier), inChannels,
                outChannels, filter.floats.data(), bias, range.min, range.max, XNN_FLAG_DEPTHWISE_CONVOLUTION,
                &made);
        } else {
            // TFLite's [out, H, W, in] filters are XNNPACK's layout for one group.
            need(filter.shape[0] == outChannels && filter.shape[3] == inChannels,
                 "filter does not match its channels");
            status = xnn_create_convolution2d_nhwc_f32(
                static_cast<std::uint32_t>(rows->before), static_cast<std::uint32_t>(columns->after),
                static_cast<std::uint32_t>(rows->after), static_cast<std::uint32_t>(columns->before),
                static_cast<std::uint32_t>(kernelH), static_cast<std::uint32_t>(kernelW),
                static_cast<std::uint32_t>(strideH), static_cast<std::uint32_t>(strideW), 1, 1, 1, inChannels,
                outChannels, inChannels, outChannels, filter.floats.data(), bias, range.min, range.max, 0,
                &made);
        }
        checkStatus(status, index, "convolution");
        // Setup fixes the batch, height and width along with the two addresses, so running needs
        // no further arguments.
        add(xnn_setup_convolution2d_nhwc_f32(made, in.shape[0], in.shape[1], in.shape[2], read(in), output,
                                             nullptr),
            made, "convolution");
        return;
    }
    case Code::MaxPool: {
        auto& in = input(0);
        const auto* options = op.options_as_PoolingOptions();
        need(options && in.shape.size() == 4 && out.shape.size() == 4,
             "pooling needs 4D tensors and options");
        // Tested while still signed: a negative size cast to size_t would become a huge kernel.
        need(options->filter_h() > 0 && options->filter_w() > 0, "empty pooling window");
        const auto kernelH = static_cast<std::size_t>(options->filter_h());
        const auto kernelW = static_cast<std::size_t>(options->filter_w());
        const auto rows = axisOf(in.shape[1], kernelH, options->stride_h(), options->padding());
        const auto columns = axisOf(in.shape[2], kernelW, options->stride_w(), options->padding());
        need(rows && columns && out.shape[0] == in.shape[0] && out.shape[1] == rows->output &&
                 out.shape[2] == columns->output && out.shape[3] == in.shape[3],
             "output shape does not follow from the pooling");
        const auto range = clamp(options->activation());
        xnn_operator_t made = nullptr;
        checkStatus(xnn_create_max_pooling2d_nhwc_f32(
                        static_cast<std::uint32_t>(rows->before), static_cast<std::uint32_t>(columns->after),
                        static_cast<std::uint32_t>(rows->after), static_cast<std::uint32_t>(columns->before),
                        static_cast<std::uint32_t>(kernelH), static_cast<std::uint32_t>(kernelW),
                        static_cast<std::uint32_t>(options->stride_h()),
                        static_cast<std::uint32_t>(options->stride_w()), 1, 1, in.shape[3], in.shape[3],
                        in.shape[3], range.min, range.max, 0, &made),
                    index, "max pool");
        add(xnn_setup_max_pooling2d_nhwc_f32(made, in.shape[0], in.shape[1], in.shape[2], read(in), output,
                                             nullptr),
            made, "max pool");
        return;
    }
    case Code::Relu:
    case Code::Prelu: {
        auto& in = input(0);
        // The last dimension is taken as the channels, so the shape must have at least one.
        need(in.shape == out.shape && !in.shape.empty(), "output shape differs from the input's");
        const std::size_t channels = in.shape.back();
        xnn_operator_t made = nullptr;
        if (code == Code::Relu) {
            // Relu is a clamp with no upper bound.
            checkStatus(xnn_create_clamp_nc_f32(channels, channels, channels, 0,
                                                std::numeric_limits<float>::infinity(), 0, &made),
                        index, "relu");
            // All dimensions before the channels are treated as one batch: [1, 16, 16, 24] has
            // 6144 elements and so 256 rows of 24.
            add(xnn_setup_clamp_nc_f32(made, in.count / channels, read(in), output, nullptr), made, "relu");
        } else {
            auto& slope = input(1);
            // There must be one slope a channel, shared by all positions.
            need(slope.constant && slope.count == channels, "slopes do not match the channels");
            checkStatus(xnn_create_prelu_nc_f32(channels, channels, channels, slope.floats.data(), 0, &made),
                        index, "prelu");
            add(xnn_setup_prelu_nc_f32(made, in.count / channels, read(in), output, nullptr), made, "prelu");
        }
        return;
    }
    case Code::Pad: {
        auto& in = input(0);
        need(inputs.size() == 2, "pad needs its paddings");
        // Fetched with tensor() because the paddings are integers, which floats() would refuse.
        auto& paddings = tensor(inputs.Get(1), index);
        const std::size_t rank = in.shape.size();
        need(paddings.constant && paddings.type == ElementType::Int32 && paddings.count == 2 * rank &&
                 out.shape.size() == rank && rank > 0,
             "paddings do not match the input");
        std::vector<std::size_t> before(rank), after(rank);
        for (std::size_t d = 0; d < rank; ++d) {
            // The list holds a before and after pair for each dimension. For a 4D input, 0 0 0 0 0
            // 0 0 8 leaves the first three alone and adds 8 behind the channels, turning 24 into
            // 32. The upper bound keeps the sums below far from overflow.
            need(paddings.ints[2 * d] >= 0 && paddings.ints[2 * d + 1] >= 0 &&
                     paddings.ints[2 * d] <= static_cast<std::int32_t>(kMaxElements) &&
                     paddings.ints[2 * d + 1] <= static_cast<std::int32_t>(kMaxElements),
                 "bad padding");
            before[d] = static_cast<std::size_t>(paddings.ints[2 * d]);
            after[d] = static_cast<std::size_t>(paddings.ints[2 * d + 1]);
            need(out.shape[d] == in.shape[d] + before[d] + after[d],
                 "output shape does not follow from the padding");
        }
        const float zero = 0;
        xnn_operator_t made = nullptr;
        checkStatus(xnn_create_constant_pad_nd_x32(&zero, 0, &made), index, "pad");
        add(xnn_setup_constant_pad_nd_x32(made, rank, in.shape.data(), before.data(), after.data(), read(in),
                                          output, nullptr),
            made, "pad");
        return;
    }
    case Code::Concatenate: {
        const auto* options = op.options_as_ConcatenationOptions();
        need(options && options->activation() == 0, "concatenation needs its axis and no activation");
        const auto rank = static_cast<int>(out.shape.size());
        // A negative axis counts from the end: -1 in a 4D tensor is axis 3.
        const int axis = options->axis() < 0 ? options->axis() + rank : options->axis();
        need(axis >= 0 && axis < rank, "concatenation axis out of range");
        const auto a = static_cast<std::size_t>(axis);
        std::size_t outer = 1;
        for (std::size_t d = 0; d < a; ++d) {
            outer *= out.shape[d];
        }
        std::vector<ConcatenateStep::Part> parts;
        std::size_t sum = 0;
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            auto& in = input(k);
            need(in.shape.size() == out.shape.size(), "concatenated ranks differ");
            for (std::size_t d = 0; d < out.shape.size(); ++d) {
                need(d == a || in.shape[d] == out.shape[d], "concatenated shapes differ");
            }
            sum += in.shape[a];
            // outer is the number of runs and the same for all parts, as their dimensions before
            // the axis agree. Joining [1, 8, 8, 16] and [1, 8, 8, 24] on axis 3 gives outer 64 and
            // runs of 16 and 24 floats, so the output alternates between the two 64 times.
            parts.push_back({read(in), in.count / outer});
        }
        need(sum == out.shape[a], "output shape does not follow from the concatenation");
        steps.push_back(std::make_unique<ConcatenateStep>(std::move(parts), outer, output));
        return;
    }
    case Code::Slice: {
        // Begin, end and strides; only unit strides, which is all the networks use.
        auto& in = input(0);
        need(inputs.size() == 4, "slice needs its begin, end and strides");
        auto& begin = tensor(inputs.Get(1), index);
        auto& end = tensor(inputs.Get(2), index);
        auto& strides = tensor(inputs.Get(3), index);
        const std::size_t rank = in.shape.size();
        need(rank >= 1 && rank <= 4 && out.shape.size() == rank, "slice of more than four dimensions");
        for (const auto* bound : {&begin, &end, &strides}) {
            need(bound->constant && bound->type == ElementType::Int32 && bound->count == rank,
                 "slice bounds are not constant");
        }
        // Lower ranks are brought to four dimensions with ones in front. Taking [1, 468, 2] out of
        // [1, 468, 3] becomes shape [1, 1, 468, 3] and count [1, 1, 468, 2], which is 468 copies
        // of 2 floats.
        std::array<std::size_t, 4> shape{1, 1, 1, 1}, from{0, 0, 0, 0}, count{1, 1, 1, 1};
        for (std::size_t d = 0; d < rank; ++d) {
            const std::size_t e = 4 - rank + d;
            shape[e] = in.shape[d];
            const auto size = static_cast<std::int64_t>(in.shape[d]);
            const std::int64_t first = begin.ints[d], last = end.ints[d];
            // Bounds must be given outright: negative values, which would count from the end, are
            // refused. Equal bounds pass here but fail the next check, as no tensor has a
            // dimension of 0.
            need(strides.ints[d] == 1 && first >= 0 && first <= last && last <= size,
                 "slice outside its input");
            from[e] = static_cast<std::size_t>(first);
            count[e] = static_cast<std::size_t>(last - first);
            need(count[e] == out.shape[d], "output shape does not follow from the slice");
        }
        steps.push_back(std::make_unique<SliceStep>(read(in), shape, from, count, output));
        return;
    }
    case Code::Custom:
        buildCustom(op, custom, index);
        return;
    default:
        fail(where + " is not an operator the tracker runs");
    }
}

void Network::Graph::buildCustom(const fb::Operator& op, const std::string& custom, int index) {
    const auto& inputs = *op.inputs();
    const std::string where = "operator " + std::to_string(index) + " (" + custom + ")";
    auto need = [&](bool condition, const char* what) { check(condition, where + ": " + what); };
    auto& out = floats(op.outputs()->Get(0), index);
    float* output = write(out, index);

    // Starts as an empty map, so that an operator without settings still goes through the lookups
    // below, where a missing key reads as null.
    flexbuffers::Map settings = flexbuffers::Map::EmptyMap();
    if (const auto* bytes = op.custom_options(); bytes && bytes->size() > 0) {
        // The bytes are checked as a whole before any lookup, because the accessors follow offsets
        // stored in them.
        need(flexbuffers::VerifyBuffer(bytes->data(), bytes->size()), "unreadable settings");
        const auto root = flexbuffers::GetRoot(bytes->data(), bytes->size());
        need(root.IsMap(), "settings are not a map");
        settings = root.AsMap();
    }
    // For settings that must be present: a missing key is null, not an integer, and ends the load.
    auto integer = [&](const char* key) -> long {
        const auto value = settings[key];
        need(value.IsIntOrUint(), "a setting is missing");
        return static_cast<long>(value.AsInt64());
    };
    // The fallback stands in only for a missing key; a value of the wrong type is still an error.
    auto number = [&](const char* key, float fallback) -> float {
        const auto value = settings[key];
        if (value.IsNull()) {
            return fallback;
        }
        need(value.IsNumeric(), "a setting is not a number");
        return static_cast<float>(value.AsDouble());
    };

    if (custom == "Landmarks2TransformMatrix") {
        auto& landmarks = floats(inputs.Get(0), index);
        need(landmarks.shape.size() == 3 && landmarks.shape[2] >= 2 && out.count == 16,
             "landmarks or matrix shape");
        const std::size_t count = landmarks.shape[1];
        LandmarksToMatrixStep::Settings s;
        // Checked here once, since the step reads landmarks by these indices in each run without
        // testing them. The sign is tested first, before the cast could turn a negative value into
        // a large one.
        auto landmark = [&](long value) {
            need(value >= 0 && static_cast<std::size_t>(value) < count, "landmark index out of range");
            return static_cast<std::size_t>(value);
        };
        s.left = landmark(integer("left_rotation_idx"));
        s.right = landmark(integer("right_rotation_idx"));
        const auto subset = settings["subset_idxs"];
        need(subset.IsAnyVector(), "no landmark subset");
        // FlexBuffers stores a list of equal types without a type for each element and has a
        // separate accessor for it; AsVector would give an empty list for such a vector.
        if (subset.IsTypedVector()) {
            const auto list = subset.AsTypedVector();
            for (std::size_t k = 0; k < list.size(); ++k) {
                s.subset.push_back(landmark(static_cast<long>(list[k].AsInt64())));
            }
        } else {
            const auto list = subset.AsVector();
            for (std::size_t k = 0; k < list.size(); ++k) {
                s.subset.push_back(landmark(static_cast<long>(list[k].AsInt64())));
            }
        }
        need(!s.subset.empty(), "empty landmark subset");
        s.scaleX = number("scale_x", 1);
        s.scaleY = number("scale_y", 1);
        s.width = static_cast<float>(integer("output_width"));
        s.height = static_cast<float>(integer("output_height"));
        s.targetRotation = number("target_rotation_radians", 0);
        // The step divides by both values.
        need(s.width > 0 && s.height > 0, "empty output rectangle");
        // Has to come before std::move(s) below, which empties the subset.
        subsets.push_back(s.subset);
        steps.push_back(std::make_unique<LandmarksToMatrixStep>(read(landmarks), landmarks.shape[2],
                                                                std::move(s), output));
        return;
    }
    if (custom == "TransformTensorBilinear") {
        need(inputs.size() == 2, "needs a feature map and a matrix");
        auto& in = floats(inputs.Get(0), index);
        auto& matrix = floats(inputs.Get(1), index);
        need(in.shape.size() == 4 && in.shape[0] == 1 && matrix.count == 16 && out.shape.size() == 4 &&
                 out.shape[0] == 1 && out.shape[3] == in.shape[3],
             "feature map or matrix shape");
        const long height = integer("output_height"), width = integer("output_width");
        // The size is given twice, in the settings and in the output's shape. The step writes by
        // the shape, so a file in which they disagree is refused.
        need(height == static_cast<long>(out.shape[1]) && width == static_cast<long>(out.shape[2]),
             "output size differs from the output tensor");
        steps.push_back(
            std::make_unique<TransformTensorStep>(read(in), std::array{in.shape[1], in.shape[2], in.shape[3]},
                                                  read(matrix), out.shape[1], out.shape[2], output));
        return;
    }
    if (custom == "TransformLandmarks") {
        need(inputs.size() == 2, "needs points and a matrix");
        auto& points = floats(inputs.Get(0), index);
        auto& matrix = floats(inputs.Get(1), index);
        // Equal shapes let the step use one stride for reading and writing.
        need(points.shape.size() == 3 && points.shape[2] >= 2 && matrix.count == 16 &&
                 points.shape == out.shape,
             "points or matrix shape");
        steps.push_back(std::make_unique<TransformLandmarksStep>(read(points), points.shape[1],
                                                                 points.shape[2], read(matrix), output));
        return;
    }
    fail(where + " is not an operator the tracker runs");
}

Network::Network(std::span<const std::byte> file, std::string_view name) : graph_(std::make_unique<Graph>()) {
    graph_->name = name;
    // Running out of memory is reported as a ModelError with the network's name, like other load
    // failures; exceptions of other types pass through unchanged.
    try {
        graph_->build(file);
    } catch (const std::bad_alloc&) {
        graph_->fail("needs more memory than there is");
    }
}

void Network::Graph::build(std::span<const std::byte> source) {
    auto& g = *this;
    // Must come before any operator is created. XNNPACK allows repeated calls, so each network can
    // make its own.
    if (const auto status = xnn_initialize(nullptr); status != xnn_status_success) {
        g.fail("XNNPACK cannot start on this processor, status " + std::to_string(static_cast<int>(status)));
    }
    g.file.assign(source.begin(), source.end());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(g.file.data());
    flatbuffers::Verifier verifier(bytes, g.file.size());
    // The accessors used from here on follow offsets in the file without checks, so nothing may be
    // read from it before the verifier has passed.
    g.check(!g.file.empty() && fb::VerifyModelBuffer(verifier), "not a readable network file");
    const auto* model = fb::GetModel(bytes);
    g.check(model->subgraphs() && model->subgraphs()->size() == 1, "not one graph");
    const auto* graph = model->subgraphs()->Get(0);
    g.readTensors(*model, *graph);
    g.check(
        graph->inputs() && graph->inputs()->size() == 1 && graph->outputs() && graph->outputs()->size() > 0,
        "not one input and some outputs");
    g.input = graph->inputs()->Get(0);
    auto& in = g.tensor(g.input, -1);
    // The input must be an activation, as the caller writes into its place before each run.
    g.check(in.type == ElementType::Float && !in.constant && in.shape.size() == 4,
            "input is no float picture");
    for (const int output : *graph->outputs()) {
        auto& out = g.tensor(output, -1);
        g.check(out.type == ElementType::Float, "an output is not float");
        g.outputs.push_back(output);
    }
    const auto kept = g.foldConstants(*model, *graph);
    // Has to wait until after the folding, which can turn an output into a constant.
    // Network::output reads from the arena, where constants have no place.
    for (const int output : g.outputs) {
        g.check(!g.tensors[output].constant, "an output is a constant");
    }
    // Lifetimes are worked out from the kept operators, with roots already final; both follow from
    // foldConstants, so the order of these stages cannot be changed.
    g.planMemory(*model, kept);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        g.buildStep(*model, *kept[k], static_cast<int>(k));
    }
    // The steps keep no pointer into the file.
    g.file.clear();
    // clear() keeps the memory reserved, and this asks for it to be given back. model, graph and
    // the operators in kept point into these bytes, so they must not be used after this.
    g.file.shrink_to_fit();
}

// Defined here because deleting the graph needs its full definition, which only this source has.
Network::~Network() = default;

// The address stays the same for the life of the network, but the contents do not: a run may reuse
// this memory once the input has been read, so fill all of it before each run.
std::span<float> Network::input() {
    auto& t = graph_->tensors[graph_->input];
    return {graph_->tensors[t.root].data, t.count};
}

std::span<const std::size_t> Network::inputShape() const {
    return graph_->tensors[graph_->input].shape;
}

std::size_t Network::outputCount() const {
    return graph_->outputs.size();
}

// A view of the network's own memory, valid until the next run writes over it; copy what must last
// longer. An index that is too large throws std::out_of_range.
std::span<const float> Network::output(std::size_t index) const {
    const auto& t = graph_->tensors[graph_->outputs.at(index)];
    return {graph_->tensors[t.root].data, t.count};
}

std::span<const std::vector<std::size_t>> Network::landmarkSubsets() const {
    return graph_->subsets;
}

// The order is part of the memory plan: a step may overwrite the place of a tensor whose last
// reader came before it, so steps cannot be skipped, swapped or run side by side. As the arena is
// shared, one network can do only one run at a time.
void Network::run() {
    for (auto& step : graph_->steps) {
        step->run();
    }
}

} // namespace pelmora::quorvel
