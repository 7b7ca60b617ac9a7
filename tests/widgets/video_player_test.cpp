/*
 * Plays real clips through the video player and checks what it shows, where it seeks and what
 * remains after it closes. The first test takes VideoPlayerManager alone; the others share a
 * fixture that writes one clip for the suite and opens a page in a fresh tester. They read three
 * things side by side: the widgets on the page, the page's state, and the component held by the
 * one manager. Decoding runs on another thread, so a test acts, waits until the result has
 * arrived, and only then checks. Playback time moves when a test pumps a duration.
 */
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "core/util/event_bus.h"
#include "kit_harness.h"
#include "platform/base/device_profile.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/resources.h"
#include "platform/engine/screen.h"
#include "platform/ui/box.h"
#include "platform/ui/flex.h"
#include "platform/ui/icon.h"
#include "support/temporary_folder.h"
#include "video_clips.h"
#include "widgets/basic/custom_activity_indicator.h"
#include "widgets/video/custom_video_player.h"
#include "widgets/video/progress_bar.h"
#include "widgets/video/video_player_manager.h"

namespace pelmora::widgets {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Follows the component through its life: no holder, created on request, shared, destroyed,
// created again. Both calls to getPlayer before destroyPlayer must give the same object.
TEST(VideoPlayerManager, KeepsOneComponentUntilItIsDestroyedAndThenAddsAFreshOne) {
    auto object = engine::GameObject::create("video holder");
    VideoPlayerManager& manager = VideoPlayerManager::instance();
    // An empty reference counts as no holder, so asking for the player then throws instead of
    // creating one.
    manager.initPlayer({});
    EXPECT_THROW(manager.getPlayer(), std::logic_error) << "no scene object yet";
    manager.initPlayer(object);
    const auto first = manager.getPlayer();
    const auto sound = manager.getAudioSource();
    EXPECT_EQ(manager.getPlayer().get(), first.get());
    EXPECT_EQ(manager.getAudioSource().get(), sound.get());
    EXPECT_EQ(&first->gameObject(), object.get());

    VideoPlayerManager::destroyPlayer();
    // The references held here turn false when the components are destroyed; holding one doesn't
    // keep a component alive.
    EXPECT_FALSE(first);
    EXPECT_FALSE(sound);
    // No new initPlayer call is needed: the manager still knows the holder and adds a component to
    // it.
    const auto second = manager.getPlayer();
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    // One and not two: the destroyed component has left the holder and is not merely replaced in
    // the manager.
    EXPECT_EQ(object->getComponents<VideoPlayerComponent>().size(), 1U);
    VideoPlayerManager::destroyPlayer();
    engine::frame_loop::reset();
}

// An 8-second clip at 10 frames a second, made once for every test here.
class CustomVideoPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<pelmora::testing::TemporaryFolder>();
        clip_ = testing::writeClip(*folder_ / "clip.mp4");
    }
    static void TearDownTestSuite() { folder_.reset(); }

    // The dummy driver lets SDL run without a sound device and has to be set before audio is
    // opened. The holder is a member with an initialiser, so it already exists when the manager is
    // given it here.
    CustomVideoPlayerTest() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        testing::useResources();
        VideoPlayerManager::instance().initPlayer(holder_);
    }
    // The page goes first, while the screen, the frame loop and the resources are still in place
    // for its closing. The rest is state of the whole process, which would otherwise carry over
    // into the next test.
    ~CustomVideoPlayerTest() override {
        tester_.reset();
        engine::Screen::setOrientation(engine::ScreenOrientation::AutoRotation);
        engine::frame_loop::reset();
        engine::resources::clear();
        unsetenv("SDL_AUDIODRIVER");
    }

    void open(CustomVideoPlayer player, ui::Size size = {360, 640}) {
        // One tester at a time: each holds the app's clock by hand while it lives.
        tester_.reset();
        // Assigning alone would build the new tester before destroying the old one, and two would
        // be alive for a moment; hence the separate reset.
        tester_ = std::make_unique<ui::WidgetTester>(ui::TesterOptions{.size = size});
        // The box of 20 above the player is why the picture is expected at a top of 20.
        tester_->pumpWidget(
            ui::Container{.color = 0xFF000000,
                          .child = ui::Column{.children = {ui::SizedBox{.height = 20}, std::move(player)}}});
    }
    // The ratio matches the default size of a written clip, 180 by 320.
    void openClip() { open({.url = clip_.string(), .ratio = 180.0 / 320.0}); }

    ui::WidgetTester& tester() { return *tester_; }
    // Looked up afresh on each call, because open() replaces the page and a reference kept from
    // before would dangle.
    CustomVideoPlayer::State& state() {
        return tester_->state<CustomVideoPlayer::State>(ui::find::type<CustomVideoPlayer>());
    }
    // Valid only while the manager holds a component. The test that closes the page therefore asks
    // the manager's own fields afterwards.
    VideoPlayerComponent& player() { return *VideoPlayerManager::instance().player; }
    bool spinning() { return tester_->exists(ui::find::type<CustomActivityIndicator>()); }
    bool barsShown() { return tester_->exists(ui::find::type<ProgressBar>()); }
    bool waitUntil(const std::function<bool()>& done) { return testing::pumpUntil(*tester_, done); }
    bool loaded() {
        return waitUntil([&] { return state().isLoaded(); });
    }
    // Plays on by the clock, a tenth of a second at a time, until the player shows `frame`.
    void playUntilFrame(std::int64_t frame) {
        // The clip has a frame each 100 ms, so one pump makes about one frame due. The loop is
        // limited to 200 steps, 20 seconds of clip time, and ends early when playback stops. It
        // reports nothing, so callers check the frame themselves.
        for (int step = 0; step < 200 && player().frame() < frame && player().isPlaying(); ++step) {
            const std::int64_t before = player().frame();
            tester_->pump(100ms);
            // Waits for the decoder to deliver before the clock moves on, so a slow machine
            // doesn't let the clock run ahead of the picture.
            waitUntil([&] { return player().frame() > before || !player().isPlaying(); });
        }
    }
    // Where the seek bar's track lies on the screen, at a fraction of its width.
    ui::Offset onSeekBar(double fraction) {
        // The fraction is not limited to 0 to 1, so that a drag can end beyond the bar: -0.3 lies
        // to the left of it and 1.4 to the right.
        const ui::Rect bar = tester_->rectOf(ui::find::type<ProgressBar>());
        return {bar.left + fraction * bar.width(), bar.center().y};
    }
    std::string textOf(const ui::Finder& finder) { return tester_->exists(finder) ? "shown" : "missing"; }

    static inline std::unique_ptr<pelmora::testing::TemporaryFolder> folder_;
    static inline fs::path clip_;
    // googletest builds a new fixture object for each test, so each test gets its own holder while
    // the clip is shared.
    engine::Ref<engine::GameObject> holder_ = engine::GameObject::create("video holder");
    std::unique_ptr<ui::WidgetTester> tester_;
};

