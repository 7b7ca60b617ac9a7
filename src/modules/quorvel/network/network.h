// One neural network of the tracker, read from a TFLite file and run on XNNPACK on the calling
// thread. Every buffer is made when the network is built, so running it allocates nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace pelmora::quorvel {

class Network {
public:
    // Throws ModelError when the file is no TFLite network, or uses what the tracker cannot run.
    Network(std::span<const std::byte> file, std::string_view name);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // The first input, as the network reads it (NHWC floats), and its shape.
    std::span<float> input();
    std::span<const std::size_t> inputShape() const;

    std::size_t outputCount() const;
    std::span<const float> output(std::size_t index) const;

    // The landmark subset of each landmarks-to-matrix operator, in file order.
    std::span<const std::vector<std::size_t>> landmarkSubsets() const;

    void run();

private:
    struct Graph;
    std::unique_ptr<Graph> graph_;
};

} // namespace pelmora::quorvel
