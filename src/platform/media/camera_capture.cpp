/*
 * Reads frames from a camera or a video file with FFmpeg, decodes them and converts each to one
 * pixel layout and size on a background thread. The constructor checks the source and settles the
 * size; start() launches the thread, which opens the source itself. From there each packet goes
 * through the decoder, then through the scaler into the back slot of a shared holder, which the
 * caller reads from its own thread. Files are paced to their timestamps and may loop, while camera
 * frames pass on as they arrive. Errors on the thread end the capture and reach the failure
 * handler or the log, and stop() wakes the thread and joins it.
 */
#include "platform/media/camera_capture.h"

#include "platform/base/log.h"
#include "platform/media/ffmpeg_handles.h"
#include "platform/media/newest_value.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace pelmora::media {

namespace ffmpeg {

// Runs once per process, however many threads call it. Without the device registration, looking up
// "v4l2" would find no input format. The log level keeps FFmpeg from printing a line for each
// damaged frame.
void initialise() {
    static std::once_flag once;
    std::call_once(once, [] {
        avdevice_register_all();
        av_log_set_level(AV_LOG_FATAL);
    });
}

} // namespace ffmpeg

namespace {

using Clock = std::chrono::steady_clock;

// The converter may write a few bytes past the end of a line.
constexpr std::size_t converterSlack = 64;

// Clears the lowest bit, so 853 becomes 852 and 852 stays. A value of 1 would become 0, which is
// why openInput() turns away videos smaller than 2 by 2.
int roundDownToEven(int value) {
    return value & ~1;
}

// The steady clock has no fixed epoch, so these numbers are good for differences and order within
// one run, not as a time of day.
std::uint64_t microsecondsOf(Clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

// FFmpeg's planar formats name U before V, while the layouts here store V first. The sizes are
// equal, so convert() makes up the difference by swapping the two plane pointers.
AVPixelFormat pixelFormatOf(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::Bgra:
        return AV_PIX_FMT_BGRA;
    case PixelLayout::PlanarYvu420:
        return AV_PIX_FMT_YUV420P;
    case PixelLayout::PlanarYvu422:
        return AV_PIX_FMT_YUV422P;
    }
    return AV_PIX_FMT_BGRA;
}

// The full-range "J" formats are the plain ones with a flag; the converter wants them that way.
AVPixelFormat withoutFullRangeAlias(AVPixelFormat format, bool& fullRange) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    // fullRange is left as the caller set it, so a range read from the stream's own colour tag
    // survives for plain formats.
    default:
        return format;
    }
}

struct OpenedInput {
    ffmpeg::Input input;
    ffmpeg::Codec codec;
    int stream = -1;
};

// Opens a source and a decoder for its best video stream, or throws. The messages are fragments
// for callers to put a name in front of, as in "cannot play clip.mp4: its video has no size".
OpenedInput openInput(const char* url, const AVInputFormat* format, AVDictionary** options,
                      const AVIOInterruptCB* interrupt, int flags, bool findStreamInfo) {
    ffmpeg::initialise();
    // The context is allocated by hand because the interrupt callback and the flags must be in
    // place before opening, which can itself block.
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        throw CaptureError("out of memory");
    if (interrupt)
        context->interrupt_callback = *interrupt;
    context->flags |= flags;
    // On failure avformat_open_input frees the context and nulls the pointer, so nothing may own
    // it until this has succeeded. From the next statement on, the Input handle releases it on
    // every throw.
    if (int status = avformat_open_input(&context, url, format, options); status < 0)
        throw CaptureError(ffmpeg::errorText(status));
    OpenedInput opened{.input = ffmpeg::Input(context)};
    if (findStreamInfo) {
        if (int status = avformat_find_stream_info(context, nullptr); status < 0)
            throw CaptureError(ffmpeg::errorText(status));
    }
    const AVCodec* decoder = nullptr;
    opened.stream = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (opened.stream < 0 || !decoder)
        throw CaptureError("it holds no video that can be decoded");
    const AVCodecParameters* parameters = context->streams[opened.stream]->codecpar;
    if (parameters->width < 2 || parameters->height < 2)
        throw CaptureError("its video has no size");
    opened.codec = ffmpeg::Codec(avcodec_alloc_context3(decoder));
    if (!opened.codec)
        throw CaptureError("out of memory");
    if (int status = avcodec_parameters_to_context(opened.codec.get(), parameters); status < 0)
        throw CaptureError(ffmpeg::errorText(status));
    // A frame must not wait for the frames after it, so decoding runs in slices only.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Gives 1 to 4 threads. hardware_concurrency() may report 0 when it cannot tell, and the max
    // above turns that into 1.
    opened.codec->thread_count = static_cast<int>(std::min(4u, cores));
    opened.codec->thread_type = FF_THREAD_SLICE;
    if (int status = avcodec_open2(opened.codec.get(), decoder, nullptr); status < 0)
        throw CaptureError(ffmpeg::errorText(status));
    return opened;
}

} // namespace