TEST_F(CustomVideoPlayerTest, OpensPausedOnItsFirstFrameWithTheBarsShown) {
    openClip();
    // Checked before the first wait, as waiting pumps the page and could already bring the frame
    // in.
    EXPECT_TRUE(spinning()) << "no frame yet";
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    ASSERT_TRUE(loaded());
    tester().pump(200ms); // the first frame's rebuild waits that long
    EXPECT_FALSE(spinning());
    EXPECT_EQ(state().playState(), PlayState::pause);
    EXPECT_TRUE(tester().exists(ui::find::icon("play_arrow")));
    EXPECT_TRUE(tester().exists(ui::find::text("00:00")));
    // 80 frames at 10 a second make 8 seconds.
    EXPECT_TRUE(tester().exists(ui::find::text("00:08")));
    EXPECT_TRUE(player().targetPicture()->frame()) << "the first frame is shown";
    // A width of 270 at 180:320 gives a height of 480, and (360 - 270) / 2 = 45 centres it.
    EXPECT_EQ(tester().rectOf(ui::find::type<ui::Texture>()), ui::Rect::fromLTWH(45, 20, 270, 480));

    // The hide timer fires while paused: the bars stay.
    testing::pumpFor(tester(), 6s);
    EXPECT_TRUE(barsShown());
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(player().frame(), 0);
    testing::screenshot(tester(), "video_player_paused");
}

