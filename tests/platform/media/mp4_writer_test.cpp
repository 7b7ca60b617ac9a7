/*
 * Feeds the MP4 writer made-up pictures and sound, then decodes the result and compares times,
 * colours and file structure with what went in. Session plays camera and microphone: it steps a
 * manual clock and stamps everything with the recording clock, so long recordings need no real
 * waiting. Finishing and cancelling return promises, which settle once the writer is done and the
 * main queue has run. Tests that need a killed process or a file size limit fork a child and judge
 * it by its exit status.
 */
#include "platform/media/mp4_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <thread>

#include "platform/base/files.h"
#include "platform/base/main_queue.h"
#include "platform/media/recording_clock.h"
#include "platform/media/sound_analysis.h"
#include "recording_reader.h"
#include "support/temporary_folder.h"

namespace pelmora::media {
namespace {

using pelmora::testing::quietWindows;

using namespace std::chrono_literals;
using testing::TemporaryFolder;
using Rgb = std::array<std::uint8_t, 3>;

// Four bytes a pixel, in the order red, green, blue, alpha. The cast to size_t comes first, so the
// whole product is computed in that type.
std::vector<std::byte> solid(int width, int height, Rgb colour) {
    std::vector<std::byte> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = std::byte{colour[0]};
        pixels[i + 1] = std::byte{colour[1]};
        pixels[i + 2] = std::byte{colour[2]};
        pixels[i + 3] = std::byte{255};
    }
    return pixels;
}

Duration seconds(double value) {
    return std::chrono::duration_cast<Duration>(Seconds(value));
}

// A camera and a microphone in front of a recording, stepped through real time by hand. The
// microphone runs on its own clock (trueRate samples a second, whatever it claims) and goes on
// through pauses, whose sound is dropped, as the recorder does while its clock is paused.
struct Session {
    int width = 64;
    int height = 64;
    int claimedRate = 48000;
    // Sets how fast samples really arrive. If it differs from claimedRate, the sound drifts
    // against the clock.
    double trueRate = 48000;
    // Samples handed over at a time; 480 at 48000 a second are 10 ms.
    int chunk = 480;
    std::vector<std::pair<double, double>> pauses; // real seconds
    // Takes real time and not recording time: after a pause of 3 s, what is shown at 9 s belongs
    // at 6 s in the file.
    std::function<Rgb(double realTime)> picture = [](double) { return Rgb{0, 0, 0}; };
    // The index counts every sample the microphone made, including those dropped in pauses.
    std::function<float(std::int64_t micSample)> sound = [](std::int64_t) { return 0.0F; };

