/*
 * Drives a VideoPlayer with small clips made by ffmpeg and checks what it reports. The player's
 * callbacks append to one list of strings in the fixture, runUntil turns the main queue until a
 * condition holds, and the tests then compare the list with the order they expect. Frames are
 * checked both by the number the player gives and by the grey level in the picture. Playback tests
 * move a ManualClock by hand, so which frames are due does not hang on real time.
 */
#include "platform/media/video_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/main_queue.h"
#include "support/temporary_folder.h"
#include "test_clips.h"

namespace pelmora::media {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The player decodes on its own thread: run the main queue until `done`, for at most ten seconds.
template <class Done>
bool runUntil(Done done) {
    // The queue runs before the check, so done sees what the player has just posted. A condition
    // that is true at once gives exactly one turn of the queue with no sleep, which some tests use
    // on purpose.
    for (int i = 0; i < 10000; ++i) {
        main_queue::runDue();
        if (done())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// One second at 30 frames a second with a key frame every 10 frames and B frames between; frame n
// is a flat grey of luma 16 + 7n, so every frame names itself. It has a tone for sound.
class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this when audio is opened, so it must be set before a test makes its player;
        // with the dummy driver no sound device is needed.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Lossless video (-qp 0) keeps the grey levels exact enough to tell frames apart; the last
        // one, 16 + 7 * 29 = 219, still lies below the video white of 235.
        clip_ = testing::makeClip(folder_.path(), "numbered.mp4",
                                  "-f lavfi -i color=c=black:s=32x32:r=30:d=1,format=yuv420p,"
                                  "geq=lum='16+7*N':cb=128:cr=128 -f lavfi -i "
                                  "sine=frequency=440:sample_rate=48000:duration=1 -c:v libx264 "
                                  "-g 10 -bf 2 -qp 0 -pix_fmt yuv420p -c:a aac -shortest");
    }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

    // The frame that the picture shows, from its grey level.
    static std::int64_t frameShown(const VideoPicture& picture) {
        // Takes the red byte of the pixel at (16, 16) and undoes the stretch from 16-235 to 0-255.
        // Frame 17 has luma 135, shown as grey 139, which comes back as 135.4 and rounds to 17.
        const double luma = picture.rgba[(16 * 32 + 16) * 4] / 255.0 * 219 + 16;
        return std::llround((luma - 16) / 7);
    }

    testing::TemporaryFolder folder_;
    fs::path clip_;
    std::vector<std::string> events_;
    // The callbacks hold the fixture's this, so a player must not outlive the fixture; each test
    // keeps its player as a local.
    VideoPlayerEvents recording() {
        return {
            .prepared = [this] { events_.emplace_back("prepared"); },
            .started = [this] { events_.emplace_back("started"); },
            .frameReady = [this](std::int64_t frame) { events_.push_back("frame " + std::to_string(frame)); },
            .loopPointReached = [this] { events_.emplace_back("end"); },
            .seekCompleted = [this] { events_.emplace_back("seeked"); },
            .error = [this](const std::string&) { events_.emplace_back("error"); },
        };
    }
};

TEST_F(VideoPlayerTest, PreparesOnItsFirstFrame) {
    VideoPlayer player(recording());
    EXPECT_EQ(player.picture(), nullptr);
    player.prepare(clip_);
    ASSERT_TRUE(runUntil([&] { return player.picture() != nullptr; }));
    EXPECT_EQ(events_, (std::vector<std::string>{"prepared", "frame 0"}));
    EXPECT_TRUE(player.isPrepared());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.frameCount(), 30);
    EXPECT_DOUBLE_EQ(player.frameRate(), 30);
    EXPECT_DOUBLE_EQ(player.length(), 1);
    EXPECT_EQ(player.width(), 32);
    EXPECT_EQ(player.picture()->rgba.size(), 32U * 32 * 4);
    EXPECT_EQ(frameShown(*player.picture()), 0);
}