// Runs the clip once from start to end and then again, following the bars and the button through
// each stage.
TEST_F(CustomVideoPlayerTest, PlaysHidesItsBarsAfterFiveSecondsAndShowsReplayAtTheEnd) {
    openClip();
    ASSERT_TRUE(loaded());
    tester().tap(ui::find::icon("play_arrow"));
    ASSERT_TRUE(waitUntil([&] { return player().isPlaying(); }));
    EXPECT_TRUE(tester().exists(ui::find::icon("pause")));
    playUntilFrame(30);
    EXPECT_TRUE(barsShown());
    EXPECT_TRUE(tester().exists(ui::find::text("00:03")));
    // 30 / 80 is 0.375. The tolerance of 0.02 is a little over one frame, since the position may
    // be slightly past frame 30.
    EXPECT_NEAR(state().relative(), 30.0 / 80, 0.02);
    testing::screenshot(tester(), "video_player_playing");
    // The five seconds run out near frame 51, so frame 55 leaves a small margin.
    playUntilFrame(55);
    EXPECT_FALSE(barsShown()) << "5 seconds after the first frame past the start";

    // A tap on the picture brings the bars back for another 5 seconds of playback.
    tester().tapAt(tester().rectOf(ui::find::type<CustomVideoPlayer>()).center());
    tester().pump();
    EXPECT_TRUE(barsShown());
    EXPECT_TRUE(tester().exists(ui::find::icon("pause")));

    // The last frame is 79, so 80 is never reached and the loop ends because playback stops.
    playUntilFrame(80);
    ASSERT_TRUE(waitUntil([&] { return state().playState() == PlayState::stop; }));
    // The return to the first frame needs its own wait; it may come after the state has changed to
    // stop.
    ASSERT_TRUE(waitUntil([&] { return player().frame() == 0; }));
    EXPECT_TRUE(barsShown());
    EXPECT_TRUE(tester().exists(ui::find::icon("replay")));
    EXPECT_EQ(state().relative(), 0);

    // Play again starts from the first frame.
    tester().tap(ui::find::icon("replay"));
    ASSERT_TRUE(waitUntil([&] { return player().isPlaying(); }));
    playUntilFrame(5);
    EXPECT_GE(player().frame(), 5);
    // The upper limit shows that the replay began at the start and did not go on from the end.
    EXPECT_LT(player().frame(), 20);
    EXPECT_EQ(state().playState(), PlayState::play);
}

TEST_F(CustomVideoPlayerTest, SeeksWhereTheSeekBarIsTappedOrDraggedWithinItsEnds) {
    openClip();
    ASSERT_TRUE(loaded());
    // A tap while paused: the picture follows, and the spinner stays until a frame past the
    // chosen position arrives.
    tester().tapAt(onSeekBar(0.5));
    // Half of 80 frames is frame 40, which is also 4 seconds.
    ASSERT_TRUE(waitUntil([&] { return player().frame() == 40; }));
    tester().pump();
    EXPECT_EQ(state().relative(), 0.5);
    EXPECT_EQ(state().playState(), PlayState::pause);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_TRUE(spinning());
    EXPECT_TRUE(tester().exists(ui::find::text("00:04")));

    // Drags follow the pointer and stop at the bar's ends, also beyond them.
    struct Case {
        double from;
        double to;
        std::int64_t frame;
    };
    // The target fraction times 80 gives the frame: 0.75 gives 60 and 0.25 gives 20. Below the bar
    // the result is 0, and beyond it 79, the last frame there is, not 80.
    for (const Case& c : {Case{0.5, 0.75, 60}, Case{0.5, -0.3, 0}, Case{0.2, 1.4, 79}, Case{0.8, 0.25, 20}}) {
        SCOPED_TRACE(c.to);
        tester().dragFrom(onSeekBar(c.from), {onSeekBar(c.to).x - onSeekBar(c.from).x, 0});
        ASSERT_TRUE(waitUntil([&] { return player().frame() == c.frame; }));
        tester().pump(); // the page takes the frame's position in its next frame
        // For the drag to 1.4 this is 79 / 80 = 0.9875 and not 1, because the position comes from
        // the frame and not from the pointer.
        EXPECT_NEAR(state().relative(), c.frame / 80.0, 1e-9) << "the frame shown sets the position";
        tester().pump(500ms);
    }
    EXPECT_EQ(state().playState(), PlayState::pause);

    // While playing, playback goes on from the chosen position.
    tester().tap(ui::find::icon("play_arrow"));
    ASSERT_TRUE(waitUntil([&] { return player().isPlaying(); }));
    tester().tapAt(onSeekBar(0.5));
    // Both conditions are needed: the frame shows that the seek arrived, and isPlaying that it did
    // not leave the player paused.
    ASSERT_TRUE(waitUntil([&] { return player().frame() == 40 && player().isPlaying(); }));
    playUntilFrame(45);
    EXPECT_GE(player().frame(), 45);
    EXPECT_FALSE(spinning());
    EXPECT_EQ(state().playState(), PlayState::play);
}

