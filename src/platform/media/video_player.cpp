/*
 * Plays a video by decoding it on its own thread and handing RGBA pictures and events to the main
 * thread. The public methods leave requests in Control under its mutex and wake the thread, whose
 * loop opens, seeks and plays. Results travel back as posted changes to Facts, so the getters read
 * Facts without a lock. Pictures are paced by the app's clock, while sound met along the way is
 * queued to SDL. Seeks are numbered, so a picture decoded before the newest one is dropped on
 * arrival.
 */
#include "platform/media/video_player.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/base/clock.h"
#include "platform/base/main_queue.h"
#include "platform/media/ffmpeg_handles.h"
#include "platform/media/sdl_audio.h"

namespace pelmora::media {

namespace fs = std::filesystem;

// The state that the getters report. The decoding thread holds it only weakly and changes it only
// through the main queue, so it trails what that thread is doing.
struct VideoPlayer::Facts {
    VideoPlayerEvents events;
    bool prepared = false;
    bool playing = false;
    bool looping = false;
    std::int64_t frame = 0;
    double time = 0;
    std::int64_t frameCount = 0;
    double frameRate = 0;
    int width = 0;
    int height = 0;
    std::shared_ptr<const VideoPicture> picture;
    // Seeks asked for so far; a picture decoded before the last of them is not shown.
    std::uint64_t seeksAsked = 0;
};

// Requests to the decoding thread, guarded by the mutex. prepare and seek are slots, not queues: a
// newer request replaces one not yet picked up, so a quick run of seeks costs one decode.
struct VideoPlayer::Control {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<fs::path> prepare;
    std::optional<std::int64_t> seek;
    std::uint64_t seeksAsked = 0;
    bool playing = false;
    bool looping = false;
    bool quit = false;
    std::thread thread;
};

namespace {

struct FreeResampler {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

// Sound out through SDL; silent where SDL has no output device.
class SoundOutput {
public:
    // No callback is set, which puts SDL in queueing mode. Only the frequency may differ from the
    // request, so samples stay stereo floats and rate() gives the frequency to resample to. SDL
    // opens a device paused; setPlaying(true) starts it.
    SoundOutput() {
        if (!audio_)
            return;
        SDL_AudioSpec wanted{};
        wanted.freq = 48000;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    ~SoundOutput() {
        if (device_)
            SDL_CloseAudioDevice(device_);
    }
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    bool available() const { return device_ != 0; }
    int rate() const { return spec_.freq; }
    void queue(const float* samples, int frames) {
        // A frame is one sample for each of the two channels: 1024 frames are 1024 * 2 * 4 = 8192
        // bytes.
        if (device_)
            SDL_QueueAudio(device_, samples, static_cast<Uint32>(frames * 2 * sizeof(float)));
    }
    void clear() {
        if (device_)
            SDL_ClearQueuedAudio(device_);
    }
    void setPlaying(bool playing) {
        if (device_)
            SDL_PauseAudioDevice(device_, playing ? 0 : 1);
    }

private:
    // Declared before the device, so the subsystem is up before the constructor opens it and is
    // released only after the destructor has closed it.
    SdlAudio audio_;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
};

} // namespace

// The decoding thread's side.
class PlayerThread {
public:
    PlayerThread(std::shared_ptr<VideoPlayer::Control> control, std::weak_ptr<VideoPlayer::Facts> facts,
                 VideoPlayerOptions options)
        : control_(std::move(control)),
          facts_(std::move(facts)),
          wantSound_(options.sound),
          rows_(options.rows) {}