// Sizes in bytes of the planes, which lie one after another without padding. For 640 by 480 in
// 4:2:0, Y takes 307200 bytes and each chroma plane 320 * 240 = 76800, so V starts at 307200 and U
// at 384000. Halving rounds down, so convert() makes planar sizes even first.
PlaneSizes planeSizes(PixelLayout layout, int width, int height) {
    const auto area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    switch (layout) {
    case PixelLayout::Bgra:
        return {.y = area * 4};
    case PixelLayout::PlanarYvu420: {
        const int chromaWidth = width / 2;
        const int chromaHeight = height / 2;
        return {.y = area,
                .chroma = static_cast<std::size_t>(chromaWidth) * static_cast<std::size_t>(chromaHeight),
                .chromaWidth = chromaWidth,
                .chromaHeight = chromaHeight};
    }
    case PixelLayout::PlanarYvu422: {
        const int chromaWidth = width / 2;
        return {.y = area,
                .chroma = static_cast<std::size_t>(chromaWidth) * static_cast<std::size_t>(height),
                .chromaWidth = chromaWidth,
                .chromaHeight = height};
    }
    }
    return {};
}

// For Bgra this span is the whole picture, 4 bytes to a pixel, as there is no separate luma plane.
std::span<const std::uint8_t> CapturedFrame::y() const {
    return pixels().first(planeSizes(layout, width, height).y);
}

std::span<const std::uint8_t> CapturedFrame::v() const {
    const PlaneSizes sizes = planeSizes(layout, width, height);
    return pixels().subspan(sizes.y, sizes.chroma);
}

// U comes after V, so its offset skips both Y and one chroma plane.
std::span<const std::uint8_t> CapturedFrame::u() const {
    const PlaneSizes sizes = planeSizes(layout, width, height);
    return pixels().subspan(sizes.y + sizes.chroma, sizes.chroma);
}

// Opens the file just long enough to read its stream parameters and decodes no picture for the
// caller. The handles close it again on return.
CaptureMode probeVideoFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw CaptureError(file.string() + " is no video: there is no such file");
    try {
        const OpenedInput opened = openInput(file.c_str(), nullptr, nullptr, nullptr, 0, true);
        const AVStream* stream = opened.input->streams[opened.stream];
        const AVCodecParameters* parameters = stream->codecpar;
        CaptureMode mode{.width = roundDownToEven(parameters->width),
                         .height = roundDownToEven(parameters->height)};
        const auto format = static_cast<AVPixelFormat>(parameters->format);
        // Full range can be told in two ways, by the colour tag or by a "J" pixel format; either
        // is enough.
        bool fullRange = parameters->color_range == AVCOL_RANGE_JPEG;
        const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(withoutFullRangeAlias(format, fullRange));
        // One halving across and none down is 4:2:2. Every other format, and one FFmpeg cannot
        // describe, keeps the default layout of CaptureMode.
        if (descriptor && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB) && descriptor->log2_chroma_w == 1 &&
            descriptor->log2_chroma_h == 0)
            mode.layout = PixelLayout::PlanarYvu422;
        mode.range = fullRange ? ColourRange::Full : ColourRange::Limited;
        mode.matrix = parameters->color_space == AVCOL_SPC_BT709 ? ColourMatrix::Bt709 : ColourMatrix::Bt601;
        const AVRational rate =
            av_guess_frame_rate(opened.input.get(), const_cast<AVStream*>(stream), nullptr);
        // A rate of 30000/1001 gives about 29.97. When FFmpeg cannot guess one, 25 is assumed, as
        // capture() does for its frame length.
        const float framesPerSecond = rate.num > 0 && rate.den > 0 ? static_cast<float>(av_q2d(rate)) : 25.0f;
        mode.frameRates.push_back({framesPerSecond, framesPerSecond});
        return mode;
    } catch (const CaptureError& failure) {
        throw CaptureError(file.string() + " is no video: " + failure.what());
    }
}

