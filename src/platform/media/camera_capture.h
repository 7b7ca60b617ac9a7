// Camera capture: reads a V4L2 webcam or a video file on a thread of its own, converts each frame
// into the layout its owner asked for and keeps only the newest one. Whoever holds a CameraCapture
// starts, stops and takes frames from a single thread; the capture thread never waits on it for
// longer than a buffer swap. A file plays at its own pace and loops, so it can stand in for a
// front camera.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::media {

class CaptureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Planar layouts hold the Y plane, then V, then U, each one byte a sample and without row padding.
// Chroma planes are half as wide as the frame, and half as high too for 4:2:0.
enum class PixelLayout { Bgra, PlanarYvu420, PlanarYvu422 };
enum class ColourRange { Limited, Full };
enum class ColourMatrix { Bt601, Bt709 };

struct PlaneSizes {
    std::size_t y = 0;      // for Bgra, the whole frame
    std::size_t chroma = 0; // each of V and U
    int chromaWidth = 0;
    int chromaHeight = 0;
    std::size_t total() const { return y + 2 * chroma; }
};
PlaneSizes planeSizes(PixelLayout layout, int width, int height);

struct FrameRateRange {
    float minimum = 0;
    float maximum = 0;
};

// One way a source can deliver frames. `layout`, `range` and `matrix` describe the planar layout
// closest to the source's own, so that converting into it costs least.
struct CaptureMode {
    int width = 0;
    int height = 0;
    std::string inputFormat; // the name the V4L2 input takes ("mjpeg", "yuyv422"); empty for files
    PixelLayout layout = PixelLayout::PlanarYvu420;
    ColourRange range = ColourRange::Limited;
    ColourMatrix matrix = ColourMatrix::Bt601;
    std::vector<FrameRateRange> frameRates;
};

struct CaptureDevice {
    std::filesystem::path path;
    std::string name;
    std::vector<CaptureMode> modes;
};

// The nodes named video<N> in `folder` that can stream video, in the order of N. Nodes that cannot
// be opened or cannot capture (metadata and output nodes, for instance) are left out.
std::vector<CaptureDevice> listCaptureDevices(const std::filesystem::path& folder = "/dev");

// The mode a video file plays in: its size rounded down to even numbers, and its frame rate.
// Throws CaptureError when the file cannot be read or holds no video.
CaptureMode probeVideoFile(const std::filesystem::path& file);

enum class SourceKind { Device, File };

struct CaptureSettings {
    SourceKind kind = SourceKind::File;
    std::filesystem::path source;
    // For a device, the mode to ask for; width, height and frame rate 0 leave the choice to the
    // driver. For a file, a size of 0 keeps the file's own size (rounded down to even).
    int width = 0;
    int height = 0;
    float frameRate = 0;
    std::string inputFormat;
    PixelLayout layout = PixelLayout::PlanarYvu420;
    ColourRange range = ColourRange::Limited; // of planar output; Bgra is always full range
    bool loop = true;                         // files only
    // Told, from the capture thread, why capture ended early (a busy or unplugged camera, a
    // broken file). By default it is one warning in the log.
    std::function<void(std::string_view)> onFailure;
};

struct CapturedFrame {
    int width = 0;
    int height = 0;
    PixelLayout layout = PixelLayout::Bgra;
    // On the steady clock. For a file, the moment its presentation time came round.
    std::uint64_t timestampMicroseconds = 0;
    std::vector<std::uint8_t> storage; // a little longer than pixels(), for the converter's sake
    std::size_t size = 0;

    std::span<const std::uint8_t> pixels() const { return {storage.data(), size}; }
    std::span<const std::uint8_t> y() const;
    std::span<const std::uint8_t> v() const;
    std::span<const std::uint8_t> u() const;
};

class CameraCapture {
public:
    // Checks that the source exists (and, for a file, that it holds video), but opens no device:
    // that happens on the capture thread after start(). Throws CaptureError.
    explicit CameraCapture(CaptureSettings settings);
    ~CameraCapture();
    CameraCapture(const CameraCapture&) = delete;
    CameraCapture& operator=(const CameraCapture&) = delete;

    // Starting a running capture or stopping a stopped one does nothing. stop() interrupts a
    // blocked open or read, so it returns within a few milliseconds. A start after a stop opens the
    // source again; a file begins again from its start.
    void start();
    void stop();
    bool running() const;

    // The newest frame that has not been taken yet, or null. The frame stays valid and unchanged
    // until the next call of takeNewest() or waitForNewest(), or the capture's end.
    const CapturedFrame* takeNewest();
    const CapturedFrame* waitForNewest(std::chrono::milliseconds timeout);

    // The size the frames come in, once known: the settings' size, or a file's own size.
    int width() const;
    int height() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pelmora::media
