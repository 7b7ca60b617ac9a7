/*
 * Makes the clips and covers that the player tests run on, and drives a tester while other threads
 * work. A clip is drawn frame by frame in memory and handed to the MP4 writer with computed times,
 * then the writer is drained before the path is returned. Both file makers throw on failure, so a
 * returned path stands for a finished step. The pump helpers work on the caller's tester and keep
 * no state.
 */
#include "video_clips.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/base/main_queue.h"
#include "platform/media/mp4_writer.h"

namespace pelmora::widgets::testing {

namespace {

std::vector<std::byte> picture(int width, int height, int frame, int frames) {
    std::vector<std::byte> rgba(static_cast<std::size_t>(width) * height * 4);
    // The bar is 12 rows high and ends flush with the bottom: at height 320 with 80 frames, frame
    // 40 starts at row 155 and frame 79 at row 308. A single frame would divide by zero, hence the
    // 0.
    const int barTop = frames > 1 ? frame * (height - 12) / (frames - 1) : 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::byte* pixel = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const bool bar = y >= barTop && y < barTop + 12;
            const double t = static_cast<double>(y) / height;
            pixel[0] = std::byte(bar ? 255 : static_cast<int>(40 + 150 * t));
            pixel[1] = std::byte(bar ? 214 : static_cast<int>(60 + 60 * x / width));
            pixel[2] = std::byte(bar ? 90 : static_cast<int>(200 - 120 * t));
            pixel[3] = std::byte{255};
        }
    return rgba;
}

} // namespace

std::filesystem::path writeClip(const std::filesystem::path& path, ClipOptions options) {
    media::Mp4Writer writer({.path = path,
                             .width = options.width,
                             .height = options.height,
                             .frameRate = options.frameRate,
                             .videoBitRate = 400'000,
                             .keyFrameInterval = 1,
                             .audioSampleRate = options.sound ? 48000 : 0,
                             .audioChannels = options.sound ? 1 : 0,
                             .whenQueueFull = media::WhenQueueFull::Wait});
    // At 10 frames a second this is 4800 samples, exactly the length of one frame.
    const int samplesPerFrame = 48000 / options.frameRate;
    std::vector<float> tone(static_cast<std::size_t>(samplesPerFrame));
    for (int frame = 0; frame < options.frames; ++frame) {
        // Computed from the frame number, so rounding never adds up; the product needs long long,
        // as 3 * 1'000'000'000 already exceeds an int.
        const auto at =
            std::chrono::nanoseconds(static_cast<long long>(frame) * 1'000'000'000 / options.frameRate);
        if (options.sound) {
            // The phase counts samples from the clip's start, so the tone runs on smoothly across
            // frames.
            for (int i = 0; i < samplesPerFrame; ++i)
                tone[static_cast<std::size_t>(i)] =
                    0.2F * static_cast<float>(
                               std::sin(2 * 3.14159265 * 440 * (frame * samplesPerFrame + i) / 48000.0));
            writer.commitSamples(tone, at);
        }
        if (!writer.commitFrame(picture(options.width, options.height, frame, options.frames), at))
            throw std::runtime_error("the writer dropped frame " + std::to_string(frame));
    }
    // The outcome is read only after the writer is done and the main queue has run its due work.
    const auto finished = writer.finish();
    writer.waitUntilDone();
    main_queue::runDue();
    if (!finished.isResolved())
        throw std::runtime_error("the clip was not written: " + errorMessage(finished.failure()));
    return path;
}

std::filesystem::path writeCover(const std::filesystem::path& clip, const std::filesystem::path& cover) {
    // -y replaces an older cover, and -nostdin keeps ffmpeg off the test's input.
    const std::string command =
        "ffmpeg -nostdin -v error -y -i '" + clip.string() + "' -frames:v 1 '" + cover.string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot make the cover: " + command);
    return cover;
}

bool pumpUntil(ui::WidgetTester& tester, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
        tester.pump();
        if (done())
            return true;
        // Waits for posted work before pumping again, so an idle wait doesn't build frames.
        while (!main_queue::hasPosted()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
    }
}

void pumpFor(ui::WidgetTester& tester, Duration duration) {
    constexpr Duration frame = std::chrono::milliseconds(16);
    // Rounds up to whole frames: 200 ms takes 13 pumps, or 208 ms.
    for (Duration spent{}; spent < duration; spent += frame)
        tester.pump(frame);
}

} // namespace pelmora::widgets::testing
