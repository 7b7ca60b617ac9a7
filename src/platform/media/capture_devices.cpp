// Lists V4L2 capture nodes by asking the driver directly: the V4L2 input of FFmpeg can only tell
// sizes and rates once a device is open and streaming.
#include "platform/media/camera_capture.h"
#include "platform/media/video_node.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <system_error>

namespace pelmora::media {

namespace {

// Owns an open node for the length of a query session. It cannot be copied, since two owners would
// close the same descriptor twice.
class Descriptor : public VideoNode {
public:
    explicit Descriptor(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~Descriptor() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    bool valid() const { return fd_ >= 0; }

    // A signal can interrupt ioctl() before it has done its work, so EINTR means asking again. Any
    // other failure returns false, which the enumeration loops below take as the end of a list.
    bool query(unsigned long request, void* argument) const override {
        int result;
        do {
            result = ::ioctl(fd_, request, argument);
        } while (result < 0 && errno == EINTR);
        return result == 0;
    }

private:
    int fd_;
};

struct KnownFormat {
    std::uint32_t fourcc;
    const char* inputFormat;
    PixelLayout layout;
    ColourRange range;
};

// The pixel formats worth capturing from a webcam, with the planar layout each converts into most
// cheaply. JPEG frames from webcams are 4:2:2 and full range.
constexpr std::array knownFormats{
    KnownFormat{V4L2_PIX_FMT_MJPEG, "mjpeg", PixelLayout::PlanarYvu422, ColourRange::Full},
    KnownFormat{V4L2_PIX_FMT_JPEG, "mjpeg", PixelLayout::PlanarYvu422, ColourRange::Full},
    KnownFormat{V4L2_PIX_FMT_YUYV, "yuyv422", PixelLayout::PlanarYvu422, ColourRange::Limited},
    KnownFormat{V4L2_PIX_FMT_UYVY, "uyvy422", PixelLayout::PlanarYvu422, ColourRange::Limited},
    KnownFormat{V4L2_PIX_FMT_YUV422P, "yuv422p", PixelLayout::PlanarYvu422, ColourRange::Limited},
    KnownFormat{V4L2_PIX_FMT_NV12, "nv12", PixelLayout::PlanarYvu420, ColourRange::Limited},
    KnownFormat{V4L2_PIX_FMT_YUV420, "yuv420p", PixelLayout::PlanarYvu420, ColourRange::Limited},
};

const KnownFormat* findFormat(std::uint32_t fourcc) {
    for (const KnownFormat& format : knownFormats)
        if (format.fourcc == fourcc)
            return &format;
    return nullptr;
}

// V4L2 gives the time between frames, so the rate is its inverse: 1/30 s becomes 30, and
// 1001/30000 s about 29.97. A zero numerator gives 0 instead of a division by zero.
float framesPerSecond(const v4l2_fract& interval) {
    return interval.numerator == 0
               ? 0.0f
               : static_cast<float>(interval.denominator) / static_cast<float>(interval.numerator);
}

// Rates belong to one pixel format at one size, as a camera may manage 30 frames a second in MJPEG
// but far fewer uncompressed. An empty result means that the driver named no usable rate.
std::vector<FrameRateRange> frameRatesOf(const VideoNode& device, std::uint32_t fourcc, int width,
                                         int height) {
    std::vector<FrameRateRange> rates;
    v4l2_frmivalenum interval{};
    interval.pixel_format = fourcc;
    interval.width = static_cast<std::uint32_t>(width);
    interval.height = static_cast<std::uint32_t>(height);
    for (interval.index = 0; device.query(VIDIOC_ENUM_FRAMEINTERVALS, &interval); ++interval.index) {
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            const float rate = framesPerSecond(interval.discrete);
            if (rate > 0)
                rates.push_back({rate, rate});
        } else {
            // A stepwise interval range: the longest interval is the lowest rate.
            rates.push_back({framesPerSecond(interval.stepwise.max), framesPerSecond(interval.stepwise.min)});
            // The driver describes a whole range in its first entry, so there is no second one to
            // ask for.
            break;
        }
    }
    return rates;
}

// A driver that offers a continuous range of sizes gets the usual webcam sizes inside it.
std::vector<std::pair<int, int>> sizesOf(const VideoNode& device, std::uint32_t fourcc) {
    std::vector<std::pair<int, int>> sizes;
    v4l2_frmsizeenum size{};
    size.pixel_format = fourcc;
    // The driver reads index to know which entry to fill in, and refuses the first index past its
    // last size.
    for (size.index = 0; device.query(VIDIOC_ENUM_FRAMESIZES, &size); ++size.index) {
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.emplace_back(size.discrete.width, size.discrete.height);
            continue;
        }
        const auto& range = size.stepwise;
        constexpr std::array<std::pair<int, int>, 5> usual{
            {{320, 240}, {640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}}};
        for (auto [width, height] : usual) {
            const auto w = static_cast<std::uint32_t>(width);
            const auto h = static_cast<std::uint32_t>(height);
            // The lower bounds are tested first so that the unsigned subtractions cannot wrap
            // round, and a step of 0 is caught before the remainder is taken. With a minimum of
            // 16x16 and steps of 16, 1280x720 passes (1264 and 704 are multiples of 16), while
            // 1920x1080 does not, because 1064 is not.
            if (w >= range.min_width && w <= range.max_width && h >= range.min_height &&
                h <= range.max_height &&
                (range.step_width == 0 || (w - range.min_width) % range.step_width == 0) &&
                (range.step_height == 0 || (h - range.min_height) % range.step_height == 0))
                sizes.emplace_back(width, height);
        }
        // A range that holds none of the usual sizes still gives one mode, at its largest size, so
        // the camera is not lost from the list.
        if (sizes.empty())
            sizes.emplace_back(range.max_width, range.max_height);
        break;
    }
    return sizes;
}

} // namespace