    // Takes the waiting requests in one go, then acts on them without the lock: open, seek, play
    // or pause, and at most one frame before looking again. An exception from any of these closes
    // the file and is reported as an error event, and the thread lives on for the next prepare.
    void run() {
        while (true) {
            std::optional<fs::path> prepare;
            std::optional<std::int64_t> seek;
            bool playing = false;
            {
                std::unique_lock lock(control_->mutex);
                // Besides new requests, two mismatches wake the thread: playing is wanted and a
                // file is open, or a pause is wanted and playing_ is still set. Play without a
                // file leaves it asleep instead of spinning.
                control_->wake.wait(lock, [&] {
                    return control_->quit || control_->prepare || control_->seek ||
                           (control_->playing && input_) || (!control_->playing && playing_);
                });
                if (control_->quit)
                    break;
                prepare = std::exchange(control_->prepare, std::nullopt);
                seek = std::exchange(control_->seek, std::nullopt);
                // A prepare drops the seek that it finds waiting, and counts for it.
                if (prepare || seek)
                    seeksDone_ = control_->seeksAsked;
                playing = control_->playing;
                looping_ = control_->looping;
            }
            try {
                if (prepare)
                    open(*prepare);
                // A seek with no file open ends here and also takes back a waiting play.
                if (!input_) {
                    const std::lock_guard lock(control_->mutex);
                    control_->playing = false;
                    continue;
                }
                if (seek) {
                    seekTo(*seek);
                    // Posted after the picture of the seek, and even if a newer seek makes that
                    // picture stale. Jumps the player makes itself, when looping or replaying, do
                    // not report it.
                    post([](VideoPlayer::Facts& facts) {
                        if (facts.events.seekCompleted)
                            facts.events.seekCompleted();
                    });
                }
                setPlaying(playing);
                if (playing_)
                    playOneFrame();
            } catch (const std::exception& error) {
                fail(error.what());
            }
        }
        // The sound device has to go while this thread can still call SDL, so before its SDL data
        // is cleaned up.
        close();
        sound_.reset();
        // SDL keeps data for each thread that calls it; this one is not SDL's own.
        SDL_TLSCleanup();
    }

private:
    // Runs the change on the main thread if the player still exists. The locked pointer keeps
    // Facts alive until the change returns, even when an event handler destroys the player.
    template <class Change>
    void post(Change change) {
        main_queue::post([facts = facts_, change = std::move(change)] {
            if (const auto alive = facts.lock())
                change(*alive);
        });
    }

    void fail(const std::string& message) {
        close();
        {
            // The play request is withdrawn as well, so that a later file does not start because
            // of it.
            const std::lock_guard lock(control_->mutex);
            control_->playing = false;
        }
        post([message](VideoPlayer::Facts& facts) {
            facts.prepared = false;
            facts.playing = false;
            if (facts.events.error)
                facts.events.error(message);
        });
    }

    // Returns to the state without a file; safe to repeat. The sound output is kept for the next
    // file and only emptied, so the device is not opened again for each video.
    void close() {
        atEnd_ = false;
        pending_.reset();
        videoDecoder_.reset();
        audioDecoder_.reset();
        input_.reset();
        resampler_.reset();
        scaler_.reset();
        playing_ = false;
        if (sound_)
            sound_->clear();
    }

