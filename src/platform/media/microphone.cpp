/*
 * Hands float sound to a callback on a thread other than the caller's, either from an SDL capture
 * device or from a file decoded with FFmpeg. Microphone::open picks the source: a file in the
 * options wins over a device. With a device, SDL calls deliver(), and the device's lock guards the
 * change of callback. With a file, a thread in run() pulls decoded frames from nextFrame(),
 * converts them to interleaved floats and holds each full buffer until the clock reaches its time.
 * Both destructors call stop() first, since the callback's thread uses the object's members.
 */
#include "platform/media/microphone.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/media/ffmpeg_handles.h"
#include "platform/media/sdl_audio.h"

namespace pelmora::media {

namespace {

class DeviceMicrophone final : public Microphone {
public:
    ~DeviceMicrophone() override {
        stop();
        SDL_CloseAudioDevice(device_);
    }

    static void deliver(void* self, Uint8* stream, int length) {
        auto& microphone = *static_cast<DeviceMicrophone*>(self);
        // Pairs with the flag set under the device's lock in start() and stop(): a call that comes
        // while the flag is down leaves callback_ untouched.
        if (!microphone.running_.load(std::memory_order_acquire))
            return;
        // SDL gives the length in bytes: 4096 bytes are 1024 floats, which is 1024 frames in mono
        // or 512 in stereo.
        microphone.callback_(std::span(reinterpret_cast<float*>(stream), length / sizeof(float)),
                             microphone.spec_.channels);
    }

    const std::string& name() const override { return name_; }
    int sampleRate() const override { return spec_.freq; }
    int channels() const override { return spec_.channels; }

    void start(Callback callback) override {
        if (running_)
            return;
        // The lock keeps deliver() out while callback_ is replaced, so it cannot call a
        // half-assigned function. The device is unpaused last, when all is in place.
        SDL_LockAudioDevice(device_);
        callback_ = std::move(callback);
        running_ = true;
        SDL_UnlockAudioDevice(device_);
        SDL_PauseAudioDevice(device_, 0);
    }

    void stop() override {
        SDL_PauseAudioDevice(device_, 1);
        // Taking the device's lock waits for a callback under way.
        SDL_LockAudioDevice(device_);
        running_ = false;
        SDL_UnlockAudioDevice(device_);
    }

    // SDL calls deliver() with this object as its user data, which must be set before opening.
    static std::unique_ptr<Microphone> open(const MicrophoneOptions& options) {
        auto audio = std::make_unique<SdlAudio>();
        if (!*audio)
            return nullptr;
        // The constructor is private, so make_unique cannot reach it. The object must exist before
        // the device opens, because its address goes into userdata.
        auto microphone = std::unique_ptr<DeviceMicrophone>(new DeviceMicrophone(std::move(audio)));
        SDL_AudioSpec wanted{};
        wanted.freq = options.sampleRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 1;
        // The clamp also makes the cast to 16 bits lossless: 100000 becomes 8192, and 10 becomes
        // 64.
        wanted.samples = static_cast<Uint16>(std::clamp(options.bufferFrames, 64, 8192));
        wanted.callback = &DeviceMicrophone::deliver;
        wanted.userdata = microphone.get();
        const char* name = options.device.empty() ? nullptr : options.device.c_str();
        // SDL may change the rate and the channel count, and spec_ receives what it chose;
        // sampleRate() and channels() report that, not the request. A change of format is not
        // allowed, so SDL converts to float itself and the cast in deliver() holds.
        microphone->device_ =
            SDL_OpenAudioDevice(name, 1, &wanted, &microphone->spec_,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (microphone->device_ == 0) {
            log::info(std::string("no microphone: ") + SDL_GetError());
            return nullptr;
        }
        microphone->name_ = name ? name : "default";
        return microphone;
    }

private:
    explicit DeviceMicrophone(std::unique_ptr<SdlAudio> audio) : audio_(std::move(audio)) {}

    // Released after the destructor's body has closed the device, so SDL's audio outlives the
    // device that depends on it.
    std::unique_ptr<SdlAudio> audio_;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    std::string name_;
    Callback callback_;
    std::atomic<bool> running_{false};
};

struct FreeResampler {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

// Plays a file's sound, over and over, in buffers paced by the app's clock.
class FileMicrophone final : public Microphone {
public:
    // Each handle is owned as soon as it exists, so a throw at a later step frees the earlier ones
    // although the destructor does not run.
    explicit FileMicrophone(const MicrophoneOptions& options)
        : name_(options.file.filename().string()), bufferFrames_(std::max(16, options.bufferFrames)) {
        ffmpeg::initialise();
        AVFormatContext* raw = nullptr;
        if (avformat_open_input(&raw, options.file.c_str(), nullptr, nullptr) < 0)
            throw MicrophoneError("cannot open " + options.file.string());
        input_.reset(raw);
        if (avformat_find_stream_info(input_.get(), nullptr) < 0)
            throw MicrophoneError("cannot read " + options.file.string());
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec)
            throw MicrophoneError(options.file.string() + " has no sound");
        decoder_.reset(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(decoder_.get(), input_->streams[stream_]->codecpar);
        if (avcodec_open2(decoder_.get(), codec, nullptr) < 0)
            throw MicrophoneError("cannot decode the sound of " + options.file.string());
        rate_ = decoder_->sample_rate;
        // Sound with more than two channels is mixed down by the resampler: a 5.1 file, with six,
        // comes out as stereo. The rate stays that of the file.
        channels_ = std::clamp(decoder_->ch_layout.nb_channels, 1, 2);
        AVChannelLayout out{};
        av_channel_layout_default(&out, channels_);
        SwrContext* resampler = nullptr;
        if (rate_ <= 0 ||
            swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_FLT, rate_, &decoder_->ch_layout,
                                decoder_->sample_fmt, rate_, 0, nullptr) < 0 ||
            swr_init(resampler) < 0) {
            swr_free(&resampler);
            throw MicrophoneError("cannot convert the sound of " + options.file.string());
        }
        resampler_.reset(resampler);
    }

