/*
 * Runs describeNode() against an in-memory driver and listCaptureDevices() against a folder of
 * things that are no cameras. FakeNode answers V4L2 requests from a list of formats as a kernel
 * driver would: formats, the sizes of a format and the rates of a size are each read by raising an
 * index until the answer is false. From these answers describeNode() builds modes, and it gives
 * nothing when the node cannot stream video in a known format with a frame rate.
 */
#include "platform/media/video_node.h"

#include "support/temporary_folder.h"

#include <linux/videodev2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace pelmora::media {
namespace {

// A driver that answers as a webcam's does.
struct FakeSize {
    std::uint32_t width, height;
    // Empty for a size that the driver lists without a rate.
    std::vector<std::uint32_t> framesPerSecond;
};

struct FakeFormat {
    std::uint32_t fourcc;
    std::vector<FakeSize> sizes;
    // When set, sizes and rates are ranges rather than lists.
    std::optional<v4l2_frmsize_stepwise> sizeSteps;
    // Seconds per frame, not rates, and read only when sizeSteps is set.
    v4l2_frmival_stepwise intervalRange{};
};

class FakeNode : public VideoNode {
public:
    FakeNode(std::uint32_t capabilities, std::vector<FakeFormat> formats)
        : capabilities_(capabilities), formats_(std::move(formats)) {}

