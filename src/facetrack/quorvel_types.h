// The values that the tracker driver, the camera back ends and the controller pass around: tracker
// statuses and formats, and the camera descriptions that the back ends list.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::facetrack {

enum class Status : int {
    Success = 0,
    SdkVersionMismatch = 1,
    FileNotFound = 2,
    DataCorrupted = 3,
    InvalidParameter = 4,
    InvalidSession = 5,
    InvalidModelData = 7,
    InvalidSaveData = 8,
    RefineFailed = 9,
    InvalidFrameData = 10,
    TrackerNotStarted = 11,
    UnsupportedAcceleratorType = 110,
    InsufficientNvidiaDriverVersion = 111,
    InsufficientWindowsVersion = 112,
    InvalidConfig = 113,
    UnsupportedPlatform = 998,
    NotImplemented = 999,
    UnknownError = 1000,
};

// "INVALID_SESSION" and the like; a value without a name as its decimal number.
std::string statusName(int status);

// A tracker call that did not succeed.
class TrackerError : public std::runtime_error {
public:
    TrackerError(const std::string& message, int status) : std::runtime_error(message), status(status) {}
    int status;
};

// The format of a camera stream.
enum class VideoFormat : int {
    Unknown = 0,
    Bgra = 1,
    Yuv420Bt601Limited = 11,
    Yuv420Bt601Full = 12,
    Yuv420Bt709 = 13,
    Yuv422Bt601Limited = 21,
    Yuv422Bt601Full = 22,
    Yuv422Bt709 = 23,
};

// The pixel format of a frame fed to the tracker.
enum class ImageFormat : int {
    RgbBitmap = 1,
    Y8 = 2,
    Yuv420 = 35,
    Yuv422 = 36,
    BgrBitmap = 6,
    RgbaBitmap = 7,
    BgraBitmap = 8,
};

enum class Axis : int { PlusX = 0, MinusX = 1, PlusY = 2, MinusY = 3, PlusZ = 4, MinusZ = 5 };

enum class AcceleratorType : int { Cpu = 1, OnnxRuntime = 2, TensorFlow1 = 3 };
std::string_view acceleratorTypeName(AcceleratorType type);

struct VideoFrameRateRange {
    float minFps = 0;
    float maxFps = 0;
};

struct VideoStream {
    int width = 0;
    int height = 0;
    VideoFormat format = VideoFormat::Unknown;
    std::vector<VideoFrameRateRange> frameRateRanges;
};

struct VideoDevice {
    std::string name;
    bool isFrontFacing = false;
    std::vector<VideoStream> streams;
};

struct AcceleratorDevice {
    std::string name;
};

// The tracker model's blend shapes by position. The app reads the names from the model; only the
// eye flags of the controller use these positions.
enum BlendShapeParam : int {
    EyeBlink_L = 0,
    EyeBlink_R = 1,
    JawOpen = 7,
    EyeWide_L = 32,
    EyeWide_R = 33,
    EyeSquint_L = 34,
    EyeSquint_R = 35,
    BlendShapeParamCount = 49,
};

} // namespace pelmora::facetrack