// The given length is in seconds and sets both the time shown and the scale of the seek bar, even
// where it differs from the clip's 8 seconds.
TEST_F(CustomVideoPlayerTest, ARecordDurationTakesThePlaceOfTheVideosOwn) {
    open({.url = clip_.string(), .ratio = 180.0 / 320.0, .recordDuration = 4000});
    ASSERT_TRUE(loaded());
    // 4000 seconds are 3600 + 400, which is 1 hour, 6 minutes and 40 seconds.
    EXPECT_TRUE(tester().exists(ui::find::text("01:06:40"))) << "over an hour: hours, minutes and seconds";
    // 0.001 of 4000 seconds is 4 seconds, which is frame 40 at 10 frames a second.
    tester().tapAt(onSeekBar(0.001));
    ASSERT_TRUE(waitUntil([&] { return player().frame() == 40; })) << "4 seconds in";

    open({.url = clip_.string(), .ratio = 180.0 / 320.0, .recordDuration = 4});
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(tester().exists(ui::find::text("00:04")));
    tester().tapAt(onSeekBar(0.5));
    // Half of 4 seconds is 2 seconds, or frame 20; measured by the clip's own length it would have
    // been frame 40.
    ASSERT_TRUE(waitUntil([&] { return player().frame() == 20; }));
}

TEST_F(CustomVideoPlayerTest, NothingDividesByZeroWhileTheVideoDoesNotSayItsSizeOrRate) {
    // A file that never opens leaves the frame count, the rate and the size at 0; a ratio of 0
    // then takes a square.
    open({.url = (*folder_ / "gone.mp4").string(), .ratio = 0});
    // A seek while the rate is 0, called straight since a tap lets the player's events in; the
    // error may have come in already, and then the seek bar is gone.
    if (tester().exists(ui::find::type<ProgressBar>())) {
        tester().findOne(ui::find::type<ProgressBar>()).widget().as<ProgressBar>()->changeCallback(0.5);
        // With no frame to go by, the position is the fraction that was asked for.
        EXPECT_EQ(state().relative(), 0.5);
    }
    ASSERT_TRUE(waitUntil([&] { return state().isFailure(); }));
    EXPECT_EQ(player().frameRate(), 0);
    EXPECT_EQ(tester().rectOf(ui::find::type<ui::Texture>()).size(), (ui::Size{270, 270}));

    // Once the video says its shape, the box takes it.
    open({.url = clip_.string(), .ratio = 0});
    ASSERT_TRUE(loaded());
    tester().pump(300ms);
    // The ratio passed in is still 0, so the height of 480 can only come from the clip's own
    // 180:320.
    EXPECT_EQ(tester().rectOf(ui::find::type<ui::Texture>()).size(), (ui::Size{270, 480}));
}

TEST_F(CustomVideoPlayerTest, AVideoThatDoesNotSayItsLengthPlaysWithoutAPosition) {
    // A bare H.264 stream carries no frame count and no duration.
    const fs::path bare = *folder_ / "bare.h264";
    // One second of plain colour at 10 frames a second. The test needs an ffmpeg program with the
    // libx264 encoder on the path.
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i color=c=teal:s=64x96:r=10:d=1 "
        "-c:v libx264 -pix_fmt yuv420p -f h264 '" +
        bare.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    open({.url = bare.string(), .ratio = 64.0 / 96.0});
    ASSERT_TRUE(loaded());
    EXPECT_EQ(player().frameCount(), 0);
    tester().pump(300ms);
    EXPECT_EQ(tester().count(ui::find::text("00:00")), 2U) << "position and duration";
    // A seek without a known length must do no harm: playback still starts and runs to its end
    // below.
    tester().tapAt(onSeekBar(0.5));
    tester().pump();
    // Without timestamps every frame is due at once.
    tester().tap(ui::find::icon("play_arrow"));
    ASSERT_TRUE(waitUntil([&] { return state().playState() == PlayState::stop; }));
    tester().pump();
    // With a frame count of 0 there is nothing to divide by, so the position stays 0 even at the
    // end.
    EXPECT_EQ(state().relative(), 0);
    EXPECT_TRUE(tester().exists(ui::find::icon("replay")));
}