TEST_F(VideoPlayerTest, SeeksToTheFrameAskedFor) {
    VideoPlayer player(recording());
    player.prepare(clip_);
    ASSERT_TRUE(runUntil([&] { return player.picture() != nullptr; }));
    // Between key frames, on them, backwards, and beyond either end.
    const std::pair<std::int64_t, std::int64_t> cases[] = {{17, 17}, {10, 10}, {3, 3}, {29, 29},
                                                           {0, 0},   {99, 29}, {-5, 0}};
    for (const auto& [asked, shown] : cases) {
        SCOPED_TRACE(asked);
        // Cleared for each case, or the "seeked" of the case before would end the wait at once.
        events_.clear();
        player.seekToFrame(asked);
        ASSERT_TRUE(runUntil([&] { return !events_.empty() && events_.back() == "seeked"; }));
        // Frame 17 can only be decoded by starting at key frame 10, yet the frames passed on the
        // way must not be reported.
        EXPECT_EQ(events_, (std::vector<std::string>{"frame " + std::to_string(shown), "seeked"}));
        EXPECT_EQ(player.frame(), shown);
        EXPECT_EQ(frameShown(*player.picture()), shown);
        EXPECT_NEAR(player.time(), shown / 30.0, 1e-6);
    }
    events_.clear();
    player.seekToTime(0.5);
    ASSERT_TRUE(runUntil([&] { return !events_.empty() && events_.back() == "seeked"; }));
    EXPECT_EQ(player.frame(), 15);
}

TEST_F(VideoPlayerTest, PlaysEveryFrameInOrderByTheClockThenLoops) {
    ManualClock clock;
    VideoPlayer player(recording());
    player.prepare(clip_);
    ASSERT_TRUE(runUntil([&] { return player.picture() != nullptr; }));
    events_.clear();
    player.play();
    ASSERT_TRUE(runUntil([&] { return player.isPlaying(); }));
    // The clock stands still: nothing past the first frame is due.
    for (int i = 0; i < 20; ++i)
        runUntil([] { return true; });
    EXPECT_EQ(events_, std::vector<std::string>{"started"});
    clock.advance(500ms);
    ASSERT_TRUE(runUntil([&] { return player.frame() == 15; }));
    // Takes the clock to 1.5 s, past the end of the one-second clip, so the rest falls due at once
    // and playing ends.
    clock.advance(1s);
    ASSERT_TRUE(runUntil([&] { return !player.isPlaying(); }));
    std::vector<std::string> expected{"started"};
    for (int frame = 1; frame < 30; ++frame)
        expected.push_back("frame " + std::to_string(frame));
    expected.emplace_back("end");
    // Frames that fell due together are still handed over one by one, with none skipped.
    EXPECT_EQ(events_, expected);
    EXPECT_EQ(frameShown(*player.picture()), 29);

    // Played again after the end, it starts over; looping, it goes round.
    events_.clear();
    player.setLooping(true);
    player.play();
    ASSERT_TRUE(runUntil([&] { return player.isPlaying(); }));
    clock.advance(1100ms);
    ASSERT_TRUE(runUntil([&] { return std::count(events_.begin(), events_.end(), "end") == 1; }));
    // Round again, the first frame's time is now.
    ASSERT_TRUE(runUntil([&] { return events_.back() == "frame 0"; }));
    clock.advance(400ms);
    // The new round began 0.4 s ago, and 0.4 * 30 = 12.
    ASSERT_TRUE(runUntil([&] { return player.frame() == 12; }));
    player.pause();
    ASSERT_TRUE(runUntil([&] { return !player.isPlaying(); }));
    EXPECT_EQ(events_.front(), "frame 0");
    const auto end = std::find(events_.begin(), events_.end(), "end");
    ASSERT_NE(end, events_.end());
    EXPECT_EQ(*(end - 1), "frame 29");
    EXPECT_EQ(*(end + 1), "frame 0");
}

