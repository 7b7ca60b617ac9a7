// Finds and follows faces in camera frames and gives each one its 478 landmarks.
//
// This is the network half of the tracker module: it turns a frame of any of the supported pixel
// formats upright (and mirrored when asked), runs the face detector when it needs new faces and the
// landmark network on every followed face, and keeps each face's id while it stays in view. The
// solver half reads the landmarks and makes blend shapes and poses of them.
//
// One FaceFinder belongs to one session and is used from one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

namespace pelmora::quorvel {

// The pixel formats of fed frames, valued as the C interface gives them.
enum class PixelFormat : int {
    Rgb = 1,
    Gray = 2,
    Bgr = 6,
    Rgba = 7,
    Bgra = 8,
    // Planar Y, then V, then U, without row padding; the chroma planes at half width, and at half
    // height too for 4:2:0.
    Yuv420 = 35,
    Yuv422 = 36,
};

bool isKnownPixelFormat(int value);

// Bytes that one frame of this size and format takes.
std::size_t frameByteCount(int width, int height, PixelFormat format);

// The model file is the three parts of the published model package, each kept as it came.
struct ModelPackage {
    std::span<const std::byte> landmarkNetwork; // TFLite
    std::span<const std::byte> canonicalFace;   // protobuf
    std::span<const std::byte> faceDetector;    // TFLite

    // Throws ModelError when the bytes are not a model file. The spans point into `bytes`.
    static ModelPackage parse(std::span<const std::byte> bytes);
};

class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FrameGeometry {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Rgb;
};

struct RegionOfInterest {
    int left = 0;
    int top = 0;
    int width = 0; // 0 or less: the whole frame
    int height = 0;
};

// What may change from one frame to the next.
struct FrameSettings {
    int orientation = 0;     // clockwise turn in degrees that makes the frame upright: 0, 90, 180, 270
    bool mirrored = false;   // mirrored after the turn
    RegionOfInterest region; // in the fed frame's pixels
    bool keepFacesOutsideRegion = false;
    int minFaceSize = 0; // in the upright picture's pixels, the face box's width
    int maxFaces = 1;
    float detectionFps = 0; // how often to look for new faces; 0 or less: on every frame that needs it
};

inline constexpr int kLandmarkCount = 478; // 468 mesh points, then 5 for each iris, centre first

struct FoundFace {
    int id = 0;         // stable while the face stays followed; never reused in a session
    float presence = 0; // 0 … 1
    // x right and y down in the upright (and mirrored) picture's pixels, pixel (i, j) spanning
    // [i, i + 1) x [j, j + 1); z towards the camera is negative, in the same pixel scale as x.
    std::array<std::array<float, 3>, kLandmarkCount> landmarks{};
};

class FaceFinder {
public:
    // Throws ModelError when either network cannot be read or built.
    explicit FaceFinder(const ModelPackage& model);
    ~FaceFinder();
    FaceFinder(const FaceFinder&) = delete;
    FaceFinder& operator=(const FaceFinder&) = delete;

    // Looks at one frame. Returns false, and keeps the faces of the last frame, when the data is
    // shorter than the geometry needs.
    bool process(std::span<const std::byte> frame, std::uint64_t timestampMicroseconds,
                 const FrameGeometry& geometry, const FrameSettings& settings);

    // The faces of the last processed frame, oldest id first.
    std::span<const FoundFace> faces() const;

    // Forgets one face; it is found again, with a new id, by a later detection.
    void dropFace(int index);

    // The size of the upright picture that the landmarks describe.
    int uprightWidth() const;
    int uprightHeight() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pelmora::quorvel