    // Each step advances the clock, updates the pause state, delivers the sound that is due and
    // then offers a picture. The pause state has to come before the timestamps, or the first
    // millisecond after a change would be counted wrongly.
    void record(Mp4Writer& writer, double realSeconds) {
        ManualClock manual;
        RecordingClock clock;
        clock.setPaused(false);
        std::vector<float> buffer(chunk);
        std::int64_t micSamples = 0;
        const Duration tick = 1ms;
        for (Duration now{0}; now < seconds(realSeconds); now += tick) {
            manual.advance(tick);
            // The clock has already moved by one tick, so real time is now + tick.
            const double real = Seconds(now + tick).count();
            bool paused = false;
            for (const auto& [from, to] : pauses)
                paused = paused || (real >= from && real < to);
            // Called at every step, mostly with an unchanged value; the recording clock accepts
            // such repeats.
            clock.setPaused(paused);
            // A chunk is due only once its last sample has been heard: 480 samples at 48000 a
            // second are handed over about 10 ms after the first one began.
            while (static_cast<double>(micSamples + chunk) <= real * trueRate) {
                // Samples are made and counted during a pause too. Otherwise the loop would
                // deliver the whole pause as a backlog on resuming.
                for (float& sample : buffer)
                    sample = sound(micSamples++);
                if (!clock.isPaused())
                    writer.commitSamples(buffer, clock.timestamp());
            }
            // The writer decides which steps get a picture, so pixels are built for those alone
            // and not for all 1000 steps of a second.
            if (!clock.isPaused() && writer.wantsFrame(clock.timestamp()))
                writer.commitFrame(solid(width, height, picture(real)), clock.timestamp());
        }
    }
};

// The session steps as fast as the machine allows, so a full queue has to hold it up instead of
// costing frames.
Mp4WriterSettings offline(const std::filesystem::path& path, const Session& session) {
    return {.path = path,
            .width = session.width,
            .height = session.height,
            .audioSampleRate = session.claimedRate,
            .audioChannels = 1,
            .whenQueueFull = WhenQueueFull::Wait};
}

// Waits for the writer first and runs the main queue second; the other way round, a late report
// would stay queued and the promise pending. The promise is not read, but passing writer.finish()
// directly starts the finish before the wait.
template <class T>
void settle(Mp4Writer& writer, const Promise<T>&) {
    writer.waitUntilDone();
    main_queue::runDue();
}

// Times, in the file, of the first bright picture and the first loud sound after `after`.
double flashAfter(const std::filesystem::path& path, double after) {
    std::optional<double> found;
    testing::decodePictures(path, [&](double time, const testing::RgbPicture& picture) {
        // White averages 255. The other pictures stay far below 200: grey is 40, and pure red or
        // blue is 255 / 3 = 85.
        if (!found && time >= after && picture.meanBrightness() > 200)
            found = time;
    });
    // -1 stands for no flash at all and fails any comparison with an expected time.
    return found.value_or(-1);
}
// An index divided by the rate is a time in the file because decodeSound places each frame of
// sound at its timestamp. The limit of 0.5 lies between the quiet tone at 0.2 and the beep at 0.9.
double beepAfter(const testing::Sound& sound, double after) {
    for (auto i = static_cast<std::size_t>(after * sound.rate); i < sound.samples.size(); ++i)
        if (std::abs(sound.samples[i]) > 0.5F)
            return static_cast<double>(i) / sound.rate;
    return -1;
}

// The phase depends on the sample index alone, so chunks join without a click.
float tone(double frequency, double rate, std::int64_t sample, float amplitude) {
    return amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * sample / rate));
}

TEST(Mp4Writer, WritesAFileAnyPlayerOpensWithItsIndexInFront) {
    TemporaryFolder folder;
    const auto path = folder / "clip.mp4";
    Session session{.width = 128, .height = 96};
    // Half a frame on either side of 1.5 s makes a window 33 ms wide, so the flash fills about one
    // picture.
    session.picture = [](double t) {
        if (std::abs(t - 1.5) < 0.5 / 30)
            return Rgb{255, 255, 255};
        return t < 1 ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
    };
    // The beep starts with the flash, which lets the test measure sound against picture.
    session.sound = [](std::int64_t sample) {
        const double t = sample / 48000.0;
        return t >= 1.5 && t < 1.6 ? tone(1000, 48000, sample, 0.9F) : tone(300, 48000, sample, 0.2F);
    };
    Mp4Writer writer(offline(path, session));
    EXPECT_EQ(writer.frameSize().width, 128);
    session.record(writer, 2);
    const auto finished = writer.finish();
    // Even if the writer is already done, the promise cannot settle before the main queue runs.
    EXPECT_TRUE(finished.isPending());
    settle(writer, finished);
    ASSERT_TRUE(finished.isResolved()) << errorMessage(finished.failure());
    EXPECT_EQ(finished.value(), path);
    EXPECT_FALSE(std::filesystem::exists(folder / "clip.mp4.part"));

    const auto facts = testing::inspect(path);
    const auto* video = facts.find("h264");
    const auto* audio = facts.find("aac");
    // Both pointers are dereferenced below, so a missing stream has to end the test here.
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->width, 128);
    EXPECT_EQ(video->height, 96);
    EXPECT_EQ(video->pixelFormat, "yuv420p");
    // The tags tell a player how to turn YUV back into RGB; with wrong ones, the pure colours
    // checked below would shift.
    EXPECT_EQ(video->colourSpace, "bt709");
    EXPECT_EQ(video->colourRange, "tv");
    EXPECT_EQ(audio->sampleRate, 48000);
    EXPECT_EQ(audio->channels, 1);
    EXPECT_NEAR(facts.duration, 2, 0.1);

    const auto boxes = testing::topLevelBoxes(path);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    // Positions in the same vector: the index comes before the media data, so a player can start
    // without reading to the end.
    EXPECT_LT(moov, mdat);
    // A moof box would mean the file is still in fragments, the form it has while recording.
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "moof"), 0);

    int frames = 0;
    testing::decodePictures(path, [&](double time, const testing::RgbPicture& picture) {
        ++frames;
        const int x = picture.width / 2;
        const int y = picture.height / 2;
        // The checked spans keep 0.1 s away from the colour change at 1 s and from the flash at
        // 1.5 s. The limits of 235 and 20 leave room for lossy coding.
        if (time < 0.9) { // red stays red
            EXPECT_GT(picture.at(x, y, 0), 235) << time;
            EXPECT_LT(picture.at(x, y, 1), 20) << time;
            EXPECT_LT(picture.at(x, y, 2), 20) << time;
        } else if (time > 1.1 && time < 1.4) {
            EXPECT_LT(picture.at(x, y, 0), 20) << time;
            EXPECT_GT(picture.at(x, y, 2), 235) << time;
        }
    });
    // 2 s at 30 frames a second.
    EXPECT_NEAR(frames, 60, 1);
    const auto sound = testing::decodeSound(path);
    EXPECT_NEAR(flashAfter(path, 1), 1.5, 0.02);
    EXPECT_NEAR(beepAfter(sound, 1), flashAfter(path, 1), 1.0 / 30);
}