// Shared between the owner and the capture thread. The settings and size are fixed before the
// thread starts; after that the two sides meet only in the frame holder, the atomics and the wake
// pair. The scaler and its key belong to the capture thread.
struct CameraCapture::State {
    CaptureSettings settings;
    int width = 0;
    int height = 0;

    NewestValue<CapturedFrame> frames;
    std::thread thread;
    std::atomic<bool> stopping{false};
    // Starts as true because no thread runs yet; start() clears it and run() sets it as its last
    // act.
    std::atomic<bool> finished{true};
    std::mutex wakeMutex;
    std::condition_variable wake;

    // Everything the scaler was set up for. convert() compares it with each frame and keeps the
    // scaler while all fields match.
    struct ScalerKey {
        int sourceWidth = 0, sourceHeight = 0;
        AVPixelFormat sourceFormat = AV_PIX_FMT_NONE;
        bool sourceFullRange = false;
        int colourSpace = 0;
        int targetWidth = 0, targetHeight = 0;
        AVPixelFormat targetFormat = AV_PIX_FMT_NONE;
        bool operator==(const ScalerKey&) const = default;
    };
    ffmpeg::Scaler scaler;
    ScalerKey scalerKey;

    // FFmpeg calls this during blocking reads and opens, and gives up with an error once it
    // returns 1. That lets stop() end a read that would otherwise hang.
    static int interrupted(void* state) { return static_cast<State*>(state)->stopping.load() ? 1 : 0; }

    // Waits until `time` unless a stop comes first; says whether to go on.
    bool sleepUntil(Clock::time_point time) {
        std::unique_lock lock(wakeMutex);
        // wait_until returns the predicate's value, so it is true only when a stop was asked for,
        // and the result is turned round. A time already past returns at once.
        return !wake.wait_until(lock, time, [this] { return stopping.load(); });
    }

    // Runs on the capture thread, before `finished` is set. A handler must not call stop(), which
    // would make the thread join itself.
    void fail(const std::string& message) {
        if (settings.onFailure)
            settings.onFailure(message);
        else
            log::warning(message);
    }

    void run();
    void capture();
    void convert(const AVFrame& source, CapturedFrame& target);
};

// The thread's entry point. An exception leaving it would end the process, so failures are turned
// into messages here. Errors that arrive while stopping are mostly the interrupted read itself and
// are not reported.
void CameraCapture::State::run() {
    try {
        capture();
    } catch (const CaptureError& failure) {
        if (!stopping)
            fail(failure.what());
    } catch (const std::exception& failure) {
        if (!stopping)
            fail(std::string("camera capture failed: ") + failure.what());
    }
    finished = true;
}

