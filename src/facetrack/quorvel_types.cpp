/*
 * Maps tracker status numbers and accelerator types to fixed upper-case names, with a fallback for
 * values that have none.
 */
#include "facetrack/quorvel_types.h"

namespace pelmora::facetrack {

// Takes a plain int, so a number that the enum does not list can be passed too. Status has int as
// its fixed underlying type, which makes the cast of such a number well defined; it then matches
// no case.
std::string statusName(int status) {
    switch (static_cast<Status>(status)) {
    case Status::Success:
        return "SUCCESS";
    case Status::SdkVersionMismatch:
        return "SDK_VERSION_MISMATCH";
    case Status::FileNotFound:
        return "FILE_NOT_FOUND";
    case Status::DataCorrupted:
        return "DATA_CORRUPTED";
    case Status::InvalidParameter:
        return "INVALID_PARAMETER";
    case Status::InvalidSession:
        return "INVALID_SESSION";
    case Status::InvalidModelData:
        return "INVALID_MODEL_DATA";
    case Status::InvalidSaveData:
        return "INVALID_SAVE_DATA";
    case Status::RefineFailed:
        return "REFINE_FAILED";
    case Status::InvalidFrameData:
        return "INVALID_FRAME_DATA";
    case Status::TrackerNotStarted:
        return "TRACKER_NOT_STARTED";
    case Status::UnsupportedAcceleratorType:
        return "UNSUPPORTED_ACCELERATOR_TYPE";
    case Status::InsufficientNvidiaDriverVersion:
        return "INSUFFICIENT_NVIDIA_DRIVER_VERSION";
    case Status::InsufficientWindowsVersion:
        return "INSUFFICIENT_WINDOWS_VERSION";
    case Status::InvalidConfig:
        return "INVALID_CONFIG";
    case Status::UnsupportedPlatform:
        return "UNSUPPORTED_PLATFORM";
    case Status::NotImplemented:
        return "NOT_IMPLEMENTED";
    case Status::UnknownError:
        return "UNKNOWN_ERROR";
    }
    // Reached for gaps in the numbering as well: 6 gives "6".
    return std::to_string(status);
}

// The views point to string literals, so they stay valid for the whole run and the caller owns
// nothing.
std::string_view acceleratorTypeName(AcceleratorType type) {
    switch (type) {
    case AcceleratorType::Cpu:
        return "CPU";
    case AcceleratorType::OnnxRuntime:
        return "ONNX_RUNTIME";
    case AcceleratorType::TensorFlow1:
        return "TENSOR_FLOW_1";
    }
    return "UNKNOWN";
}

} // namespace pelmora::facetrack