TEST(Mp4Writer, APauseLeavesNoTraceAndKeepsSoundWithPicture) {
    TemporaryFolder folder;
    const auto path = folder / "paused.mp4";
    Session session;
    session.pauses = {{4.0, 7.0}};
    session.picture = [](double t) {
        return std::abs(t - 9) < 0.5 / 30 ? Rgb{255, 255, 255} : Rgb{40, 40, 40};
    };
    session.sound = [](std::int64_t sample) {
        const double t = sample / 48000.0;
        return t >= 9 && t < 9.1 ? tone(1000, 48000, sample, 0.9F) : tone(300, 48000, sample, 0.2F);
    };
    Mp4Writer writer(offline(path, session));
    session.record(writer, 12);
    const auto finished = writer.finish();
    settle(writer, finished);
    ASSERT_TRUE(finished.isResolved()) << errorMessage(finished.failure());

    const auto facts = testing::inspect(path);
    // 12 s of real time less the 3 s pause.
    EXPECT_NEAR(facts.duration, 9, 0.1);
    std::vector<double> times;
    testing::decodePictures(path, [&](double time, const testing::RgbPicture&) { times.push_back(time); });
    // Even spacing throughout also covers the join at 4 s, where a gap or a doubled time would
    // show.
    for (std::size_t i = 1; i < times.size(); ++i)
        ASSERT_NEAR(times[i] - times[i - 1], 1.0 / 30, 1e-6) << "a gap at " << times[i];
    const auto sound = testing::decodeSound(path);
    // The first and last 0.1 s are left out, so only silence inside the recording counts.
    EXPECT_EQ(quietWindows(sound, 0.1, 8.9), 0);
    // The flash at 9 s of real time comes after the pause, so it belongs at 9 - 3 = 6 s.
    EXPECT_NEAR(flashAfter(path, 0), 6, 0.02);
    EXPECT_NEAR(beepAfter(sound, 0), flashAfter(path, 0), 1.0 / 30);
    // Resuming may cost one jump in the sound, but no more.
    EXPECT_LE(writer.soundJumps(), 1);
}