void CameraCapture::State::capture() {
    ffmpeg::initialise();
    const bool isDevice = settings.kind == SourceKind::Device;
    const std::string name = settings.source.string();
    const AVIOInterruptCB interrupt{&State::interrupted, this};

    OpenedInput opened;
    try {
        if (isDevice) {
            ffmpeg::Dictionary options;
            // The size is asked for only when both sides are given; otherwise the device keeps its
            // own. The rate is written with %g, so 30 becomes "30" and 29.97 stays "29.97".
            if (settings.width > 0 && settings.height > 0)
                av_dict_set(&options.value, "video_size",
                            (std::to_string(settings.width) + "x" + std::to_string(settings.height)).c_str(),
                            0);
            if (settings.frameRate > 0) {
                char rate[32];
                std::snprintf(rate, sizeof rate, "%g", static_cast<double>(settings.frameRate));
                av_dict_set(&options.value, "framerate", rate, 0);
            }
            if (!settings.inputFormat.empty())
                av_dict_set(&options.value, "input_format", settings.inputFormat.c_str(), 0);
            // Without blocking reads, a stop is noticed between polls rather than after a frame.
            opened = openInput(name.c_str(), av_find_input_format("v4l2"), &options.value, &interrupt,
                               AVFMT_FLAG_NONBLOCK, false);
        } else {
            // A file is probed for stream details, which reads some of it ahead. A camera states
            // its format on opening and skips that.
            opened = openInput(name.c_str(), nullptr, nullptr, &interrupt, 0, true);
        }
    } catch (const CaptureError& failure) {
        throw CaptureError((isDevice ? "cannot open camera " : "cannot play ") + name + ": " +
                           failure.what());
    }

    AVStream* stream = opened.input->streams[opened.stream];
    AVRational rate = av_guess_frame_rate(opened.input.get(), stream, nullptr);
    // The length of one frame: 30/1 gives a thirtieth of a second, and an unknown rate gives 0.04.
    // It times frames without a timestamp and closes the last frame of a pass.
    const double frameSeconds = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
    const double timeBase = av_q2d(stream->time_base);

    ffmpeg::Packet packet(av_packet_alloc());
    ffmpeg::Frame frame(av_frame_alloc());
    if (!packet || !frame)
        throw CaptureError("out of memory");

    // File pacing: each pass through the file starts at passStart, and a frame is due at passStart
    // plus its time into the file.
    std::optional<std::int64_t> firstPts;
    // The zero value means that no frame has come yet. The clock starts at the first decoded
    // frame, so time spent opening the file does not make the first frames late.
    Clock::time_point passStart{};
    double passSeconds = 0;
    int framesThisPass = 0;

    // Waits until the frame is due, converts it and publishes it; false means a stop came during
    // the wait. With a time base of 1/12800, a frame 512 ticks after the first is due 0.04 seconds
    // into the pass.
    const auto deliver = [&]() -> bool {
        Clock::time_point due = Clock::now();
        if (!isDevice) {
            std::int64_t pts = frame->best_effort_timestamp;
            double seconds = 0;
            if (pts == AV_NOPTS_VALUE) {
                seconds = framesThisPass * frameSeconds;
            } else {
                // Set once and kept across loops, since each pass seeks back to the same start.
                if (!firstPts)
                    firstPts = pts;
                seconds = static_cast<double>(pts - *firstPts) * timeBase;
            }
            if (passStart == Clock::time_point{})
                passStart = Clock::now();
            // Tracks where the latest frame ends. In a file of 100 frames at 25 a second the last
            // begins at 3.96, so the pass lasts 4.0 seconds.
            passSeconds = std::max(passSeconds, seconds + frameSeconds);
            due = passStart +
                  std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
            if (!sleepUntil(due))
                return false;
        }
        ++framesThisPass;
        // The slot must be filled completely, timestamp included, before publish() makes it
        // available to the reader.
        CapturedFrame& target = frames.back();
        convert(*frame, target);
        target.timestampMicroseconds = microsecondsOf(due);
        frames.publish();
        return true;
    };

    // A damaged frame is dropped, as the next may well decode; a source that sends nothing but
    // damaged frames is given up.
    constexpr int undecodableLimit = 60;
    int undecodable = 0;
    // Counts failures in a row, from sending as well as receiving; a decoded frame sets the count
    // back to 0. The 60th in a row throws.
    const auto countFailure = [&](int status) {
        if (++undecodable >= undecodableLimit)
            throw CaptureError((isDevice ? "camera " : "video ") + name +
                               " sends frames that cannot be decoded: " + ffmpeg::errorText(status));
    };

    // One packet may yield no frame or several, so this drains the decoder until it asks for more
    // input or has ended. It returns false only when a stop interrupted deliver(); a decoding
    // error is counted and reading goes on.
    const auto receiveFrames = [&]() -> bool {
        for (;;) {
            const int status = avcodec_receive_frame(opened.codec.get(), frame.get());
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return true;
            if (status < 0) {
                countFailure(status);
                return true;
            }
            undecodable = 0;
            const bool goOn = deliver();
            av_frame_unref(frame.get());
            if (!goOn)
                return false;
        }
    };

    while (!stopping) {
        const int status = av_read_frame(opened.input.get(), packet.get());
        if (status == AVERROR(EAGAIN)) {
            // The camera has no frame ready. The short sleep keeps the loop from spinning on a
            // core, and a stop cuts it short.
            if (!sleepUntil(Clock::now() + std::chrono::milliseconds(2)))
                return;
            continue;
        }
        if (status == AVERROR_EOF && !isDevice) {
            // A null packet tells the decoder that the input has ended, so that it hands out the
            // frames it still holds.
            avcodec_send_packet(opened.codec.get(), nullptr);
            if (!receiveFrames())
                return;
            if (!settings.loop)
                return;
            // Without this check a looping file with no decodable frame would be read over and
            // over without end.
            if (framesThisPass == 0)
                throw CaptureError("cannot play " + name + ": it holds no frame that decodes");
            // Some files do not start at time 0, so the seek aims at the stream's own start, and
            // the flag allows a key frame at or just before it.
            if (int seek = av_seek_frame(opened.input.get(), opened.stream,
                                         stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time,
                                         AVSEEK_FLAG_BACKWARD);
                seek < 0)
                throw CaptureError("cannot play " + name + " again: " + ffmpeg::errorText(seek));
            // A drained decoder takes no more packets until it is flushed.
            avcodec_flush_buffers(opened.codec.get());
            // The next pass starts where this one ended on the timeline, not at the current time,
            // so small delays do not add up over many loops.
            passStart +=
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(passSeconds));
            passSeconds = 0;
            framesThisPass = 0;
            continue;
        }
        if (status < 0) {
            // stop() makes FFmpeg abort the read with an error, which is an ordinary end here.
            if (stopping)
                return;
            throw CaptureError((isDevice ? "camera " : "video ") + name +
                               " stopped delivering frames: " + ffmpeg::errorText(status));
        }
        // Noted now because av_packet_unref resets the packet's fields. Packets of other streams,
        // such as sound, are released without being decoded.
        const bool ours = packet->stream_index == opened.stream;
        if (ours) {
            if (int sent = avcodec_send_packet(opened.codec.get(), packet.get());
                sent < 0 && sent != AVERROR(EAGAIN))
                countFailure(sent);
        }
        av_packet_unref(packet.get());
        if (ours && !receiveFrames())
            return;
    }
}

