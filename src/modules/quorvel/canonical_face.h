// The model's canonical face: a neutral face of average size, its mesh of the 468 tracked points, and
// the weights of the points that expressions hardly move, on which head poses are fitted.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <vector>

namespace pelmora::quorvel {

inline constexpr int kMeshLandmarkCount = 468;

struct CanonicalFace {
    struct Vertex {
        std::array<float, 3> position; // centimetres; right-handed, y up, the nose towards +z
        std::array<float, 2> uv;       // v grows downwards
    };
    struct WeightedLandmark {
        int landmark = 0;
        float weight = 0;
    };

    std::vector<Vertex> vertices;                // kMeshLandmarkCount of them
    std::vector<std::array<int, 3>> triangles;   // indices into vertices
    std::vector<WeightedLandmark> poseLandmarks; // the points that the head pose is fitted on

    // Reads the protobuf message; throws CanonicalFaceError when it is truncated or not this shape.
    static CanonicalFace parse(std::span<const std::byte> bytes);
};

class CanonicalFaceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace pelmora::quorvel