TEST(Mp4Writer, AMicrophoneWhoseClockIsOffStaysWithThePictureForTenMinutes) {
    TemporaryFolder folder;
    const auto path = folder / "long.mp4";
    // A 16 kHz microphone that really delivers 0.1 % more; sound and picture are small so that
    // ten minutes encode in seconds.
    Session session{.width = 32, .height = 32, .claimedRate = 16000, .trueRate = 16016, .chunk = 160};
    // One beep near the start and one near the end: drift grows with time, so only the second
    // would show it clearly.
    const auto beepAt = [](double t) { return (t >= 10 && t < 10.1) || (t >= 590 && t < 590.1); };
    session.picture = [](double t) {
        return std::abs(t - 10) < 0.5 / 30 || std::abs(t - 590) < 0.5 / 30 ? Rgb{255, 255, 255}
                                                                           : Rgb{40, 40, 40};
    };
    session.sound = [&](std::int64_t sample) {
        // Real time is the index divided by the true rate, 16016, and not by the claimed one.
        return beepAt(sample / 16016.0) ? tone(1000, 16016, sample, 0.9F) : tone(300, 16016, sample, 0.2F);
    };
    Mp4Writer writer(offline(path, session));
    session.record(writer, 600);
    const auto finished = writer.finish();
    settle(writer, finished);
    ASSERT_TRUE(finished.isResolved()) << errorMessage(finished.failure());
    // The drift must be taken up gradually; correcting it in jumps would also keep the beeps in
    // place, but is not accepted.
    EXPECT_EQ(writer.soundJumps(), 0);

    const auto sound = testing::decodeSound(path);
    ASSERT_EQ(sound.rate, 16000);
    // Counting samples would put the last beep 0.59 s late.
    for (double at : {10.0, 590.0}) {
        SCOPED_TRACE(at);
        EXPECT_NEAR(flashAfter(path, at - 1), at, 0.02);
        EXPECT_NEAR(beepAfter(sound, at - 1), at, 1.0 / 30);
    }
    EXPECT_EQ(quietWindows(sound, 0.1, 599), 0);
}

TEST(Mp4Writer, ARecordingCutOffByACrashPlaysUpToItsLastKeyFrame) {
    TemporaryFolder folder;
    const auto path = folder / "crash.mp4";
    // The writer is created after the fork, inside the child, because a fork carries over only the
    // calling thread.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Mp4Writer writer({.path = path,
                          .width = 64,
                          .height = 64,
                          .keyFrameInterval = 1,
                          .whenQueueFull = WhenQueueFull::Wait});
        for (int frame = 0; frame < 165; ++frame)
            writer.commitFrame(solid(64, 64, {static_cast<std::uint8_t>(frame), 90, 200}),
                               seconds(frame / 30.0));
        // Killing the child earlier could lose frames still waiting in the queue, and the test
        // would then measure the queue and not the file.
        while (writer.framesWritten() < 165)
            std::this_thread::yield();
        // SIGKILL cannot be caught, so no destructor or handler gets to complete the file.
        std::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The final name appears only after a finish; until then everything is in the .part file.
    EXPECT_FALSE(std::filesystem::exists(path));
    // Key frames each second: the fragments up to the one at 5 s are on disk.
    std::vector<double> times;
    testing::decodePictures(folder / "crash.mp4.part",
                            [&](double time, const testing::RgbPicture&) { times.push_back(time); });
    // 5 s at 30 frames a second are 150 pictures. The 15 after the key frame at 5 s may be lost.
    ASSERT_GE(times.size(), 150U);
    EXPECT_NEAR(times[149], 149 / 30.0, 1e-6);
}

// A box begins with a four-byte size followed by these four letters of its type.
constexpr std::byte kMoof[] = {std::byte{'m'}, std::byte{'o'}, std::byte{'o'}, std::byte{'f'}};