TEST_F(VideoPlayerTest, APictureDecodedBeforeASeekIsNotShownAfterIt) {
    ManualClock clock;
    VideoPlayer player(recording());
    player.prepare(clip_);
    ASSERT_TRUE(runUntil([&] { return player.picture() != nullptr; }));
    player.play();
    ASSERT_TRUE(runUntil([&] { return player.isPlaying(); }));
    events_.clear();
    // Frames fall due and are decoded while the main thread is busy; then the seek comes.
    clock.advance(300ms);
    // A real sleep, without turning the main queue: the decoder gets time to work on the nine
    // frames that fell due, and whatever it hands over is still undelivered when the seek comes.
    std::this_thread::sleep_for(300ms);
    player.seekToFrame(25);
    ASSERT_TRUE(runUntil([&] { return std::count(events_.begin(), events_.end(), "seeked") == 1; }));
    EXPECT_EQ(events_.front(), "frame 25") << "the frames on their way before the seek are dropped";
    // Playing goes on after the seek, so a later frame is as good as 25 itself.
    EXPECT_GE(player.frame(), 25);
    EXPECT_GE(frameShown(*player.picture()), 25);
}

TEST_F(VideoPlayerTest, HandsOverRowsInTheOrderAsked) {
    const fs::path clip =
        testing::makeClip(folder_.path(), "red_over_blue.mp4",
                          "-f lavfi -i color=c=red:s=32x16:d=0.2 -f lavfi -i color=c=blue:s=32x16:d=0.2 "
                          "-filter_complex vstack -c:v libx264 -qp 0 -pix_fmt yuv420p");
    for (const auto& [rows, redFirst] :
         {std::pair{RowOrder::TopDown, true}, std::pair{RowOrder::BottomUp, false}}) {
        VideoPlayer player({}, {.rows = rows});
        player.prepare(clip);
        ASSERT_TRUE(runUntil([&] { return player.picture() != nullptr; }));
        // Byte 0 is the red and byte 2 the blue of the first pixel stored, which belongs to the
        // top row of the clip when top down and to the bottom row otherwise.
        const auto& rgba = player.picture()->rgba;
        EXPECT_EQ(rgba[0] > 200, redFirst);
        EXPECT_EQ(rgba[2] > 200, !redFirst);
    }
}

TEST_F(VideoPlayerTest, ReportsAnErrorForWhatIsNoVideo) {
    const fs::path sound =
        testing::makeClip(folder_.path(), "tone.wav", "-f lavfi -i sine=frequency=440:duration=0.2");
    const fs::path cut = folder_ / "cut.mp4";
    {
        std::ifstream whole(clip_, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), {});
        // The unnamed stream closes at the end of this statement, so the half file is written out
        // before a player opens it. ffmpeg puts an MP4's index at the end by default, so this half
        // lacks it.
        std::ofstream(cut, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    }
    for (const fs::path& path : {folder_ / "missing.mp4", sound, cut, folder_.path()}) {
        SCOPED_TRACE(path);
        events_.clear();
        VideoPlayer player(recording());
        player.prepare(path);
        ASSERT_TRUE(runUntil([&] { return !events_.empty() && events_.back() == "error"; }));
        EXPECT_FALSE(player.isPrepared());
        player.play();
        player.seekToTime(1);
        EXPECT_EQ(player.length(), 0);
    }
}

TEST_F(VideoPlayerTest, AnUnpreparedPlayerDoesNothingAndDividesByNothing) {
    VideoPlayer player(recording());
    player.play();
    player.seekToTime(3);
    player.seekToFrame(3);
    player.stop();
    EXPECT_EQ(player.frameCount(), 0);
    EXPECT_EQ(player.frameRate(), 0);
    EXPECT_EQ(player.length(), 0);
    // Twenty turns of the queue give any event wrongly posted by the calls above a chance to show
    // up.
    for (int i = 0; i < 20; ++i)
        runUntil([] { return true; });
    EXPECT_TRUE(events_.empty());
    EXPECT_FALSE(player.isPlaying());
}

} // namespace
} // namespace pelmora::media