// Runs one set of checks over three ways to fail: a damaged video, a file that is no video, and a
// path where no file exists.
TEST_F(CustomVideoPlayerTest, AVideoThatCannotPlayShowsTheErrorRowWithAReload) {
    // Cut inside its index, which the writer puts in front.
    const fs::path cut = *folder_ / "cut.mp4";
    {
        // The streams close within this block, so the shortened file is complete on disk before
        // the player opens it.
        std::ifstream whole(clip_, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), {});
        std::ofstream(cut, std::ios::binary).write(bytes.data(), 600);
    }
    const fs::path text = *folder_ / "notes.mp4";
    // The temporary stream closes at the end of the statement, which writes the text out at once.
    std::ofstream(text) << "not a video";
    for (const fs::path& path : {cut, text, *folder_ / "gone.mp4"}) {
        SCOPED_TRACE(path.filename());
        open({.url = path.string(), .ratio = 180.0 / 320.0});
        ASSERT_TRUE(waitUntil([&] { return state().isFailure(); }));
        EXPECT_TRUE(tester().exists(ui::find::text("视频播放失败")));
        EXPECT_FALSE(spinning());
        EXPECT_FALSE(barsShown());
        // A tap on the picture does nothing while the error row shows.
        tester().tapAt(tester().rectOf(ui::find::type<CustomVideoPlayer>()).center());
        tester().pump();
        EXPECT_FALSE(state().isHiddenBar());
        EXPECT_TRUE(tester().exists(ui::find::text("视频播放失败")));
        if (path == cut)
            testing::screenshot(tester(), "video_player_failed");

        // The reload fails as fast as the file is read: only the end is certain.
        tester().tap(ui::find::icon("replay"));
        ASSERT_TRUE(waitUntil([&] { return state().isFailure(); })) << "the same file fails again";
        // The reload keeps the address it was given, so it tries the same file again.
        EXPECT_EQ(player().url, path.string());
        EXPECT_TRUE(tester().exists(ui::find::text("视频播放失败")));
    }
}

TEST_F(CustomVideoPlayerTest, ThePauseEventPausesAndShowsTheBars) {
    openClip();
    ASSERT_TRUE(loaded());
    tester().tap(ui::find::icon("play_arrow"));
    ASSERT_TRUE(waitUntil([&] { return player().isPlaying(); }));
    playUntilFrame(60);
    // An ASSERT, because bars that were still showing would make the later check for their return
    // meaningless. Frame 60 is 6 seconds in, past the five after which they hide.
    ASSERT_FALSE(barsShown());
    core::EventBus::publish(core::EventBusConstant::pauseVideoPlayer);
    ASSERT_TRUE(waitUntil([&] { return !player().isPlaying(); }));
    EXPECT_TRUE(barsShown());
    EXPECT_EQ(state().playState(), PlayState::pause);
    EXPECT_TRUE(tester().exists(ui::find::icon("play_arrow")));
}