TEST(Mp4Writer, LeftoversOfCutOffRecordingsGoAndThoseThatHoldPicturesStayWhole) {
    TemporaryFolder folder;
    namespace fs = std::filesystem;
    // What the app leaves when it dies at each moment: a fragmented file before its first
    // fragment, one a second into the recording, and one whose finished file is in place.
    {
        Mp4Writer writer({.path = folder / "writing.mp4",
                          .width = 32,
                          .height = 32,
                          .whenQueueFull = WhenQueueFull::Wait});
        // Copied before any frame is committed, so it holds no picture.
        fs::copy_file(folder / "writing.mp4.part", folder / "started.mp4.part");
        for (int frame = 0; frame < 60; ++frame)
            writer.commitFrame(solid(32, 32, {static_cast<std::uint8_t>(frame), 9, 9}),
                               seconds(frame / 30.0));
        // The copies below must contain the recorded pictures, so the encoder has to catch up
        // first.
        while (writer.framesWritten() < 60)
            std::this_thread::yield();
        fs::copy_file(folder / "writing.mp4.part", folder / "cut.mp4.part");
        fs::copy_file(folder / "writing.mp4.part", folder / "torn.mp4.part");
        fs::copy_file(folder / "writing.mp4.part", folder / "finished.mp4.part");
        settle(writer, writer.finish());
    }
    fs::copy_file(folder / "writing.mp4", folder / "finished.mp4");
    // Killed while it wrote a fragment: half of the next one follows the whole ones.
    const auto whole = fs::file_size(folder / "torn.mp4.part");
    {
        // Opened for appending, so the whole fragments stay in front. The stream closes with this
        // block, which puts the bytes in the file before the cleanup reads it.
        std::ofstream torn(folder / "torn.mp4.part", std::ios::binary | std::ios::app);
        const auto fragment = files::readBytes(folder / "cut.mp4.part");
        const auto firstFragment =
            std::search(fragment.begin(), fragment.end(), std::begin(kMoof), std::end(kMoof));
        ASSERT_NE(firstFragment, fragment.end());
        // Sizes are big-endian: the bytes 0, 0, 1, 44 give 256 + 44 = 300.
        const auto sizeAt = [](auto at) {
            return std::to_integer<std::size_t>(at[0]) << 24 | std::to_integer<std::size_t>(at[1]) << 16 |
                   std::to_integer<std::size_t>(at[2]) << 8 | std::to_integer<std::size_t>(at[3]);
        };
        // The search finds the type, which sits four bytes into the box.
        const auto start = firstFragment - 4;
        // The torn piece is the complete moof plus half of the box after it, so its header
        // promises data that is not there.
        const std::size_t moof = sizeAt(start);
        torn.write(
            reinterpret_cast<const char*>(&*start),
            static_cast<std::streamsize>(moof + sizeAt(start + static_cast<std::ptrdiff_t>(moof)) / 2));
    }
    files::writeAtomically(folder / "finishing.mp4.rewrite", std::string_view("half an index"));
    files::writeAtomically(folder / "cover.jpg", std::string_view("a cover"));

    auto removed = removeRecordingLeftovers(folder.path());
    // A directory is listed in no particular order, so both lists are compared sorted.
    std::sort(removed.begin(), removed.end());
    // Three reasons to delete: the finished file is already in place, the rewrite was never
    // completed, or no fragment was written.
    EXPECT_EQ(removed, (std::vector<fs::path>{folder / "finished.mp4.part", folder / "finishing.mp4.rewrite",
                                              folder / "started.mp4.part"}));
    int pictures = 0;
    testing::decodePictures(folder / "cut.mp4.part", [&](double, const testing::RgbPicture&) { ++pictures; });
    EXPECT_GE(pictures, 30) << "a fragment a second reaches the file";
    EXPECT_EQ(fs::file_size(folder / "torn.mp4.part"), whole) << "the torn fragment is cut off";
    EXPECT_EQ(testing::topLevelBoxes(folder / "torn.mp4.part"),
              testing::topLevelBoxes(folder / "cut.mp4.part"));
    for (const char* kept : {"cut.mp4.part", "torn.mp4.part", "finished.mp4", "writing.mp4", "cover.jpg"})
        EXPECT_TRUE(fs::exists(folder / kept)) << kept;
    // A folder that does not exist gives an empty list and no exception.
    EXPECT_TRUE(removeRecordingLeftovers(folder / "missing").empty());
}