// Scales and converts one decoded frame into the target's storage. A width or height of 0 takes
// the source's own, so a 641 by 480 camera frame comes out as 640 by 480 in a planar layout.
void CameraCapture::State::convert(const AVFrame& source, CapturedFrame& target) {
    const PixelLayout layout = settings.layout;
    int targetWidth = width > 0 ? width : source.width;
    int targetHeight = height > 0 ? height : source.height;
    if (layout != PixelLayout::Bgra) {
        targetWidth = roundDownToEven(targetWidth);
        targetHeight = roundDownToEven(targetHeight);
    }

    bool sourceFullRange = source.color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat sourceFormat =
        withoutFullRangeAlias(static_cast<AVPixelFormat>(source.format), sourceFullRange);
    const AVPixelFormat targetFormat = pixelFormatOf(layout);
    // The same coefficients serve source and target below, so a planar result keeps the source's
    // matrix. Anything not tagged BT.709 is treated as BT.601, the default in libswscale.
    const int colourSpace = source.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    const bool targetFullRange = layout == PixelLayout::Bgra || settings.range == ColourRange::Full;
    const ScalerKey key{source.width, source.height, sourceFormat, sourceFullRange,
                        colourSpace,  targetWidth,   targetHeight, targetFormat};
    // Setting up a scaler is costly, so it is done for the first frame and again only when the
    // source changes its size, format or colours.
    if (!scaler || !(key == scalerKey)) {
        // The ranges must be known before the converter is set up: a copy between equal formats
        // would otherwise ignore them.
        scaler.reset(sws_alloc_context());
        if (!scaler)
            throw CaptureError("out of memory");
        SwsContext* context = scaler.get();
        av_opt_set_int(context, "srcw", source.width, 0);
        av_opt_set_int(context, "srch", source.height, 0);
        av_opt_set_int(context, "src_format", sourceFormat, 0);
        av_opt_set_int(context, "src_range", sourceFullRange ? 1 : 0, 0);
        av_opt_set_int(context, "dstw", targetWidth, 0);
        av_opt_set_int(context, "dsth", targetHeight, 0);
        av_opt_set_int(context, "dst_format", targetFormat, 0);
        av_opt_set_int(context, "dst_range", targetFullRange ? 1 : 0, 0);
        av_opt_set_int(context, "sws_flags", SWS_BILINEAR, 0);
        if (sws_init_context(context, nullptr, nullptr) < 0) {
            // Dropping the half-made scaler forces a fresh setup on the next call. The key is
            // stored only after success for the same reason.
            scaler.reset();
            throw CaptureError("cannot convert frames of this camera's pixel format");
        }
        // Brightness is 0, and contrast and saturation are 1 << 16, which is 1.0 in 16.16 fixed
        // point, so the picture is not adjusted.
        sws_setColorspaceDetails(context, sws_getCoefficients(colourSpace), sourceFullRange ? 1 : 0,
                                 sws_getCoefficients(colourSpace), targetFullRange ? 1 : 0, 0, 1 << 16,
                                 1 << 16);
        scalerKey = key;
    }

    const PlaneSizes sizes = planeSizes(layout, targetWidth, targetHeight);
    target.width = targetWidth;
    target.height = targetHeight;
    target.layout = layout;
    target.size = sizes.total();
    // The storage only grows, so a slot is reused without allocating once it is large enough.
    // `size` leaves out the slack, and readers must go by it.
    if (target.storage.size() < target.size + converterSlack)
        target.storage.resize(target.size + converterSlack);

    std::uint8_t* base = target.storage.data();
    // For a 4 by 2 picture in 4:2:0, Y fills bytes 0 to 7, V bytes 8 and 9, and U bytes 10 and 11,
    // so the converter's second plane points at 10 and its third at 8.
    std::uint8_t* planes[4] = {base, nullptr, nullptr, nullptr};
    int strides[4] = {targetWidth * 4, 0, 0, 0};
    if (layout != PixelLayout::Bgra) {
        // The converter writes Y, U, V; our layout keeps V before U.
        planes[1] = base + sizes.y + sizes.chroma;
        planes[2] = base + sizes.y;
        strides[0] = targetWidth;
        strides[1] = strides[2] = sizes.chromaWidth;
    }
    sws_scale(scaler.get(), source.data, source.linesize, 0, source.height, planes, strides);
}

