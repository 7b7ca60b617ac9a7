/*
 * Records pictures and sound into an MP4 file that can be recovered if the recording is cut off.
 * Mp4Writer copies pictures into a fixed set of slots and sound into a ring; a thread in
 * Shared::run empties both into Encoder, which drives FFmpeg. While recording, the data goes into
 * a fragmented ".part" file. finish() has the thread close that file, rewrite it with its index in
 * front and rename the result into place; cancel() has the files deleted. Both promises settle
 * through the main queue. removeRecordingLeftovers cuts or removes what an interrupted recording
 * left.
 */
#include "platform/media/mp4_writer.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/main_queue.h"
#include "platform/media/ffmpeg_handles.h"
#include "platform/media/sample_ring.h"

namespace pelmora::media {

namespace {

namespace fs = std::filesystem;

// Freeing the context does not close its file, so that comes first. A null pb means the file was
// never opened, or that finish() or the rewrite has closed it and checked the result.
struct FreeOutput {
    void operator()(AVFormatContext* context) const {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using Output = std::unique_ptr<AVFormatContext, FreeOutput>;
struct FreeResampler {
    // swr_free wants the address of a pointer and clears it; here that is just the parameter's
    // copy.
    void operator()(SwrContext* context) const { swr_free(&context); }
};
using Resampler = std::unique_ptr<SwrContext, FreeResampler>;
struct FreeFifo {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
using Fifo = std::unique_ptr<AVAudioFifo, FreeFifo>;

// Pictures waiting for the encoder; more only add latency.
constexpr int queuedPictures = 6;
// A step of sound further than this from where its timestamp puts it is moved at once (silence
// inserted or samples dropped); nearer, it is resampled gently. Within one picture at 30 a second.
constexpr double resyncSeconds = 0.025;
// The most that gentle resampling stretches or squeezes the sound: inaudible.
constexpr double softCorrection = 0.005;

[[noreturn]] void fail(const std::string& what, int code) {
    throw RecordingError(what + ": " + ffmpeg::errorText(code));
}
void check(int code, const std::string& what) {
    if (code < 0)
        fail(what, code);
}

// Appends to the whole name and keeps the extension: "a.mp4" with ".part" gives "a.mp4.part", the
// ending that removeRecordingLeftovers looks for.
fs::path besideWithSuffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

// Waits until the file's data is on the disk, and serves for a folder too, where it makes a rename
// last. A path that cannot be opened is passed over; a failed sync throws.
void syncFile(const fs::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    const int result = ::fsync(descriptor);
    ::close(descriptor);
    if (result != 0)
        throw RecordingError("could not write " + path.string() + ": " +
                             std::generic_category().message(errno));
}

Output openOutput(const fs::path& path) {
    AVFormatContext* context = nullptr;
    check(avformat_alloc_output_context2(&context, nullptr, "mp4", path.c_str()),
          "could not make an MP4 file");
    // Owned before the file is opened, so that a failed open frees the context.
    Output output(context);
    check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), "could not create " + path.string());
    return output;
}

// Rewrites the fragmented file into an ordinary one with its index in front.
void rewriteWithIndexInFront(const fs::path& fragmented, const fs::path& target) {
    AVFormatContext* raw = nullptr;
    check(avformat_open_input(&raw, fragmented.c_str(), nullptr, nullptr),
          "could not read back " + fragmented.string());
    ffmpeg::Input input(raw);
    check(avformat_find_stream_info(input.get(), nullptr), "could not read back the recording");
    Output output = openOutput(target);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(output.get(), nullptr);
        check(avcodec_parameters_copy(stream->codecpar, input->streams[i]->codecpar),
              "could not copy the recording");
        // The tag belongs to the input container; zero lets the MP4 muxer choose its own.
        stream->codecpar->codec_tag = 0;
        // This is a wish: writing the header may settle on another time base, which is why each
        // packet below is rescaled to the stream's final one.
        stream->time_base = input->streams[i]->time_base;
    }
    ffmpeg::Dictionary options;
    av_dict_set(&options.value, "movflags", "+faststart", 0);
    check(avformat_write_header(output.get(), &options.value), "could not write " + target.string());
    ffmpeg::Packet packet(av_packet_alloc());
    while (true) {
        const int read = av_read_frame(input.get(), packet.get());
        if (read == AVERROR_EOF)
            break;
        check(read, "could not read back the recording");
        // Output streams were added in the input's order, so one index serves both sides.
        const AVStream* from = input->streams[packet->stream_index];
        const AVStream* to = output->streams[packet->stream_index];
        av_packet_rescale_ts(packet.get(), from->time_base, to->time_base);
        // The byte position refers to the file being read and means nothing in the new one.
        packet->pos = -1;
        // The muxer takes over the packet's data and leaves the packet blank, ready for the next
        // read.
        check(av_interleaved_write_frame(output.get(), packet.get()), "could not write " + target.string());
    }
    check(av_write_trailer(output.get()), "could not write " + target.string());
    // Closing writes out what is still buffered, so a full disk may show up here. The deleter
    // would drop that error.
    check(avio_closep(&output->pb), "could not write " + target.string());
}

AVChannelLayout layoutFor(int channels) {
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    return layout;
}

} // namespace

// What the encoding thread owns.
class Encoder {
public:
    // The streams must exist before the header is written, and the header before any packet. This
    // runs on the thread that constructs the writer, so a missing encoder or an unwritable file
    // throws from there.
    explicit Encoder(const Mp4WriterSettings& settings, const fs::path& partPath)
        : settings_(settings), output_(openOutput(partPath)) {
        openVideo();
        if (settings_.audioSampleRate > 0 && settings_.audioChannels > 0)
            openAudio();
        ffmpeg::Dictionary options;
        av_dict_set(&options.value, "movflags", "+frag_keyframe+empty_moov+default_base_moof", 0);
        // A fragment a second at least, however far apart the key frames: a crash loses no more.
        av_dict_set(&options.value, "frag_duration", "1000000", 0);
        // Each packet reaches the file at once, so that a crash loses no finished fragment.
        output_->flush_packets = 1;
        output_->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
        check(avformat_write_header(output_.get(), &options.value), "could not write " + partPath.string());
        packet_.reset(av_packet_alloc());
    }