TEST(Mp4Writer, StoppingTwiceIsHarmlessAndCancellingDeletesTheFiles) {
    TemporaryFolder folder;
    {
        Mp4Writer writer({.path = folder / "twice.mp4", .width = 32, .height = 32});
        writer.commitFrame(solid(32, 32, {1, 2, 3}), 0ns);
        const auto first = writer.finish();
        const auto second = writer.finish();
        settle(writer, first);
        EXPECT_TRUE(first.isResolved());
        // Waiting for the first finish settles the second too; both promises report the same file.
        EXPECT_TRUE(second.isResolved());
        // A frame after the finish is turned away with false and does not throw.
        EXPECT_FALSE(writer.commitFrame(solid(32, 32, {1, 2, 3}), 1s));
        // Cancelling after the finish takes the finished file away.
        const auto cancelled = writer.cancel();
        // The finish has already ended the writer's work, so running the main queue is enough
        // here.
        main_queue::runDue();
        EXPECT_TRUE(cancelled.isResolved());
        EXPECT_FALSE(std::filesystem::exists(folder / "twice.mp4"));
    }
    Mp4Writer writer({.path = folder / "cancelled.mp4", .width = 32, .height = 32});
    writer.commitFrame(solid(32, 32, {1, 2, 3}), 0ns);
    // The .part file exists while recording, so its absence at the end shows that cancelling
    // removed it.
    EXPECT_TRUE(std::filesystem::exists(folder / "cancelled.mp4.part"));
    const auto cancelled = writer.cancel();
    const auto finished = writer.finish();
    settle(writer, cancelled);
    EXPECT_TRUE(cancelled.isResolved());
    // A finish asked for after a cancel has no file to deliver and is rejected.
    EXPECT_TRUE(finished.isRejected());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(Mp4Writer, QuittingDuringARecordingFinishesTheFile) {
    TemporaryFolder folder;
    {
        // No finish() is called: leaving this block destroys the writer, and that alone has to
        // complete the file.
        Mp4Writer writer(
            {.path = folder / "quit.mp4", .width = 32, .height = 32, .whenQueueFull = WhenQueueFull::Wait});
        for (int frame = 0; frame < 10; ++frame)
            writer.commitFrame(solid(32, 32, {200, 0, 0}), seconds(frame / 30.0));
    }
    main_queue::runDue();
    // Ten frames last 10 / 30 s, so the last picture keeps its full length.
    EXPECT_NEAR(testing::inspect(folder / "quit.mp4").duration, 10 / 30.0, 0.01);
    EXPECT_FALSE(std::filesystem::exists(folder / "quit.mp4.part"));
}

TEST(Mp4Writer, RefusesWhatItCannotWrite) {
    TemporaryFolder folder;
    EXPECT_THROW(Mp4Writer({.path = folder / "missing" / "a.mp4"}), RecordingError);
    // With 4:2:0 pixels, one colour sample covers two columns, so the width has to be even.
    EXPECT_THROW(Mp4Writer({.path = folder / "odd.mp4", .width = 33}), RecordingError);
    Mp4Writer writer({.path = folder / "size.mp4", .width = 32, .height = 32});
    // 16 by 16 pixels are 1024 bytes where the writer expects 32 * 32 * 4 = 4096.
    EXPECT_THROW(writer.commitFrame(solid(16, 16, {}), 0ns), RecordingError);
}

TEST(Mp4Writer, AFullDiskFailsTheFinishAndSavesNothing) {
    TemporaryFolder folder;
    const auto path = folder / "full.mp4";
    // The limit holds for a whole process and a lowered hard limit cannot normally be raised
    // again, so it is set in a child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file may grow to 64 kB; noise makes it want far more.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        setrlimit(RLIMIT_FSIZE, &limit);
        Mp4Writer writer({.path = path, .width = 128, .height = 128, .whenQueueFull = WhenQueueFull::Wait});
        // A fixed seed gives the same noise on every run.
        std::mt19937 noise(3);
        for (int frame = 0; frame < 60; ++frame) {
            auto pixels = solid(128, 128, {});
            for (auto& value : pixels)
                value = std::byte(noise());
            writer.commitFrame(pixels, seconds(frame / 30.0));
        }
        const auto finished = writer.finish();
        settle(writer, finished);
        const bool clear = finished.isRejected() &&
                           errorMessage(finished.failure()).find("File too large") != std::string::npos;
        // _exit skips the exit handlers inherited from the test program. The status is 0 only if
        // the finish failed for the expected reason and no file has the final name.
        _exit(clear && !std::filesystem::exists(path) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Mp4Writer, ADiskTooFullForTheStartRefusesAndLeavesNoFile) {
    TemporaryFolder folder;
    const auto path = folder / "full.mp4";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        // 16 bytes are too few even for the start of the file, so the constructor itself has to
        // fail.
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool refused = false;
        try {
            Mp4Writer writer({.path = path, .width = 32, .height = 32});
        } catch (const RecordingError&) {
            refused = true;
        }
        // A constructor that throws gets no destructor call, so it must delete the file it opened
        // before it throws.
        _exit(refused && std::filesystem::is_empty(folder.path()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace pelmora::media