// Builds the description purely from query() answers, so any VideoNode will do, not just an open
// file. Formats, sizes and rates are nested enumerations, and each format and size with at least
// one rate becomes a mode. A node that ends up without modes is no camera to the callers.
std::optional<CaptureDevice> describeNode(const VideoNode& device, const std::filesystem::path& path) {
    v4l2_capability capability{};
    if (!device.query(VIDIOC_QUERYCAP, &capability))
        return std::nullopt;
    // With V4L2_CAP_DEVICE_CAPS set, capabilities speaks for the whole physical device and
    // device_caps for this node alone. A webcam's metadata node can show video capture in the
    // first but not in the second, and must be judged by the second.
    const std::uint32_t capabilities =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(capabilities & V4L2_CAP_VIDEO_CAPTURE) || !(capabilities & V4L2_CAP_STREAMING))
        return std::nullopt;

    CaptureDevice result{.path = path};
    const auto* card = reinterpret_cast<const char*>(capability.card);
    // The card name sits in a fixed array, so the length is bounded by the array in case no
    // terminator is found.
    result.name.assign(card, strnlen(card, sizeof capability.card));
    if (result.name.empty())
        result.name = path.filename().string();

    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (format.index = 0; device.query(VIDIOC_ENUM_FMT, &format); ++format.index) {
        const KnownFormat* known = findFormat(format.pixelformat);
        if (!known)
            continue;
        for (auto [width, height] : sizesOf(device, format.pixelformat)) {
            // Chroma planes are half the frame's width, so a frame one pixel wide would have none.
            if (width < 2 || height < 2)
                continue;
            CaptureMode mode{.width = width,
                             .height = height,
                             .inputFormat = known->inputFormat,
                             .layout = known->layout,
                             .range = known->range,
                             .frameRates = frameRatesOf(device, format.pixelformat, width, height)};
            // chooseMode() passes over modes without a rate, so they are not worth listing.
            if (!mode.frameRates.empty())
                result.modes.push_back(std::move(mode));
        }
    }
    if (result.modes.empty())
        return std::nullopt;
    return result;
}

namespace {

// Opens the node just long enough to question it; the descriptor closes on return, leaving the
// device free for a capture. Failure of any kind gives no device rather than an exception, so one
// busy or forbidden node does not spoil the listing.
std::optional<CaptureDevice> describe(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_character_file(path, error))
        return std::nullopt;
    const Descriptor device(path);
    if (!device.valid())
        return std::nullopt;
    return describeNode(device, path);
}

// The digits must run to the end of the name: "video10" gives 10, while "video", "video2x" and a
// number too large for an int give nothing.
std::optional<int> nodeNumber(const std::string& name) {
    constexpr std::string_view prefix = "video";
    if (!name.starts_with(prefix) || name.size() == prefix.size())
        return std::nullopt;
    int number = 0;
    const char* end = name.data() + name.size();
    auto [rest, error] = std::from_chars(name.data() + prefix.size(), end, number);
    if (error != std::errc() || rest != end)
        return std::nullopt;
    return number;
}

} // namespace

std::vector<CaptureDevice> listCaptureDevices(const std::filesystem::path& folder) {
    std::vector<std::pair<int, std::filesystem::path>> nodes;
    std::error_code error;
    // With an error_code, a folder that is absent or cannot be read ends the loop instead of
    // throwing, and the nodes found until then are used.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (auto number = nodeNumber(entry->path().filename().string()))
            nodes.emplace_back(*number, entry->path());
    }
    // Pairs compare by number first, which puts video2 before video10; sorting by name would
    // reverse them.
    std::sort(nodes.begin(), nodes.end());

    std::vector<CaptureDevice> devices;
    for (const auto& [number, path] : nodes)
        if (auto device = describe(path))
            devices.push_back(std::move(*device));
    return devices;
}

} // namespace pelmora::media
