/*
 * Reads recordings back so that tests can compare them with what was written. Pictures and sound
 * share one decoding loop, which passes each frame and its time in seconds to a callback; one side
 * converts to RGB, the other lays samples out along the time line. The FFmpeg objects sit in
 * owning handles, so an exception on the way releases them. The list of boxes is read from the raw
 * bytes without FFmpeg.
 */
#include "recording_reader.h"

extern "C" {
#include <libswresample/swresample.h>
}

#include <fstream>
#include <stdexcept>

#include "platform/media/ffmpeg_handles.h"

namespace pelmora::testing {

using namespace media;

namespace {

ffmpeg::Input open(const std::filesystem::path& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        throw std::runtime_error("FFmpeg cannot open " + path.string());
    // Ownership starts only here: when opening fails, FFmpeg frees the context itself.
    ffmpeg::Input input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        throw std::runtime_error("FFmpeg cannot read " + path.string());
    return input;
}

ffmpeg::Codec openDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    ffmpeg::Codec context(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(context.get(), stream->codecpar);
    // If no decoder was found, codec is null and this call fails, so that case ends in the same
    // exception.
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        throw std::runtime_error("no decoder");
    return context;
}

// Decodes every frame of one stream, handing each to `take`.
template <class Take>
int decodeStream(const std::filesystem::path& path, AVMediaType type, Take&& take) {
    ffmpeg::Input input = open(path);
    const int index = av_find_best_stream(input.get(), type, -1, -1, nullptr, 0);
    if (index < 0)
        return 0;
    const AVStream* stream = input->streams[index];
    ffmpeg::Codec decoder = openDecoder(stream);
    ffmpeg::Packet packet(av_packet_alloc());
    ffmpeg::Frame frame(av_frame_alloc());
    int count = 0;
    // One packet can yield no frame, one or several, so this takes frames until the decoder wants
    // more input or has ended.
    auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            // Timestamps count in units of the stream's time base: with 1/15360, the value 512 is
            // 1/30 s.
            const double time = frame->best_effort_timestamp * av_q2d(stream->time_base);
            take(time, frame.get());
            ++count;
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
            receive();
        // The packet is reused, so its data must be released each time, including for packets of
        // other streams.
        av_packet_unref(packet.get());
    }
    // A null packet marks the end and makes the decoder give out the frames it still holds back;
    // without it the last ones would be missing.
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
    return count;
}

} // namespace

// Returns the first match. The pointer leads into streams, so it is valid only while this object
// lives and the vector stays unchanged.
const StreamFacts* RecordingFacts::find(const std::string& codec) const {
    for (const StreamFacts& stream : streams)
        if (stream.codec == codec)
            return &stream;
    return nullptr;
}

RecordingFacts inspect(const std::filesystem::path& path) {
    ffmpeg::Input input = open(path);
    RecordingFacts facts;
    // The container counts in microseconds, so 2000000 is 2 s. An unknown duration is negative and
    // becomes 0.
    facts.duration = input->duration > 0 ? static_cast<double>(input->duration) / AV_TIME_BASE : 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        StreamFacts s;
        s.codec = avcodec_get_name(parameters->codec_id);
        s.width = parameters->width;
        s.height = parameters->height;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
            const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(parameters->format));
            s.pixelFormat = format ? format : "";
            s.colourSpace = av_color_space_name(parameters->color_space);
            s.colourRange = av_color_range_name(parameters->color_range);
        }
        s.sampleRate = parameters->sample_rate;
        s.channels = parameters->ch_layout.nb_channels;
        s.duration = stream->duration > 0 ? stream->duration * av_q2d(stream->time_base) : 0;
        facts.streams.push_back(s);
    }
    return facts;
}

double RgbPicture::meanBrightness() const {
    double sum = 0;
    for (std::uint8_t value : rgb)
        sum += value;
    return rgb.empty() ? 0 : sum / static_cast<double>(rgb.size());
}

// The same picture is overwritten for each frame, so a callback that wants to keep one has to copy
// it.
int decodePictures(const std::filesystem::path& path,
                   const std::function<void(double, const RgbPicture&)>& see) {
    RgbPicture picture;
    ffmpeg::Scaler scaler;
    return decodeStream(path, AVMEDIA_TYPE_VIDEO, [&](double time, AVFrame* frame) {
        // Set up from the first frame and then reused, which requires all frames to have the same
        // size and format.
        if (!scaler) {
            picture.width = frame->width;
            picture.height = frame->height;
            picture.rgb.resize(static_cast<std::size_t>(frame->width) * frame->height * 3);
            scaler.reset(sws_getContext(
                frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr));
            // The matrix follows the frame's own tag; anything not tagged BT.709 is read as
            // BT.601.
            const int space = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
            const int* table = sws_getCoefficients(space);
            // The output uses the full range of 0 to 255. Brightness 0 and 1 << 16, which is 1.0
            // in fixed point, for contrast and saturation leave the picture unaltered.
            sws_setColorspaceDetails(scaler.get(), table, frame->color_range == AVCOL_RANGE_JPEG, table, 1, 0,
                                     1 << 16, 1 << 16);
        }
        std::uint8_t* planes[1] = {picture.rgb.data()};
        int strides[1] = {picture.width * 3};
        sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
        see(time, picture);
    });
}

Sound decodeSound(const std::filesystem::path& path) {
    Sound sound;
    decodeStream(path, AVMEDIA_TYPE_AUDIO, [&](double time, AVFrame* frame) {
        sound.rate = frame->sample_rate;
        // The frame's place in samples: 0.5 s at 48000 a second is index 24000.
        std::int64_t at = std::llround(time * frame->sample_rate);
        if (frame->format != AV_SAMPLE_FMT_FLTP)
            throw std::runtime_error("the test reads planar float sound only");
        // Planar sound keeps each channel apart, and only the first one is read.
        const auto* data = reinterpret_cast<const float*>(frame->data[0]);
        std::int64_t count = frame->nb_samples;
        if (at < 0) { // the encoder's priming, which the file's edit list hides
            // A frame of 1024 samples at -1024 is dropped whole; at -100 it loses its first 100.
            // The minimum keeps the count from going below zero.
            data += std::min(-at, count);
            count -= std::min(-at, count);
            at = 0;
        }
        // Puts the frame at its own time: a gap is filled with silence, and an overlap cuts off
        // the end of the earlier sound.
        sound.samples.resize(static_cast<std::size_t>(at), 0.0F);
        sound.samples.insert(sound.samples.end(), data, data + count);
    });
    return sound;
}

std::vector<std::string> topLevelBoxes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> names;
    const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(path));
    std::uint64_t position = 0;
    // Fewer than 8 bytes cannot hold a size and a type, so a torn end is ignored.
    while (position + 8 <= size) {
        unsigned char header[16];
        file.seekg(static_cast<std::streamoff>(position));
        file.read(reinterpret_cast<char*>(header), 8);
        std::uint64_t length =
            (std::uint64_t{header[0]} << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
        names.emplace_back(reinterpret_cast<char*>(header + 4), 4);
        // A size of 1 means that the real one follows the type as a 64-bit number.
        if (length == 1) {
            file.read(reinterpret_cast<char*>(header + 8), 8);
            length = 0;
            for (int i = 8; i < 16; ++i)
                length = (length << 8) | header[i];
        }
        // A size includes its own 8-byte header. With a smaller one, such as 0, the position would
        // not move past the box and the loop might never end.
        if (length < 8)
            break;
        // A box cut off by the end of the file is still listed, since its size then carries the
        // position past the end.
        position += length;
    }
    return names;
}

} // namespace pelmora::testing