    void encodePicture(std::span<const std::byte> rgba, std::int64_t index, RowOrder rows) {
        // The encoder may still hold a reference to the last picture; this gives the frame a
        // buffer of its own before it is overwritten.
        check(av_frame_make_writable(picture_.get()), "could not encode a picture");
        const int stride = settings_.width * 4;
        const auto* first = reinterpret_cast<const std::uint8_t*>(rgba.data());
        const std::uint8_t* source[1] = {first};
        int strides[1] = {stride};
        // Bottom-up rows are flipped without a copy: start at the last row and step backwards. At
        // 640 x 480 the stride is 2560, so reading starts at byte 2560 * 479 = 1226240 and moves
        // by -2560.
        if (rows == RowOrder::BottomUp) {
            source[0] = first + static_cast<std::ptrdiff_t>(stride) * (settings_.height - 1);
            strides[0] = -stride;
        }
        sws_scale(scaler_.get(), source, strides, 0, settings_.height, picture_->data, picture_->linesize);
        // The time base is one picture, so the index is the timestamp; a skipped index makes the
        // picture before it last longer.
        picture_->pts = index;
        send(video_.get(), videoStream_, picture_.get());
    }

    // Places a buffer of sound by its timestamp: the time of its last sample.
    void encodeSamples(std::span<const float> interleaved, std::int64_t timestampNanoseconds) {
        if (!audio_)
            return;
        const int channels = settings_.audioChannels;
        int frames = static_cast<int>(interleaved.size() / channels);
        const double inRate = settings_.audioSampleRate;
        const double outRate = audio_->sample_rate;
        // The file keeps no edit list, so players also play the encoder's priming samples: the
        // sound goes in that much earlier to come out on time.
        const double expectedEnd =
            static_cast<double>(timestampNanoseconds) * outRate / 1e9 - audio_->initial_padding;
        // Where this buffer would end if just appended, in samples at the encoder's rate: what is
        // queued so far, what the resampler holds back, and this buffer. Against a timestamp of 1
        // s at 48000 Hz with 1024 priming samples, the end belongs at 46976; a first buffer of
        // 1024 with no delay would end at 1024, so 45952 samples of silence go in.
        const double predictedEnd =
            static_cast<double>(produced_) +
            static_cast<double>(swr_get_delay(resampler_.get(), audio_->sample_rate)) +
            frames * outRate / inRate;
        const double error = expectedEnd - predictedEnd;
        int skip = 0;
        // At 48000 Hz the limit is 1200 samples. The first placement takes this way whatever the
        // error, and does not count as a jump.
        if (!placed_ || std::abs(error) > resyncSeconds * outRate) {
            if (placed_)
                ++soundJumps_;
            if (error > 0)
                writeSilence(static_cast<std::int64_t>(std::lround(error)));
            else
                skip = std::min(frames, static_cast<int>(std::lround(-error * inRate / outRate)));
            // The jump has dealt with the error, so the gentle correction starts afresh.
            smoothedError_ = 0;
            // Placed once some of it is in; until then the start is still being found.
            placed_ = error > 0 || skip < frames;
            check(swr_set_compensation(resampler_.get(), 0, audio_->sample_rate),
                  "could not resample the sound");
        } else {
            // Single timestamps jitter, so each buffer moves the average by a twentieth of the
            // difference: a steady error of 100 samples gives 5, then 9.75. The correction follows
            // lasting drift, not noise.
            smoothedError_ += 0.05 * (error - smoothedError_);
            const double limit = softCorrection * outRate;
            // Samples to add or remove over the next second of output, at most 240 at 48000 Hz.
            // Each buffer sets it anew.
            const int delta = static_cast<int>(std::lround(std::clamp(smoothedError_, -limit, limit)));
            check(swr_set_compensation(resampler_.get(), delta, audio_->sample_rate),
                  "could not resample the sound");
        }
        frames -= skip;
        const float* start = interleaved.data() + static_cast<std::ptrdiff_t>(skip) * channels;
        convert(reinterpret_cast<const std::uint8_t*>(start), frames);
    }