TEST_F(CustomVideoPlayerTest, FullScreenTurnsTheScreenAndTheBackArrowTurnsItBack) {
    std::vector<bool> told;
    open({.url = clip_.string(),
          .ratio = 180.0 / 320.0,
          .topWidget = ui::Text{.data = "top", .style = {.color = 0xFFFFFFFF}},
          .fullScreenCallback = [&](bool fullScreen) { told.push_back(fullScreen); }});
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(tester().exists(ui::find::text("top")));
    // An event carrying false switches full screen on here, and the callback is told the new
    // state, true.
    core::EventBus::publish(core::EventBusConstant::fullScreen, {std::any(false)});
    EXPECT_EQ(engine::Screen::requestedOrientation(), engine::ScreenOrientation::LandscapeLeft);
    EXPECT_TRUE(state().isFullScreen());
    EXPECT_EQ(told, std::vector<bool>{true});
    // The value is an int and not a bool, so it doesn't count as a flag.
    core::EventBus::publish(core::EventBusConstant::fullScreen, {std::any(42)});
    EXPECT_TRUE(state().isFullScreen()) << "an event without its flag is ignored";

    // The host turns the screen; the page is built again at the new size.
    tester().window().resize({640, 360}, 1);
    tester().pump(300ms);
    EXPECT_FALSE(tester().exists(ui::find::text("top")));
    ASSERT_TRUE(tester().exists(ui::find::icon("arrow_back")));
    // The picture is 210 high, and 210 * 180 / 320 makes it 118.125 wide.
    EXPECT_EQ(tester().rectOf(ui::find::type<ui::Texture>()).size(), (ui::Size{210 * 180.0 / 320.0, 210}));
    testing::screenshot(tester(), "video_player_full_screen");
    tester().tap(ui::find::icon("arrow_back"));
    EXPECT_EQ(engine::Screen::requestedOrientation(), engine::ScreenOrientation::Portrait);
    EXPECT_FALSE(state().isFullScreen());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(CustomVideoPlayerTest, TheOrientationEventChangesNothingOnAndroid) {
    std::vector<bool> told;
    // The same event is sent on both platforms; the iPhone pass shows that it does work, so the
    // unchanged Android result means something.
    for (const Platform platform : {Platform::Android, Platform::IPhone}) {
        SCOPED_TRACE(static_cast<int>(platform));
        ScopedDeviceProfile device({.platform = platform});
        // The record and the screen's orientation both outlive a pass, so each pass sets them to a
        // known start.
        told.clear();
        engine::Screen::setOrientation(engine::ScreenOrientation::Portrait);
        open({.url = clip_.string(), .ratio = 180.0 / 320.0, .fullScreenCallback = [&](bool fullScreen) {
                  told.push_back(fullScreen);
              }});
        ASSERT_TRUE(loaded());
        core::EventBus::publish(core::EventBusConstant::changeOrientation,
                                {std::any(engine::ScreenOrientation::LandscapeRight)});
        const bool android = platform == Platform::Android;
        EXPECT_EQ(engine::Screen::requestedOrientation(),
                  android ? engine::ScreenOrientation::Portrait : engine::ScreenOrientation::LandscapeRight);
        EXPECT_EQ(state().isFullScreen(), !android);
        EXPECT_EQ(told, android ? std::vector<bool>{} : std::vector<bool>{true});
    }
}

TEST_F(CustomVideoPlayerTest, ClosingFreesThePlayerAndTheNextOnePlaysWithNewComponents) {
    openClip();
    ASSERT_TRUE(loaded());
    const engine::Ref<VideoPlayerComponent> first = VideoPlayerManager::instance().player;
    // A shared pointer keeps the picture object alive after the page is gone, so that it can still
    // be asked for its frame.
    const std::shared_ptr<ui::TextureSource> picture = player().targetPicture();
    // Pumping a bare widget in place of the page is what closes the player.
    tester().pumpWidget(ui::SizedBox{});
    EXPECT_FALSE(first) << "destroyed with the page";
    EXPECT_FALSE(VideoPlayerManager::instance().audioSource);
    EXPECT_FALSE(picture->frame()) << "the texture is released";
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::SystemSetting);
    // Sent after closing, with 6 seconds to follow, longer than the five-second hide timer:
    // neither a listener nor a timer of the closed page may act on what has been freed.
    core::EventBus::publish(core::EventBusConstant::pauseVideoPlayer);
    tester().pump(6s);

    // Uses the same holder and manager again, so the new page depends on components made after the
    // old ones were destroyed.
    openClip();
    ASSERT_TRUE(loaded());
    EXPECT_NE(VideoPlayerManager::instance().player.get(), nullptr);
    tester().tap(ui::find::icon("play_arrow"));
    ASSERT_TRUE(waitUntil([&] { return player().isPlaying(); }));
    playUntilFrame(10);
    EXPECT_GE(player().frame(), 10);
}

} // namespace
} // namespace pelmora::widgets