    // argument is the struct that belongs to request, read for the index and format asked about
    // and filled in place. False stands for a failed ioctl, which is also how a V4L2 list ends.
    bool query(unsigned long request, void* argument) const override {
        switch (request) {
        case VIDIOC_QUERYCAP: {
            auto& capability = *static_cast<v4l2_capability*>(argument);
            std::snprintf(reinterpret_cast<char*>(capability.card), sizeof(capability.card), "%s",
                          "Integrated Camera");
            // In V4L2, capabilities covers the whole device and device_caps this node alone, valid
            // when V4L2_CAP_DEVICE_CAPS is set. The first gets extra bits here, so the two fields
            // differ.
            capability.capabilities = capabilities_ | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS;
            capability.device_caps = capabilities_;
            return true;
        }
        case VIDIOC_ENUM_FMT: {
            auto& format = *static_cast<v4l2_fmtdesc*>(argument);
            if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || format.index >= formats_.size())
                return false;
            format.pixelformat = formats_[format.index].fourcc;
            return true;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto& size = *static_cast<v4l2_frmsizeenum*>(argument);
            const FakeFormat* format = find(size.pixel_format);
            if (!format)
                return false;
            // A stepped range is one entry, so an index after 0 ends the list.
            if (format->sizeSteps) {
                size.type = V4L2_FRMSIZE_TYPE_STEPWISE;
                size.stepwise = *format->sizeSteps;
                return size.index == 0;
            }
            if (size.index >= format->sizes.size())
                return false;
            size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
            size.discrete = {format->sizes[size.index].width, format->sizes[size.index].height};
            return true;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS: {
            auto& interval = *static_cast<v4l2_frmivalenum*>(argument);
            const FakeFormat* format = find(interval.pixel_format);
            if (!format)
                return false;
            // The range applies to the format as a whole; width and height are not looked at.
            if (format->sizeSteps) {
                interval.type = V4L2_FRMIVAL_TYPE_CONTINUOUS;
                interval.stepwise = format->intervalRange;
                return interval.index == 0;
            }
            for (const FakeSize& size : format->sizes) {
                if (size.width != interval.width || size.height != interval.height)
                    continue;
                if (interval.index >= size.framesPerSecond.size())
                    return false;
                interval.type = V4L2_FRMIVAL_TYPE_DISCRETE;
                // An interval is a fraction of a second: 30 frames a second become 1/30.
                interval.discrete = {1, size.framesPerSecond[interval.index]};
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    // Points into formats_, which does not change after construction; null for a format the node
    // does not offer.
    const FakeFormat* find(std::uint32_t fourcc) const {
        auto found = std::find_if(formats_.begin(), formats_.end(),
                                  [&](const FakeFormat& format) { return format.fourcc == fourcc; });
        return found == formats_.end() ? nullptr : &*found;
    }

    std::uint32_t capabilities_;
    std::vector<FakeFormat> formats_;
};

// Both bits are needed: one for capturing video, one for streaming it to the reader.
constexpr std::uint32_t capturing = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;

TEST(DescribeNode, AWebcamGivesEachKnownFormatAndSizeWithItsRates) {
    const FakeNode webcam(capturing,
                          {
                              {V4L2_PIX_FMT_MJPEG, {{1280, 720, {30, 15}}, {640, 480, {30}}}},
                              {V4L2_PIX_FMT_H264, {{1920, 1080, {30}}}},
                              {V4L2_PIX_FMT_YUYV, {{640, 480, {30}}, {1280, 720, {10}}, {320, 240, {}}}},
                          });
    const auto device = describeNode(webcam, "/dev/video0");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->name, "Integrated Camera");
    EXPECT_EQ(device->path, "/dev/video0");
    struct Expected {
        int width, height;
        const char* inputFormat;
        PixelLayout layout;
        ColourRange range;
        std::vector<float> rates;
    };
    // Six sizes go in and four modes come out, in the driver's order: H.264 is passed over, and
    // 320x240 has no rate. MJPEG is expected in full range, YUYV in limited.
    const std::vector<Expected> expected{
        {1280, 720, "mjpeg", PixelLayout::PlanarYvu422, ColourRange::Full, {30, 15}},
        {640, 480, "mjpeg", PixelLayout::PlanarYvu422, ColourRange::Full, {30}},
        {640, 480, "yuyv422", PixelLayout::PlanarYvu422, ColourRange::Limited, {30}},
        {1280, 720, "yuyv422", PixelLayout::PlanarYvu422, ColourRange::Limited, {10}},
    };
    ASSERT_EQ(device->modes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const CaptureMode& mode = device->modes[i];
        EXPECT_EQ(mode.width, expected[i].width);
        EXPECT_EQ(mode.height, expected[i].height);
        EXPECT_EQ(mode.inputFormat, expected[i].inputFormat);
        EXPECT_EQ(mode.layout, expected[i].layout);
        EXPECT_EQ(mode.range, expected[i].range);
        ASSERT_EQ(mode.frameRates.size(), expected[i].rates.size());
        for (std::size_t r = 0; r < expected[i].rates.size(); ++r) {
            EXPECT_FLOAT_EQ(mode.frameRates[r].minimum, expected[i].rates[r]);
            EXPECT_FLOAT_EQ(mode.frameRates[r].maximum, expected[i].rates[r]);
        }
    }
}

TEST(DescribeNode, SizeAndRateRangesGiveTheUsualSizesWithin) {
    // Widths run from 160 to 1920 in steps of 16, heights from 120 to 1080 in steps of 8. The
    // intervals are shortest, longest and step, in seconds.
    const FakeNode camera(capturing, {{.fourcc = V4L2_PIX_FMT_NV12,
                                       .sizeSteps = v4l2_frmsize_stepwise{160, 1920, 16, 120, 1080, 8},
                                       .intervalRange = {{1, 60}, {1, 5}, {1, 60}}}});
    const auto device = describeNode(camera, "/dev/video2");
    ASSERT_TRUE(device);
    std::vector<std::pair<int, int>> sizes;
    for (const CaptureMode& mode : device->modes) {
        sizes.emplace_back(mode.width, mode.height);
        EXPECT_EQ(mode.layout, PixelLayout::PlanarYvu420);
        ASSERT_EQ(mode.frameRates.size(), 1u);
        // The longest interval, 1/5 second, gives the lowest rate, and the shortest, 1/60, the
        // highest.
        EXPECT_FLOAT_EQ(mode.frameRates[0].minimum, 5);
        EXPECT_FLOAT_EQ(mode.frameRates[0].maximum, 60);
    }
    // A range yields a short set of common sizes, not each step; 640x480 lies on the grid as 160 +
    // 30 * 16 by 120 + 45 * 8.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{320, 240}, {640, 480}, {1280, 720}, {1920, 1080}}));
}

TEST(DescribeNode, NodesThatCannotCaptureInAKnownFormatAreLeftOut) {
    // Usable by itself, so the next three nodes can fail only through their capabilities.
    const std::vector<FakeFormat> mjpeg{{V4L2_PIX_FMT_MJPEG, {{640, 480, {30}}}}};
    EXPECT_FALSE(describeNode(FakeNode(V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING, mjpeg), "/dev/video1"));
    EXPECT_FALSE(describeNode(FakeNode(V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING, mjpeg), "/dev/video1"));
    EXPECT_FALSE(describeNode(FakeNode(V4L2_CAP_VIDEO_CAPTURE, mjpeg), "/dev/video1")) << "no streaming";
    EXPECT_FALSE(
        describeNode(FakeNode(capturing, {{V4L2_PIX_FMT_H264, {{1920, 1080, {30}}}}}), "/dev/video1"));
    EXPECT_FALSE(describeNode(FakeNode(capturing, {{V4L2_PIX_FMT_MJPEG, {{640, 480, {}}}}}), "/dev/video1"))
        << "no frame rate";
}

TEST(ListCaptureDevices, NodesThatAreNoV4l2DevicesAreLeftOut) {
    testing::TemporaryFolder folder;
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(listCaptureDevices(folder / "absent").empty());
    // A device that is no V4L2 node, a plain file and a link without a number in its name are all
    // skipped without an error.
    std::filesystem::create_symlink("/dev/null", folder / "video0");
    { std::ofstream(folder / "video1") << "not a device"; }
    std::filesystem::create_symlink("/dev/zero", folder / "video-x");
    EXPECT_TRUE(listCaptureDevices(folder.path()).empty());
}

} // namespace
} // namespace pelmora::media