    ~FileMicrophone() override { stop(); }

    const std::string& name() const override { return name_; }
    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }

    void start(Callback callback) override {
        if (thread_.joinable())
            return;
        stopping_ = false;
        // Taken before the thread exists, so the time it needs to start and decode counts towards
        // the first buffer's wait instead of delaying the sound.
        const Duration start = clock::sinceStart();
        thread_ = std::thread([this, start, callback = std::move(callback)] { run(start, callback); });
    }

    void stop() override {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run(Duration start, const Callback& callback) {
        std::vector<float> buffer(static_cast<std::size_t>(bufferFrames_) * channels_);
        std::size_t filled = 0;
        std::int64_t delivered = 0;
        ffmpeg::Packet packet(av_packet_alloc());
        ffmpeg::Frame frame(av_frame_alloc());
        std::vector<float> converted;
        while (!stopping_) {
            if (!nextFrame(packet.get(), frame.get()))
                return;
            // The resampler's own bound on its output, with a little room to spare; it covers
            // samples held back from earlier frames.
            const int capacity = swr_get_out_samples(resampler_.get(), frame->nb_samples) + 16;
            converted.resize(static_cast<std::size_t>(capacity) * channels_);
            auto* out = reinterpret_cast<std::uint8_t*>(converted.data());
            const int made =
                swr_convert(resampler_.get(), &out, capacity,
                            const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
            // A failed conversion gives a negative count, which is treated as no samples. Decoded
            // frames and buffers differ in size, so a part-filled buffer carries over to the next
            // frame.
            for (int i = 0; i < std::max(made, 0) * channels_ && !stopping_; ++i) {
                buffer[filled++] = converted[i];
                if (filled < buffer.size())
                    continue;
                // A buffer is due when its last sample would have been recorded: with 1024 frames
                // at 48000 Hz, the first at 21.3 ms and the second at 42.7 ms. Counting from the
                // start, not from the previous buffer, keeps late wake-ups from adding up.
                delivered += bufferFrames_;
                const Duration due = start + std::chrono::duration_cast<Duration>(
                                                 Seconds(static_cast<double>(delivered) / rate_));
                // Short sleeps let stop() end the wait within a few milliseconds.
                while (!stopping_ && clock::sinceStart() < due)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (!stopping_)
                    callback(buffer, channels_);
                filled = 0;
            }
        }
    }

    // The next decoded frame, starting over at the end of the file.
    bool nextFrame(AVPacket* packet, AVFrame* frame) {
        // The cap on attempts ends the search in a file that keeps giving packets but no frames;
        // run() then returns.
        for (int attempts = 0; attempts < 100000 && !stopping_; ++attempts) {
            if (avcodec_receive_frame(decoder_.get(), frame) == 0)
                return true;
            // The decoder was told the file has ended and has no frames left, so rewind. A pass in
            // which it accepted no packet ends the sound, as another would go the same way.
            if (draining_) {
                draining_ = false;
                if (!sawSound_)
                    return false;
                sawSound_ = false;
                av_seek_frame(input_.get(), stream_, 0, AVSEEK_FLAG_BACKWARD);
                // After the empty packet that marks the end, the decoder refuses input until it is
                // flushed.
                avcodec_flush_buffers(decoder_.get());
                continue;
            }
            const int read = av_read_frame(input_.get(), packet);
            if (read == AVERROR_EOF) {
                // An empty packet makes the decoder give out the frames it still holds; the next
                // attempts collect them before the rewind.
                avcodec_send_packet(decoder_.get(), nullptr);
                draining_ = true;
                continue;
            }
            if (read < 0)
                return false;
            if (packet->stream_index == stream_ && avcodec_send_packet(decoder_.get(), packet) >= 0)
                sawSound_ = true;
            av_packet_unref(packet);
        }
        return false;
    }

    std::string name_;
    int bufferFrames_;
    ffmpeg::Input input_;
    ffmpeg::Codec decoder_;
    std::unique_ptr<SwrContext, FreeResampler> resampler_;
    int stream_ = -1;
    int rate_ = 0;
    int channels_ = 1;
    bool sawSound_ = false;
    bool draining_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace

std::vector<std::string> microphoneNames() {
    SdlAudio audio;
    std::vector<std::string> names;
    if (!audio)
        return names;
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 1))
            names.emplace_back(name);
    return names;
}

std::unique_ptr<Microphone> Microphone::open(const MicrophoneOptions& options) {
    if (!options.file.empty())
        return std::make_unique<FileMicrophone>(options);
    return DeviceMicrophone::open(options);
}

} // namespace pelmora::media