    std::int64_t framesWritten() const { return framesWritten_; }
    std::int64_t soundJumps() const { return soundJumps_; }

    // The order matters: the resampler's remainder goes into the queue, the queue into the encoder
    // with its last frame padded, and each encoder is drained before the trailer is written. No
    // picture or sound may follow.
    void finish() {
        if (audio_) {
            convert(nullptr, 0);
            drainFifo(true);
            send(audio_.get(), audioStream_, nullptr);
        }
        send(video_.get(), videoStream_, nullptr);
        check(av_write_trailer(output_.get()), "could not finish the recording");
        check(avio_closep(&output_->pb), "could not finish the recording");
    }

private:
    void openVideo() {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec)
            throw RecordingError("this system has no H.264 encoder");
        video_.reset(avcodec_alloc_context3(codec));
        video_->width = settings_.width;
        video_->height = settings_.height;
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        video_->time_base = {1, settings_.frameRate};
        video_->framerate = {settings_.frameRate, 1};
        video_->bit_rate = settings_.videoBitRate;
        // An interval of 2 s at 30 pictures a second gives a key frame every 60 pictures. The
        // lower bound covers intervals that round to none.
        video_->gop_size =
            std::max(1, static_cast<int>(std::lround(settings_.keyFrameInterval * settings_.frameRate)));
        // Without B-frames, packets leave the encoder in the order in which the pictures are
        // shown.
        video_->max_b_frames = 0;
        video_->color_range = AVCOL_RANGE_MPEG;
        video_->colorspace = AVCOL_SPC_BT709;
        video_->color_primaries = AVCOL_PRI_BT709;
        video_->color_trc = AVCOL_TRC_BT709;
        // MP4 keeps the codec's parameters in its header, not in the packets, and the encoder must
        // know that before it is opened.
        if (output_->oformat->flags & AVFMT_GLOBALHEADER)
            video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ffmpeg::Dictionary options;
        av_dict_set(&options.value, "preset", "veryfast", 0);
        // No look-ahead: a picture is written as soon as it is encoded, and memory stays flat.
        av_dict_set(&options.value, "tune", "zerolatency", 0);
        check(avcodec_open2(video_.get(), codec, &options.value), "could not open the H.264 encoder");
        videoStream_ = avformat_new_stream(output_.get(), nullptr);
        check(avcodec_parameters_from_context(videoStream_->codecpar, video_.get()),
              "could not set up the video");
        videoStream_->time_base = video_->time_base;

        picture_.reset(av_frame_alloc());
        picture_->format = AV_PIX_FMT_YUV420P;
        picture_->width = settings_.width;
        picture_->height = settings_.height;
        picture_->color_range = AVCOL_RANGE_MPEG;
        picture_->colorspace = AVCOL_SPC_BT709;
        picture_->color_primaries = AVCOL_PRI_BT709;
        picture_->color_trc = AVCOL_TRC_BT709;
        check(av_frame_get_buffer(picture_.get(), 0), "could not make a picture");
        scaler_.reset(sws_getContext(settings_.width, settings_.height, AV_PIX_FMT_RGBA, settings_.width,
                                     settings_.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND,
                                     nullptr, nullptr, nullptr));
        if (!scaler_)
            throw RecordingError("could not convert pictures for the H.264 encoder");
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // The source is full-range RGB and the result limited-range BT.709, matching the tags on
        // the codec and the frame; a mismatch would show as shifted colours. The last three values
        // leave brightness, contrast and saturation unchanged.
        sws_setColorspaceDetails(scaler_.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }

    void openAudio() {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            throw RecordingError("this system has no AAC encoder");
        if (settings_.audioChannels > 8)
            throw RecordingError("the recording cannot hold more than 8 channels of sound");
        // The input's rate is kept if the encoder lists it, so 44100 stays 44100; any other rate,
        // such as 50000, is resampled to this one.
        int rate = 48000;
        for (const int* supported = codec->supported_samplerates; supported && *supported; ++supported)
            if (*supported == settings_.audioSampleRate)
                rate = settings_.audioSampleRate;
        audio_.reset(avcodec_alloc_context3(codec));
        audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio_->sample_rate = rate;
        audio_->ch_layout = layoutFor(settings_.audioChannels);
        audio_->bit_rate = settings_.audioBitRate;
        audio_->time_base = {1, rate};
        if (output_->oformat->flags & AVFMT_GLOBALHEADER)
            audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(audio_.get(), codec, nullptr), "could not open the AAC encoder");
        audioStream_ = avformat_new_stream(output_.get(), nullptr);
        check(avcodec_parameters_from_context(audioStream_->codecpar, audio_.get()),
              "could not set up the sound");
        audioStream_->time_base = audio_->time_base;

        SwrContext* resampler = nullptr;
        AVChannelLayout layout = layoutFor(settings_.audioChannels);
        check(swr_alloc_set_opts2(&resampler, &layout, AV_SAMPLE_FMT_FLTP, rate, &layout, AV_SAMPLE_FMT_FLT,
                                  settings_.audioSampleRate, 0, nullptr),
              "could not set up the resampler");
        resampler_.reset(resampler);
        // Resample even at equal rates, so that the rate can be nudged to follow the clock.
        av_opt_set_int(resampler_.get(), "flags", SWR_FLAG_RESAMPLE, 0);
        check(swr_init(resampler_.get()), "could not set up the resampler");
        // Room for a second of sound to begin with; the queue grows when more is written.
        fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, settings_.audioChannels, rate));
        sound_.reset(av_frame_alloc());
        sound_->format = AV_SAMPLE_FMT_FLTP;
        sound_->ch_layout = layoutFor(settings_.audioChannels);
        sound_->sample_rate = rate;
        sound_->nb_samples = audio_->frame_size;
        check(av_frame_get_buffer(sound_.get(), 0), "could not make a sound frame");
    }

    // Null input with no frames flushes the samples the resampler still holds; finish() uses that.
    void convert(const std::uint8_t* interleaved, int frames) {
        const int capacity = swr_get_out_samples(resampler_.get(), frames) + 64;
        ensurePlanes(capacity);
        const std::uint8_t* in[1] = {interleaved};
        const int made = swr_convert(resampler_.get(), planePointers_.data(), capacity,
                                     interleaved ? in : nullptr, frames);
        check(made, "could not resample the sound");
        writeFifo(made);
        drainFifo(false);
    }

    // Goes through the same queue as real sound, so produced_ counts it and the next prediction is
    // right. Steps keep the planes small: 10000 samples are written as 4096, 4096 and 1808.
    void writeSilence(std::int64_t frames) {
        while (frames > 0) {
            const int step = static_cast<int>(std::min<std::int64_t>(frames, 4096));
            ensurePlanes(step);
            for (auto& plane : planes_)
                std::fill_n(plane.begin(), step, 0.0F);
            writeFifo(step);
            frames -= step;
        }
        drainFifo(false);
    }

    void ensurePlanes(int frames) {
        planes_.resize(settings_.audioChannels);
        planePointers_.resize(settings_.audioChannels);
        for (int c = 0; c < settings_.audioChannels; ++c) {
            if (static_cast<int>(planes_[c].size()) < frames)
                planes_[c].resize(frames);
            // Set again on each call, since a resize may have moved the samples.
            planePointers_[c] = reinterpret_cast<std::uint8_t*>(planes_[c].data());
        }
    }

    void writeFifo(int frames) {
        if (frames <= 0)
            return;
        if (av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planePointers_.data()), frames) <
            frames)
            throw RecordingError("could not queue the sound");
        produced_ += frames;
    }

    // The encoder takes frames of a fixed size. With a size of 1024 and 2500 samples queued, two
    // frames go out and 452 samples wait; when `all` is set, these go too, followed by 572 zeros.
    void drainFifo(bool all) {
        const int size = audio_->frame_size;
        while (av_audio_fifo_size(fifo_.get()) >= size || (all && av_audio_fifo_size(fifo_.get()) > 0)) {
            check(av_frame_make_writable(sound_.get()), "could not encode the sound");
            const int available = std::min(size, av_audio_fifo_size(fifo_.get()));
            av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(sound_->data), available);
            for (int c = 0; c < settings_.audioChannels; ++c)
                std::fill(reinterpret_cast<float*>(sound_->data[c]) + available,
                          reinterpret_cast<float*>(sound_->data[c]) + size, 0.0F);
            sound_->nb_samples = size;
            // Timestamps count samples and have no gaps; pauses in the sound are filled with
            // silence before they get here.
            sound_->pts = soundPts_;
            soundPts_ += size;
            send(audio_.get(), audioStream_, sound_.get());
        }
    }

    // Passes one frame in and writes all packets that come out, so that the encoder has room for
    // the next. A null frame marks the end and drains it; the codec accepts no more after that.
    void send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        int result = avcodec_send_frame(codec, frame);
        check(result, "could not encode the recording");
        while (true) {
            result = avcodec_receive_packet(codec, packet_.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            check(result, "could not encode the recording");
            // From the codec's time base to the one the muxer settled on: if that is 1/15360,
            // picture 3 at 30 a second moves from 3 to 1536.
            av_packet_rescale_ts(packet_.get(), codec->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            const bool isVideo = codec == video_.get();
            check(av_interleaved_write_frame(output_.get(), packet_.get()),
                  "could not write " + settings_.path.string());
            if (isVideo)
                ++framesWritten_;
        }
    }

    Mp4WriterSettings settings_;
    // Declared before the codecs and frames, so destroyed after them. It also owns the two streams
    // that the plain pointers below refer to.
    Output output_;
    ffmpeg::Codec video_;
    ffmpeg::Codec audio_;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    ffmpeg::Frame picture_;
    ffmpeg::Frame sound_;
    ffmpeg::Packet packet_;
    ffmpeg::Scaler scaler_;
    Resampler resampler_;
    Fifo fifo_;
    std::vector<std::vector<float>> planes_;
    std::vector<std::uint8_t*> planePointers_;
    std::int64_t produced_ = 0; // sample frames handed to the AAC encoder's queue
    std::int64_t soundPts_ = 0;
    // False until some sound has found its place, and again after a jump that skips a whole
    // buffer, so that one long skip counts as one jump.
    bool placed_ = false;
    double smoothedError_ = 0;
    std::int64_t framesWritten_ = 0;
    std::int64_t soundJumps_ = 0;
};