// Checks the source up front so that a wrong path throws here and not later on the thread. A
// camera is only looked up, not opened, so its size stays 0 where none was asked for.
CameraCapture::CameraCapture(CaptureSettings settings) : state_(std::make_unique<State>()) {
    state_->settings = std::move(settings);
    // Read the settings through this reference from here on, as the parameter has been moved from.
    const CaptureSettings& chosen = state_->settings;
    std::error_code error;
    if (chosen.kind == SourceKind::Device) {
        // Video devices are character files on Linux. With the error argument a missing path gives
        // false rather than a filesystem exception.
        if (!std::filesystem::is_character_file(chosen.source, error))
            throw CaptureError("there is no camera " + chosen.source.string());
        state_->width = chosen.width;
        state_->height = chosen.height;
    } else {
        const CaptureMode mode = probeVideoFile(chosen.source);
        state_->width = chosen.width > 0 ? chosen.width : mode.width;
        state_->height = chosen.height > 0 ? chosen.height : mode.height;
    }
    if (chosen.layout != PixelLayout::Bgra) {
        state_->width = roundDownToEven(state_->width);
        state_->height = roundDownToEven(state_->height);
    }
}

// The thread uses a plain pointer to the state, so it must be joined before the state goes;
// destroying a joinable std::thread would also end the process.
CameraCapture::~CameraCapture() {
    stop();
}

// Does nothing while a capture is running. A capture that ended by itself leaves a thread that
// still has to be joined before a new one can take its place.
void CameraCapture::start() {
    if (state_->thread.joinable()) {
        if (!state_->finished)
            return;
        state_->thread.join();
    }
    // Old frames are discarded only now, when no thread can publish another. The flags must be set
    // before the thread exists, or run() could see the previous stop and leave at once.
    state_->frames.discard();
    state_->stopping = false;
    state_->finished = false;
    state_->thread = std::thread([state = state_.get()] { state->run(); });
}

void CameraCapture::stop() {
    if (!state_->thread.joinable())
        return;
    {
        // Setting the flag under the mutex keeps it from falling between the sleeper's check and
        // its wait, where the wake-up would be lost and the thread would sleep on until its time
        // came.
        std::scoped_lock lock(state_->wakeMutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->thread.join();
}

bool CameraCapture::running() const {
    // The thread stays joinable after the capture ends by itself, so `finished` is needed to tell
    // the two apart.
    return state_->thread.joinable() && !state_->finished;
}

const CapturedFrame* CameraCapture::takeNewest() {
    return state_->frames.take();
}

const CapturedFrame* CameraCapture::waitForNewest(std::chrono::milliseconds timeout) {
    return state_->frames.waitAndTake(timeout);
}

// May be 0 for a camera opened without a chosen size; each frame then carries its actual size.
int CameraCapture::width() const {
    return state_->width;
}
int CameraCapture::height() const {
    return state_->height;
}

} // namespace pelmora::media