    // Replaces the current file and shows its first picture without playing. Until input_ is set,
    // the local handle owns the file, so a throw releases it. The prepared event is posted before
    // the first picture is decoded, so the sizes and rates in Facts are in place when frameReady
    // comes.
    void open(const fs::path& source) {
        close();
        ffmpeg::initialise();
        AVFormatContext* raw = nullptr;
        if (avformat_open_input(&raw, source.c_str(), nullptr, nullptr) < 0)
            throw std::runtime_error("cannot open the video " + source.string());
        ffmpeg::Input input(raw);
        if (avformat_find_stream_info(input.get(), nullptr) < 0)
            throw std::runtime_error("cannot read the video " + source.string());
        const AVCodec* codec = nullptr;
        videoStream_ = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (videoStream_ < 0 || !codec)
            throw std::runtime_error(source.string() + " holds no video");
        const AVStream* stream = input->streams[videoStream_];
        videoDecoder_.reset(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(videoDecoder_.get(), stream->codecpar);
        if (avcodec_open2(videoDecoder_.get(), codec, nullptr) < 0)
            throw std::runtime_error("cannot decode the video " + source.string());
        const AVRational rate = av_guess_frame_rate(input.get(), const_cast<AVStream*>(stream), nullptr);
        // An unknown rate becomes 0, which the frame arithmetic checks for before dividing.
        frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        timeBase_ = av_q2d(stream->time_base);
        // Streams need not begin at 0; this offset is subtracted from picture times and added back
        // for seeks.
        startTime_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time * timeBase_ : 0;
        double duration = stream->duration > 0 ? stream->duration * timeBase_ : 0;
        if (duration <= 0 && input->duration > 0)
            duration = static_cast<double>(input->duration) / AV_TIME_BASE;
        // Without a count in the container it is estimated: 10 seconds at 30 frames a second give
        // 300.
        frameCount_ = stream->nb_frames > 0 ? stream->nb_frames
                                            : static_cast<std::int64_t>(std::llround(duration * frameRate_));
        openSound(input.get());
        input_ = std::move(input);
        const int width = videoDecoder_->width;
        const int height = videoDecoder_->height;
        post([width, height, count = frameCount_, rate = frameRate_](VideoPlayer::Facts& facts) {
            facts.width = width;
            facts.height = height;
            facts.frameCount = count;
            facts.frameRate = rate;
            facts.frame = 0;
            facts.time = 0;
            facts.prepared = true;
            if (facts.events.prepared)
                facts.events.prepared();
        });
        if (!decodePicture())
            throw std::runtime_error("the video " + source.string() + " has no picture");
        present();
    }

    // Sets up sound if it can. Every failure returns quietly with audioStream_ at -1, which
    // matches no packet, so the video plays silently rather than failing.
    void openSound(AVFormatContext* input) {
        audioStream_ = -1;
        if (!wantSound_)
            return;
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (index < 0 || !codec)
            return;
        if (!sound_)
            sound_ = std::make_unique<SoundOutput>();
        if (!sound_->available())
            return;
        audioDecoder_.reset(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(audioDecoder_.get(), input->streams[index]->codecpar);
        if (avcodec_open2(audioDecoder_.get(), codec, nullptr) < 0) {
            audioDecoder_.reset();
            return;
        }
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* resampler = nullptr;
        if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLT, sound_->rate(),
                                &audioDecoder_->ch_layout, audioDecoder_->sample_fmt,
                                audioDecoder_->sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0) {
            swr_free(&resampler);
            audioDecoder_.reset();
            return;
        }
        resampler_.reset(resampler);
        // Set last, once decoder, resampler and device are all ready, because handleSound relies
        // on all three.
        audioStream_ = index;
    }

    void handleSound(const AVPacket* packet) {
        if (!audioDecoder_ || avcodec_send_packet(audioDecoder_.get(), packet) < 0)
            return;
        ffmpeg::Frame frame(av_frame_alloc());
        while (avcodec_receive_frame(audioDecoder_.get(), frame.get()) == 0) {
            if (!playing_)
                continue; // sound decoded while seeking or paused is not heard
            // The bound covers samples the resampler still holds from earlier calls, so the output
            // can exceed what this frame alone would give. The buffer has two floats for each of
            // them.
            const int capacity = swr_get_out_samples(resampler_.get(), frame->nb_samples) + 16;
            soundBuffer_.resize(static_cast<std::size_t>(capacity) * 2);
            auto* out = reinterpret_cast<std::uint8_t*>(soundBuffer_.data());
            const int made =
                swr_convert(resampler_.get(), &out, capacity,
                            const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
            if (made > 0)
                sound_->queue(soundBuffer_.data(), made);
        }
    }

    // Decodes the next picture into pending_; false at the end.
    bool decodePicture() {
        if (!pending_)
            pending_.reset(av_frame_alloc());
        ffmpeg::Packet packet(av_packet_alloc());
        while (true) {
            // Asks the decoder before reading, since one packet can yield several pictures or
            // none. Each call first empties pending_, so after the end it holds no picture.
            const int received = avcodec_receive_frame(videoDecoder_.get(), pending_.get());
            if (received == 0) {
                hasPending_ = true;
                return true;
            }
            if (received == AVERROR_EOF) {
                hasPending_ = false;
                return false;
            }
            const int read = av_read_frame(input_.get(), packet.get());
            // An empty packet tells the decoder that no more input comes. It then gives out the
            // pictures it was still holding back, and only after them reports the end. A read
            // error is treated like the end of the file.
            if (read < 0) {
                avcodec_send_packet(videoDecoder_.get(), nullptr);
                continue;
            }
            if (packet->stream_index == videoStream_)
                avcodec_send_packet(videoDecoder_.get(), packet.get());
            else if (packet->stream_index == audioStream_)
                handleSound(packet.get());
            av_packet_unref(packet.get());
        }
    }

    // Seconds from the start of the stream. With a time base of 1/1000 and a start of 0.04,
    // timestamp 540 gives 0.54 - 0.04 = 0.5.
    double pendingTime() const {
        const std::int64_t pts = pending_->best_effort_timestamp;
        return pts == AV_NOPTS_VALUE ? 0 : pts * timeBase_ - startTime_;
    }
    std::int64_t frameAt(double time) const {
        // Rounds because containers round timestamps: at 30 frames a second, frame 1 may be
        // stamped 0.033, and 0.033 * 30 = 0.99 would be cut down to 0.
        return frameRate_ > 0 ? static_cast<std::int64_t>(std::llround(time * frameRate_)) : 0;
    }

    // Converts pending_ into a new RGBA picture and posts it. Each picture has its own memory, so
    // the main thread can read one while the next is being made.
    void present() {
        const AVFrame* frame = pending_.get();
        auto picture = std::make_shared<VideoPicture>();
        picture->width = frame->width;
        picture->height = frame->height;
        picture->time = pendingTime();
        picture->frame = frameAt(picture->time);
        picture->rgba.resize(static_cast<std::size_t>(frame->width) * frame->height * 4);
        // The call either returns the context it was given or frees it and makes another for the
        // new size or format, so ownership is handed over first and the result taken back.
        scaler_.reset(sws_getCachedContext(
            scaler_.release(), frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
            frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler_)
            throw std::runtime_error("cannot convert the video's pictures");
        const int space = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
        const int* table = sws_getCoefficients(space);
        // The output is full-range RGB; the two last values are contrast and saturation, 1.0 in
        // 16.16 fixed point.
        sws_setColorspaceDetails(scaler_.get(), table, frame->color_range == AVCOL_RANGE_JPEG, table, 1, 0,
                                 1 << 16, 1 << 16);
        std::uint8_t* planes[1] = {picture->rgba.data()};
        int strides[1] = {frame->width * 4};
        // Starts at the last row and steps backwards. For 2 x 3 pixels a row is 8 bytes, so rows
        // are written at offsets 16, 8 and 0.
        if (rows_ == RowOrder::BottomUp) {
            planes[0] += static_cast<std::ptrdiff_t>(frame->width) * 4 * (frame->height - 1);
            strides[0] = -strides[0];
        }
        sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
        shownTime_ = picture->time;
        hasPending_ = false;
        post([picture = std::shared_ptr<const VideoPicture>(std::move(picture)),
              seeks = seeksDone_](VideoPlayer::Facts& facts) {
            // If the third seek has been asked for and this picture was made under the second, 2 <
            // 3 drops it, and frame() does not jump back for a moment.
            if (seeks < facts.seeksAsked)
                return;
            facts.picture = picture;
            facts.frame = picture->frame;
            facts.time = picture->time;
            if (facts.events.frameReady)
                facts.events.frameReady(picture->frame);
        });
    }

    // Shows the frame asked for, or the last one if the stream ends sooner. Compressed video can
    // only be entered at a key frame: for frame 100 with a key frame at 90, frames 90 to 99 are
    // decoded and passed over. Also clears atEnd_, so playing goes on from here.
    void seekTo(std::int64_t frame) {
        atEnd_ = false;
        if (frameCount_ > 0)
            frame = std::clamp<std::int64_t>(frame, 0, frameCount_ - 1);
        frame = std::max<std::int64_t>(frame, 0);
        const double target = frameRate_ > 0 ? static_cast<double>(frame) / frameRate_ : 0;
        const auto timestamp = static_cast<std::int64_t>((target + startTime_) / timeBase_);
        av_seek_frame(input_.get(), videoStream_, timestamp, AVSEEK_FLAG_BACKWARD);
        // Drops pictures buffered from the old position, and lets a decoder that has reported its
        // end accept packets again.
        avcodec_flush_buffers(videoDecoder_.get());
        if (audioDecoder_)
            avcodec_flush_buffers(audioDecoder_.get());
        if (sound_)
            sound_->clear();
        // Decode on from the key frame before to the frame asked for, or the last one.
        ffmpeg::Frame last(av_frame_alloc());
        bool haveLast = false;
        while (decodePicture()) {
            if (frameAt(pendingTime()) >= frame)
                break;
            // Moving a frame does not release what the target held, so that comes first. The move
            // leaves pending_ empty and ready for the next picture. The last one is kept because
            // reaching the end empties pending_.
            av_frame_unref(last.get());
            av_frame_move_ref(last.get(), pending_.get());
            haveLast = true;
        }
        if (!hasPending_ && haveLast) {
            av_frame_move_ref(pending_.get(), last.get());
            hasPending_ = true;
        }
        if (hasPending_)
            present();
        rebase();
    }

    // Brings the thread in line with the request. Play after the end starts over from frame 0.
    // Rebasing leaves out the time spent paused; without it, the frames of that time would all be
    // due at once.
    void setPlaying(bool playing) {
        if (playing == playing_)
            return;
        if (playing && atEnd_)
            seekTo(0);
        playing_ = playing;
        if (sound_)
            sound_->setPlaying(playing);
        post([playing](VideoPlayer::Facts& facts) {
            facts.playing = playing;
            if (playing && facts.events.started)
                facts.events.started();
        });
        rebase();
    }

    // The shown frame's time is now.
    void rebase() { rebasedAt_ = clock::sinceStart() - seconds(shownTime_); }
    static Duration seconds(double value) { return std::chrono::duration_cast<Duration>(Seconds(value)); }

    // Waits for the next picture's time and shows it. A late picture is shown at once, not
    // skipped, until playback has caught up. The loop point is reported at the end whether or not
    // the video loops.
    void playOneFrame() {
        if (!hasPending_ && !decodePicture()) {
            post([](VideoPlayer::Facts& facts) {
                if (facts.events.loopPointReached)
                    facts.events.loopPointReached();
            });
            if (looping_) {
                seekTo(0);
                return;
            }
            {
                // Without withdrawing the request, the next pass of the loop would take it for a
                // new play and start over.
                const std::lock_guard lock(control_->mutex);
                control_->playing = false;
            }
            setPlaying(false);
            atEnd_ = true;
            return;
        }
        const Duration due = rebasedAt_ + seconds(pendingTime());
        // Wait for the frame's time, but wake for any command.
        while (clock::sinceStart() < due) {
            // Short sleeps, reading the app's clock again after each, so a clock that is stepped
            // by hand is followed too.
            std::unique_lock lock(control_->mutex);
            const bool interrupted = control_->wake.wait_for(lock, std::chrono::milliseconds(2), [&] {
                return control_->quit || control_->prepare || control_->seek || !control_->playing;
            });
            // The decoded picture stays in pending_ with hasPending_ set, so after a pause it is
            // shown without being skipped.
            if (interrupted)
                return;
        }
        present();
    }

    std::shared_ptr<VideoPlayer::Control> control_;
    std::weak_ptr<VideoPlayer::Facts> facts_;
    bool wantSound_;
    RowOrder rows_;
    std::unique_ptr<SoundOutput> sound_;
    ffmpeg::Input input_;
    ffmpeg::Codec videoDecoder_;
    ffmpeg::Codec audioDecoder_;
    std::unique_ptr<SwrContext, FreeResampler> resampler_;
    ffmpeg::Scaler scaler_;
    ffmpeg::Frame pending_;
    // Whether pending_ holds a picture not yet shown; the frame object itself outlives its
    // picture.
    bool hasPending_ = false;
    std::vector<float> soundBuffer_;
    int videoStream_ = -1;
    int audioStream_ = -1;
    double frameRate_ = 0;
    double timeBase_ = 0;
    double startTime_ = 0;
    std::int64_t frameCount_ = 0;
    double shownTime_ = 0;
    // The app clock's time at which the stream's time 0 would have been shown.
    Duration rebasedAt_{0};
    bool playing_ = false;
    bool looping_ = false;
    std::uint64_t seeksDone_ = 0;
    bool atEnd_ = false;
};

VideoPlayer::VideoPlayer(VideoPlayerEvents events, VideoPlayerOptions options)
    : facts_(std::make_shared<Facts>()), control_(std::make_shared<Control>()) {
    facts_->events = std::move(events);
    control_->thread =
        std::thread([worker = std::make_shared<PlayerThread>(control_, facts_, options)] { worker->run(); });
}

// Waits for the thread to finish its current step, such as opening a file. A std::thread destroyed
// without being joined would end the program. Changes still in the main queue then find Facts gone
// and do nothing.
VideoPlayer::~VideoPlayer() {
    {
        const std::lock_guard lock(control_->mutex);
        control_->quit = true;
    }
    control_->wake.notify_all();
    control_->thread.join();
}

namespace {
// Changes Control under the mutex, so the thread cannot miss it between testing its condition and
// going to sleep.
template <class Change>
void command(VideoPlayer::Control& control, Change change) {
    {
        const std::lock_guard lock(control.mutex);
        change(control);
    }
    control.wake.notify_all();
}
} // namespace

// A play or seek asked for earlier was meant for the old file and is dropped; one asked for after
// this call waits until the new file is open. The old picture stays until a new one arrives.
void VideoPlayer::prepare(const fs::path& source) {
    facts_->prepared = false;
    command(*control_, [&](Control& control) {
        control.prepare = source;
        control.seek.reset();
        control.playing = false;
    });
}

bool VideoPlayer::isPrepared() const {
    return facts_->prepared;
}

void VideoPlayer::play() {
    command(*control_, [](Control& control) { control.playing = true; });
}

void VideoPlayer::pause() {
    command(*control_, [](Control& control) { control.playing = false; });
}

// Pauses and goes back to frame 0 with the file still open.
void VideoPlayer::stop() {
    command(*control_, [seeks = ++facts_->seeksAsked](Control& control) {
        control.playing = false;
        control.seek = 0;
        control.seeksAsked = seeks;
    });
}

bool VideoPlayer::isPlaying() const {
    return facts_->playing;
}

// Looping is read on each pass of the thread's loop, so a change takes effect while playing.
void VideoPlayer::setLooping(bool looping) {
    facts_->looping = looping;
    command(*control_, [looping](Control& control) { control.looping = looping; });
}

bool VideoPlayer::isLooping() const {
    return facts_->looping;
}

void VideoPlayer::seekToFrame(std::int64_t frame) {
    command(*control_, [frame, seeks = ++facts_->seeksAsked](Control& control) {
        control.seek = frame;
        control.seeksAsked = seeks;
    });
}

// Needs the frame rate, so it does nothing before a file's facts have arrived. At 30 frames a
// second, 1.5 seconds is frame 45.
void VideoPlayer::seekToTime(double seconds) {
    if (facts_->frameRate <= 0 || !std::isfinite(seconds))
        return;
    seekToFrame(static_cast<std::int64_t>(std::llround(seconds * facts_->frameRate)));
}

std::int64_t VideoPlayer::frame() const {
    return facts_->frame;
}
double VideoPlayer::time() const {
    return facts_->time;
}
std::int64_t VideoPlayer::frameCount() const {
    return facts_->frameCount;
}
double VideoPlayer::frameRate() const {
    return facts_->frameRate;
}
double VideoPlayer::length() const {
    return facts_->frameRate > 0 ? static_cast<double>(facts_->frameCount) / facts_->frameRate : 0;
}
int VideoPlayer::width() const {
    return facts_->width;
}
int VideoPlayer::height() const {
    return facts_->height;
}
// Null before the first picture. The pointer holds only until the main queue delivers the next
// one.
const VideoPicture* VideoPlayer::picture() const {
    return facts_->picture.get();
}

} // namespace pelmora::media