struct Mp4Writer::Shared {
    enum class Ending { None, Finish, Cancel };
    struct Picture {
        int slot;
        std::int64_t index;
        RowOrder rows;
    };

    Mp4WriterSettings settings;
    fs::path partPath;
    fs::path rewritePath;

    // Guards freeSlots, ready, ending, cancelRequested and done. The counters and flags outside it
    // are atomic.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable space;
    // Each slot's number is in freeSlots, in ready, or with the one side that took it out. That
    // side alone touches the pixels, so copying and encoding need no lock.
    std::vector<std::vector<std::byte>> slots;
    std::vector<int> freeSlots;
    std::deque<Picture> ready;
    // Set once, by the first finish() or cancel(), and not changed after; a later cancel() works
    // through cancelRequested.
    Ending ending = Ending::None;
    bool cancelRequested = false;
    bool done = false;

    SampleRing ring;
    std::int64_t lastIndex = -1; // main thread's
    std::atomic<bool> failed{false};
    std::atomic<bool> ended{false}; // the thread takes no more sound
    std::atomic<std::int64_t> framesWritten{0};
    std::atomic<std::int64_t> framesDropped{0};
    std::atomic<std::int64_t> sampleBuffersDropped{0};
    std::atomic<std::int64_t> soundJumps{0};

    Promise<fs::path> finished;
    Promise<void> cancelled;
    std::thread thread;

    Shared(Mp4WriterSettings s, std::size_t ringSamples)
        : settings(std::move(s)), ring(std::max<std::size_t>(ringSamples, 1), 4096) {}

    // Includes the final path, since a cancel may arrive when the finished file has already been
    // renamed into place. Files that do not exist are no error.
    void deleteFiles() const {
        std::error_code ignored;
        for (const fs::path& path : {partPath, rewritePath, settings.path})
            fs::remove(path, ignored);
    }

