// A V4L2 node as the device listing sees it: something that answers the driver's queries. The
// listing reads real nodes through their file descriptors; tests hand it drivers of their own.
#pragma once

#include "platform/media/camera_capture.h"

#include <filesystem>
#include <optional>

namespace pelmora::media {

class VideoNode {
public:
    virtual ~VideoNode() = default;
    // Makes the ioctl request; false when the driver refuses it (the end of an enumeration too).
    virtual bool query(unsigned long request, void* argument) const = 0;
};

// The node's name and the modes it can capture in, or nothing when it cannot capture video in a
// format this folder knows.
std::optional<CaptureDevice> describeNode(const VideoNode& device, const std::filesystem::path& path);

} // namespace pelmora::media