    void run(std::unique_ptr<Encoder> encoder) {
        std::vector<float> scratch;
        std::string failure;
        // Keeps the first failure and skips all later work. The loop itself goes on, so slots and
        // ring still empty and a caller waiting for room is not stuck.
        auto guarded = [&](auto&& work) {
            if (!failure.empty())
                return;
            try {
                work();
            } catch (const std::exception& error) {
                failure = error.what();
                failed = true;
            }
        };
        auto drainSound = [&] {
            while (ring.pop(scratch, [&](std::span<const float> samples, std::int64_t timestamp) {
                guarded([&] { encoder->encodeSamples(samples, timestamp); });
                soundJumps = encoder->soundJumps();
            })) {
            }
        };
        Ending seen = Ending::None;
        while (true) {
            std::optional<Picture> picture;
            {
                std::unique_lock lock(mutex);
                // New sound does not signal `wake`, so the wait ends after 5 ms at the latest to
                // look into the ring.
                wake.wait_for(lock, std::chrono::milliseconds(5),
                              [&] { return !ready.empty() || ending != Ending::None; });
                if (!ready.empty()) {
                    picture = ready.front();
                    ready.pop_front();
                }
                // Read under the same lock as the queue. The loop is left on a pass that saw an
                // ending and no picture, so pictures queued before finish() are still encoded.
                seen = ending;
            }
            drainSound();
            if (picture) {
                guarded([&] {
                    encoder->encodePicture(slots[picture->slot], picture->index, picture->rows);
                    framesWritten = encoder->framesWritten();
                });
                {
                    const std::lock_guard lock(mutex);
                    freeSlots.push_back(picture->slot);
                }
                space.notify_all();
                continue;
            }
            if (seen != Ending::None)
                break;
        }
        // Takes in sound that was pushed after the last pass emptied the ring.
        drainSound();
        std::optional<fs::path> result;
        if (seen == Ending::Finish) {
            guarded([&] {
                encoder->finish();
                encoder.reset();
                // The fragmented file is made to last before the rewrite begins, and is removed
                // once the finished file is in place. Until then a crash leaves at least one whole
                // copy. The rename makes the new file appear complete or not at all.
                syncFile(partPath);
                rewriteWithIndexInFront(partPath, rewritePath);
                syncFile(rewritePath);
                fs::rename(rewritePath, settings.path);
                syncFile(settings.path.parent_path());
                fs::remove(partPath);
                result = settings.path;
            });
            // The ".part" file stays, as it may hold the recording up to the failure.
            if (!failure.empty()) {
                std::error_code ignored;
                fs::remove(rewritePath, ignored);
            }
        }
        encoder.reset();
        bool cancel = false;
        {
            const std::lock_guard lock(mutex);
            // Set in the same locked step that reads cancelRequested: a cancel() is either seen
            // here, and the files are deleted below, or finds `done` set and deletes them itself.
            done = true;
            cancel = cancelRequested;
        }
        // The atomic twin of `done`, for commitSamples(), which waits without the lock. The
        // notification frees a commitFrame() that waits for a slot.
        ended = true;
        space.notify_all();
        if (cancel)
            deleteFiles();
        // The task holds copies and no reference to Shared, since the writer may be gone by the
        // time the main thread runs it.
        main_queue::post([path = settings.path, result, failure, cancel, finished = finished,
                          cancelled = cancelled]() mutable {
            if (cancel) {
                finished.reject(RecordingError("the recording was cancelled"));
                cancelled.resolve();
            } else if (result) {
                finished.resolve(*result);
            } else {
                log::error("recording " + path.string() + " failed: " + failure);
                finished.reject(RecordingError(failure.empty() ? "the recording failed" : failure));
            }
        });
    }
};

Mp4Writer::Mp4Writer(Mp4WriterSettings settings) {
    ffmpeg::initialise();
    // The encoder's 4:2:0 format stores colour at half the width and height, so both must be even.
    if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2)
        throw RecordingError("a recording's width and height must be even and positive");
    if (settings.frameRate <= 0 || settings.frameRate > 240)
        throw RecordingError("a recording's frame rate must lie in 1..240");
    if (settings.audioSampleRate < 0 || settings.audioChannels < 0)
        throw RecordingError("a recording's sound settings must not be negative");
    // Four seconds of sound: 48000 Hz in stereo makes 384000 floats. Without sound this is zero,
    // and Shared raises it to one.
    const auto ringSamples = static_cast<std::size_t>(settings.audioSampleRate) *
                             static_cast<std::size_t>(settings.audioChannels) * 4;
    shared_ = std::make_shared<Shared>(std::move(settings), ringSamples);
    Shared& shared = *shared_;
    shared.partPath = besideWithSuffix(shared.settings.path, ".part");
    shared.rewritePath = besideWithSuffix(shared.settings.path, ".rewrite");
    std::unique_ptr<Encoder> encoder;
    try {
        encoder = std::make_unique<Encoder>(shared.settings, shared.partPath);
    } catch (...) {
        // A file that could not even take its header (a full disk) is no recording.
        std::error_code ignored;
        fs::remove(shared.partPath, ignored);
        throw;
    }
    // All picture memory is taken up front: at 1920 x 1080 a slot is 8294400 bytes, and six come
    // to about 50 MB.
    const std::size_t bytes = static_cast<std::size_t>(shared.settings.width) * shared.settings.height * 4;
    for (int i = 0; i < queuedPictures; ++i) {
        shared.slots.emplace_back(bytes);
        shared.freeSlots.push_back(i);
    }
    // The thread refers to Shared without owning it, which holds because the destructor joins it
    // before shared_ is released.
    shared.thread =
        std::thread([&shared, encoder = std::move(encoder)]() mutable { shared.run(std::move(encoder)); });
}

Mp4Writer::~Mp4Writer() {
    // Has no effect on an ending already chosen, so a cancelled recording stays cancelled. The
    // destructor then blocks until the thread has written or deleted its files.
    finish();
    waitUntilDone();
}

FrameSize Mp4Writer::frameSize() const {
    return {shared_->settings.width, shared_->settings.height};
}

const fs::path& Mp4Writer::path() const {
    return shared_->settings.path;
}

namespace {
std::int64_t frameIndex(Duration timestamp, int frameRate) {
    // Rounds to the nearest picture: at 30 a second, 33 ms gives 0.99 and so 1, and 50 ms gives
    // 1.5 and so 2.
    return static_cast<std::int64_t>(std::llround(static_cast<double>(timestamp.count()) * frameRate / 1e9));
}
} // namespace

bool Mp4Writer::wantsFrame(Duration timestamp) const {
    // Uses the same rounding as commitFrame(), so a caller can ask before preparing the pixels.
    // Two timestamps that round to one index yield one picture.
    return frameIndex(timestamp, shared_->settings.frameRate) > shared_->lastIndex;
}

bool Mp4Writer::commitFrame(std::span<const std::byte> rgba, Duration timestamp, RowOrder rows) {
    Shared& shared = *shared_;
    const std::size_t bytes = static_cast<std::size_t>(shared.settings.width) * shared.settings.height * 4;
    if (rgba.size() != bytes)
        throw RecordingError("a recorded picture must be " + std::to_string(shared.settings.width) + " x " +
                             std::to_string(shared.settings.height) + " RGBA pixels");
    const std::int64_t index = frameIndex(timestamp, shared.settings.frameRate);
    if (index <= shared.lastIndex || shared.failed)
        return false;
    int slot = -1;
    {
        std::unique_lock lock(shared.mutex);
        if (shared.ending != Shared::Ending::None)
            return false;
        // The thread hands slots back even after a failure, and `done` covers its end, so this
        // wait does not outlast the thread.
        if (shared.freeSlots.empty() && shared.settings.whenQueueFull == WhenQueueFull::Wait)
            shared.space.wait(lock, [&] { return !shared.freeSlots.empty() || shared.done; });
        if (shared.freeSlots.empty()) {
            // lastIndex is left as it was, so a later picture with the same index may still be
            // taken.
            ++shared.framesDropped;
            return false;
        }
        slot = shared.freeSlots.back();
        shared.freeSlots.pop_back();
    }
    // Copied outside the lock, so the encoding thread is not held up; the slot is in neither list
    // and belongs to this call.
    std::copy(rgba.begin(), rgba.end(), shared.slots[slot].begin());
    {
        const std::lock_guard lock(shared.mutex);
        shared.ready.push_back({slot, index, rows});
    }
    shared.wake.notify_one();
    shared.lastIndex = index;
    return true;
}

void Mp4Writer::commitSamples(std::span<const float> interleaved, Duration timestamp) {
    Shared& shared = *shared_;
    if (shared.settings.audioSampleRate == 0 || shared.settings.audioChannels == 0 || shared.failed)
        return;
    // A refused buffer is either dropped and counted or tried again until the thread has made
    // room. After a failure the thread still empties the ring, so the retries end.
    while (!shared.ring.push(interleaved, timestamp.count())) {
        if (shared.settings.whenQueueFull == WhenQueueFull::Drop || shared.ended) {
            ++shared.sampleBuffersDropped;
            return;
        }
        std::this_thread::yield();
    }
}

Promise<fs::path> Mp4Writer::finish() {
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->ending == Shared::Ending::None)
            shared_->ending = Shared::Ending::Finish;
    }
    shared_->wake.notify_one();
    return shared_->finished;
}

Promise<void> Mp4Writer::cancel() {
    bool alreadyDone = false;
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->ending == Shared::Ending::None)
            shared_->ending = Shared::Ending::Cancel;
        // True for the first cancel() after the thread's last look at cancelRequested. Later calls
        // find the request set and just return the same promise.
        alreadyDone = shared_->done && !shared_->cancelRequested;
        shared_->cancelRequested = true;
    }
    shared_->wake.notify_one();
    if (alreadyDone) {
        // The writer has let go already: its settlement may still be queued, so delete after it.
        auto shared = shared_;
        main_queue::post([shared] {
            shared->deleteFiles();
            shared->cancelled.resolve();
        });
    }
    return shared_->cancelled;
}

void Mp4Writer::waitUntilDone() {
    // A second call finds the thread joined and returns at once. The promises settle later, when
    // the main queue runs.
    if (shared_->thread.joinable())
        shared_->thread.join();
}

std::int64_t Mp4Writer::framesWritten() const {
    return shared_->framesWritten;
}
std::int64_t Mp4Writer::framesDropped() const {
    return shared_->framesDropped;
}
std::int64_t Mp4Writer::sampleBuffersDropped() const {
    return shared_->sampleBuffersDropped;
}
std::int64_t Mp4Writer::soundJumps() const {
    return shared_->soundJumps;
}

namespace {

// Where the last whole fragment of a fragmented file ends: after the header boxes and every
// fragment (its "moof" and the "mdat" that follows) that reached the file in full. None when not
// one fragment did. A file cut off while a fragment was being written ends in a part of one.
std::optional<std::uintmax_t> endOfWholeFragments(const fs::path& path) {
    // Walks the top-level boxes, reading just their heads. With boxes of 28 and 800 bytes, a
    // "moof" of 200 and an "mdat" of 5000, the first fragment ends at 6028. If another "moof" of
    // 200 follows and then an "mdat" that claims 5000 with 3000 bytes left, the walk stops and
    // 6028 is the answer.
    std::ifstream file(path, std::ios::binary);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (!file || error)
        return std::nullopt;
    std::optional<std::uintmax_t> end;
    bool inFragment = false;
    std::uintmax_t at = 0;
    while (at + 8 <= size) {
        unsigned char head[16];
        file.seekg(static_cast<std::streamoff>(at));
        if (!file.read(reinterpret_cast<char*>(head), 8))
            break;
        auto bigEndian = [&](int from, int count) {
            std::uintmax_t value = 0;
            for (int i = 0; i < count; ++i)
                value = value << 8 | head[from + i];
            return value;
        };
        // A box starts with its size, head included, as four big-endian bytes, then four letters
        // of type. A size of 1 means that the real size follows in eight more bytes.
        std::uintmax_t boxSize = bigEndian(0, 4);
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        if (boxSize == 1) {
            if (at + 16 > size || !file.read(reinterpret_cast<char*>(head + 8), 8))
                break;
            boxSize = bigEndian(8, 8);
        }
        // A size below 8 could not even hold the head and might keep the walk in place. Comparing
        // with what is left, not adding to `at`, avoids overflow with a huge size.
        if (boxSize < 8 || boxSize > size - at)
            break;
        at += boxSize;
        if (type == "moof") {
            inFragment = true;
        } else if (type == "mdat" && inFragment) {
            inFragment = false;
            end = at;
        }
    }
    return end;
}

bool endsWith(const fs::path& path, std::string_view suffix) {
    return path.filename().string().ends_with(suffix);
}

} // namespace

std::vector<fs::path> removeRecordingLeftovers(const fs::path& folder) {
    // Collected first and removed after the loop, so the folder does not lose entries while it is
    // being read. A folder that cannot be read gives an empty list.
    std::vector<fs::path> leftovers;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file(error))
            continue;
        if (endsWith(path, ".mp4.rewrite")) {
            leftovers.push_back(path);
        } else if (endsWith(path, ".mp4.part")) {
            fs::path finished = path;
            // Drops the last extension: "a.mp4.part" becomes "a.mp4".
            finished.replace_extension();
            const auto whole = endOfWholeFragments(path);
            // With the finished file there, the part is a spare copy; without one whole fragment
            // there is nothing to keep. Otherwise the part stays under its name, cut back if it
            // ends in a broken fragment, and is not in the returned list.
            if (fs::exists(finished, error) || !whole) {
                leftovers.push_back(path);
            } else if (*whole < entry.file_size(error)) {
                fs::resize_file(path, *whole, error);
                log::info("Cut " + path.string() +
                          " to its last whole fragment, where the recording was cut off");
            }
        }
    }
    for (const auto& leftover : leftovers) {
        fs::remove(leftover, error);
        log::info("Removed " + leftover.string() + ", left by a recording that was cut off");
    }
    return leftovers;
}

} // namespace pelmora::media
