// The recording bar over the app's root, store and first scene, tapped through the interface's
// input path while the scene records for real with the software renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "app/first_scene.h"
#include "core/storage/database.h"
#include "core/store/store_provider.h"
#include "platform/base/app_paths.h"
#include "platform/base/files.h"
#include "platform/base/main_queue.h"
#include "platform/base/preferences.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/offscreen_context.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/screen.h"
#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/media_query.h"
#include "platform/ui/picture.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_tester.h"
#include "screens/app/app_navigation.h"
#include "screens/app/app_panel.h"
#include "screens/app/app_router.h"
#include "screens/main/bottom_menu.h"
#include "screens/main/bottom_menu_connector.h"
#include "support/temporary_folder.h"
#include "widgets/dialogs/app_dialogs.h"
#include "widgets/dialogs/custom_toast.h"

namespace pelmora::screens {
namespace {

using namespace std::chrono_literals;
using ui::find::picture;
using ui::find::text;

// A preview turns into a text with its video's id, so that a test can tell which video was opened.
// Other pages become empty boxes.
ui::Widget pageFor(const core::Page& page) {
    if (const auto* preview = std::get_if<core::PreviewPage>(&page))
        return ui::Text{.data = "preview " + std::to_string(preview->videoId)};
    return ui::SizedBox{};
}

// The main screen as far as the bar is concerned: its place in the bottom panel, 220 high at the
// bottom or 220 wide at the right edge, over a sea-blue stand-in for the avatar view.
ui::Widget mainScreen(ui::BuildContext& context) {
    // Equal sides count as upright, so a square window gets the bottom panel.
    const ui::Size size = ui::MediaQuery::of(context).size;
    const bool upright = size.height >= size.width;
    return ui::Container{
        .color = ui::Color(0xFF2B6C8F),
        .child = ui::Stack{.children = {upright ? ui::Positioned{.left = 0,
                                                                 .right = 0,
                                                                 .bottom = 0,
                                                                 .height = 220,
                                                                 .child = BottomMenuConnector{}}
                                                : ui::Positioned{.top = 0,
                                                                 .right = 0,
                                                                 .bottom = 0,
                                                                 .width = 220,
                                                                 .child = BottomMenuConnector{}}}},
    };
}

// The app's navigation, whose next page push can be made to fail.
class FlakyNavigation : public core::Navigation {
public:
    explicit FlakyNavigation(AppNavigation::PageFactory pages) : inner_(std::move(pages)) {}
    // Good for one push: the push that fails clears it, and the next one goes through.
    bool failNextPush = false;

    // Asks for the inner navigator at each call and passes a null on, so callers still see when
    // there is none. The returned adapter is a member: it lives as long as this object and
    // forwards to the navigator found by the latest call.
    core::Navigator* appNavigator() override {
        adapter_.inner = inner_.appNavigator();
        return adapter_.inner ? &adapter_ : nullptr;
    }
    core::Navigator* loginNavigator() override { return inner_.loginNavigator(); }

private:
    // Passes everything on unchanged except push. Named routes, such as the album's, are not
    // touched by failNextPush.
    struct Adapter : core::Navigator {
        explicit Adapter(FlakyNavigation& owner) : owner(owner) {}
        bool canPop() override { return inner->canPop(); }
        void pop() override { inner->pop(); }
        void pushNamed(const std::string& routeName) override { inner->pushNamed(routeName); }
        void push(const core::PageRoute& route) override {
            // Reads and clears the flag in one step, before the throw, so the failure cannot
            // repeat.
            if (std::exchange(owner.failNextPush, false))
                throw std::runtime_error("the page cannot open");
            inner->push(route);
        }
        FlakyNavigation& owner;
        core::Navigator* inner = nullptr;
    };
    AppNavigation inner_;
    // The adapter just keeps the reference it is given, so handing it this object during
    // construction is fine.
    Adapter adapter_{*this};
};

// The parameter is the orientation: true for landscape, false for portrait. Each test runs once in
// both.
class BottomMenuTest : public ::testing::TestWithParam<bool> {
protected:
    // The order matters: paths and folders come before the preferences and database that live in
    // them, the render device and screen before the scene, and the scene and store before the
    // widgets that read them.
    BottomMenuTest() {
        app_paths::set({.persistentData = folder / "data", .temporaryCache = folder / "data" / "cache"});
        files::makeFolders(folder / "data");
        Preferences::openShared(folder / "data" / "preferences.json");
        core::SQLiteDBManager::Instance().Reset(true);
        ui::setResourceFolder(PELMORA_RESOURCES);
        engine::frame_loop::reset();
        engine::frame_loop::setRenderDevice(&device);
        core::StoreProvider::reset();
        // One size serves the engine's screen and the tester's window, so that scene and interface
        // agree on the orientation.
        const ui::Size size = landscape() ? ui::Size{844, 390} : ui::Size{390, 844};
        engine::Screen::setSize(static_cast<int>(size.width), static_cast<int>(size.height));
        engine::Screen::setCurrentOrientation(landscape() ? engine::ScreenOrientation::LandscapeLeft
                                                          : engine::ScreenOrientation::Portrait);
        // Both driver factories return null: the recordings here are made without a camera or a
        // microphone.
        scene = app::buildFirstScene(
            {.dialogs = dialogs,
             .navigation = navigation,
             .cameraDrivers =
                 [](facetrack::CameraBackEnd) { return std::unique_ptr<facetrack::QuorvelDriver>(); },
             .openMicrophone = [] { return std::unique_ptr<media::Microphone>(); }});
        scene.replay->whenQueueFull = media::WhenQueueFull::Wait;
        core::StoreProvider::configure(
            {.scene = app::sceneServices(), .navigation = navigation, .dialogs = dialogs});
        tester.emplace(ui::TesterOptions{.size = size});
        auto routes = std::make_shared<AppRoutes>();
        // The main screen and the album are the two named routes; pages pushed as objects go
        // through pageFor instead.
        routes->routes["/"] = mainScreen;
        routes->routes["/album"] = [](ui::BuildContext&) -> ui::Widget { return ui::Text{.data = "album"}; };
        tester->pumpWidget(makeAppRoot({.routes = routes}));
        // The store's own flag is set by hand to match the screen size chosen above.
        state().screenState.isPortrait = !landscape();
        run(0.1);
    }
    // Undoes the setup in an order that matters: the widgets go first, while the store they read
    // still exists. The device pointer is cleared because the device, a member, is destroyed once
    // this body has ended. The database is closed before the folder that holds it is removed.
    ~BottomMenuTest() override {
        widgets::CustomToast::hidden();
        tester.reset();
        engine::frame_loop::reset();
        engine::frame_loop::setRenderDevice(nullptr);
        core::StoreProvider::reset();
        core::SQLiteDBManager::Instance().Close();
    }

    bool landscape() const { return GetParam(); }
    core::AppState& state() { return core::StoreProvider::store().state(); }
    // Looked up in the widget tree at each call, so the reference should not be kept across a
    // rebuild.
    BottomMenu::State& bar() { return tester->state<BottomMenu::State>(ui::find::type<BottomMenu>()); }
    scene::ReplayManager& replay() { return *scene.replay; }

    // The interface and the scene together, at 30 frames a second of the app's clock.
    void run(double seconds) {
        // The time is rounded up to whole frames: 0.05 s needs two, as one frame of about 0.033
        // falls short.
        const auto frame = std::chrono::duration_cast<Duration>(Seconds(1.0 / 30));
        for (Duration done{0}; done < std::chrono::duration_cast<Duration>(Seconds(seconds)); done += frame) {
            // The interface goes first, so a state it changes is seen by the scene in the same
            // frame.
            tester->pump(frame);
            engine::frame_loop::frame();
        }
        // Shows what the last scene frame changed; no more time passes.
        tester->pump();
    }
    // Lets the writer finish what it was asked to, and the interface take up its answer.
    void letTheWriterFinish() {
        // The three steps depend on each other: the writer finishes on its own side, its answer
        // waits in the main queue until that is run, and the frames then show the result. A
        // recording must have been started, as the recorder is used without a check.
        replay().recorder()->waitUntilDone();
        main_queue::runDue();
        run(0.3);
    }
    bool dialogShown(const char* message) { return tester->exists(text(message)); }
    // Counts the rows of user -1, the id a video gets when nobody is logged in.
    std::size_t albumRows() { return core::VideoDBApi::GetVideos(-1, 1, 20).size(); }
    // True when the store's flag is set and the engine has really been asked for a fixed
    // orientation.
    bool orientationFixed() {
        return state().screenState.orientationFixed &&
               engine::Screen::requestedOrientation() != engine::ScreenOrientation::AutoRotation;
    }
    void screenshot(const std::string& name) {
        if (const char* kept = std::getenv("PELMORA_SCREENSHOTS"))
            tester->screenshot(std::string(kept) + "/bar-" + (landscape() ? "landscape-" : "portrait-") +
                               name + ".png");
    }

    // 1.3 seconds lead past the first second, which the first recording spends behind the loading
    // dialog. Needs the idle bar, as the start picture has to be there to tap.
    void startRecording() {
        tester->tap(picture("Images/btn_start"));
        run(1.3);
        ASSERT_EQ(bar().recordState(), RecordBtnState::recording);
    }
    // A plain pump is enough, since the bar changes state at once. No scene frame runs, so the
    // recording does not grow.
    void pauseRecording() {
        tester->tap(picture("Images/btn_pause"));
        tester->pump();
        ASSERT_EQ(bar().recordState(), RecordBtnState::paused);
    }

    // Members are destroyed in reverse order, so the folder outlives everything below it that may
    // hold files there, and the graphics context outlives the device.
    pelmora::testing::TemporaryFolder folder;
    engine::OffscreenContext context;
    engine::RenderDevice device{engine::RenderDevice::Options{.samples = 1}};
    std::shared_ptr<FlakyNavigation> navigation = std::make_shared<FlakyNavigation>(pageFor);
    std::shared_ptr<widgets::AppDialogs> dialogs = std::make_shared<widgets::AppDialogs>();
    app::FirstScene scene;
    // Optional because it can be made only in the constructor's body, once the size is known, and
    // must go before the other members do.
    std::optional<ui::WidgetTester> tester;
};

TEST_P(BottomMenuTest, StartsBehindTheDialogForItsFirstSecondPausesAndThrowsTheRecordingAway) {
    screenshot("idle");
    // The row in portrait, the column in landscape: album, record, avatar menu.
    const auto album = tester->centerOf(picture("Images/btn_album"));
    const auto record = tester->centerOf(picture("Images/btn_start"));
    const auto menu = tester->centerOf(picture("Images/btn_vexil"));
    if (landscape()) {
        EXPECT_LT(album.y, record.y);
        EXPECT_LT(record.y, menu.y);
        // The column keeps 90 from its place's left edge and its padding of 15.
        EXPECT_NEAR(record.x, 844 - 220 + 90 + 15 + 50, 1);
        // With the 844 width the sum above gives 779, and the album button shares that centre
        // line.
        EXPECT_NEAR(album.x, record.x, 1);
    } else {
        EXPECT_LT(album.x, record.x);
        EXPECT_LT(record.x, menu.x);
        EXPECT_NEAR(album.y, record.y, 1);
    }

    // The pump that follows runs no scene frame: the orientation is fixed and the dialog is up
    // before anything has been recorded.
    tester->tap(picture("Images/btn_start"));
    tester->pump();
    EXPECT_TRUE(orientationFixed());
    EXPECT_TRUE(dialogShown("Loading..."));
    run(0.5);
    screenshot("first-second");
    // The first recording of the run: the store still holds -1, so the dialog stays and so does the
    // start picture, without timer or hint.
    EXPECT_TRUE(dialogShown("Loading..."));
    EXPECT_TRUE(tester->exists(picture("Images/btn_start")));
    EXPECT_FALSE(tester->exists(text("点击暂停")));
    // 0.5 and 0.6 make 1.1 seconds, just past the first one. With the 0.2 for the fade the
    // recording stands at 1.3, so the timer reads 00:00:01.
    run(0.6);
    run(0.2); // the dialog fades out
    EXPECT_FALSE(dialogShown("Loading..."));
    EXPECT_TRUE(tester->exists(text("00:00:01")));
    EXPECT_TRUE(tester->exists(text("点击暂停")));
    EXPECT_TRUE(tester->exists(picture("Images/btn_pause")));
    EXPECT_FALSE(tester->exists(picture("Images/btn_album")));
    EXPECT_FALSE(tester->exists(picture("Images/btn_vexil")));
    screenshot("recording");

    pauseRecording();
    // Two seconds of frames pass while paused; a timer that followed the clock would read
    // 00:00:03.
    run(2);
    screenshot("paused");
    EXPECT_TRUE(tester->exists(text("00:00:01"))) << "the timer stands still";
    EXPECT_TRUE(tester->exists(text("点击继续")));
    EXPECT_TRUE(tester->exists(picture("Images/btn_continue")));
    EXPECT_TRUE(tester->exists(picture("Images/btn_retry")));
    EXPECT_TRUE(tester->exists(picture("Images/btn_save_video")));
    // The continue tap goes on, the next one pauses again.
    tester->tap(picture("Images/btn_continue"));
    // 1.3 and 1 make 2.3 recorded seconds, hence 00:00:02: the paused time is left out.
    run(1);
    EXPECT_TRUE(tester->exists(text("00:00:02")));
    pauseRecording();

    // Fetched before the retry, so that the path of the thrown-away file is still known
    // afterwards.
    const auto video = replay().videoLite();
    tester->tap(picture("Images/btn_retry"));
    // The file is checked after the writer has finished, since until then it may still be on the
    // disk.
    letTheWriterFinish();
    EXPECT_EQ(bar().recordState(), RecordBtnState::none);
    EXPECT_FALSE(orientationFixed());
    EXPECT_FALSE(std::filesystem::exists(*video->videoPath));
    EXPECT_TRUE(tester->exists(picture("Images/btn_album")));
    EXPECT_TRUE(tester->exists(picture("Images/btn_vexil")));
    EXPECT_FALSE(tester->exists(text("点击继续")));
    EXPECT_EQ(albumRows(), 0u);
    screenshot("after-retry");

    // A second recording: the store holds 0 from the stop, so the dialog closes at once and the
    // timer counts from 00:00:00.
    tester->tap(picture("Images/btn_start"));
    // A fifth of a second is well short of the first second that the earlier dialog waited for.
    run(0.2);
    EXPECT_FALSE(dialogShown("Loading..."));
    EXPECT_TRUE(tester->exists(text("00:00:00")));
    EXPECT_TRUE(tester->exists(picture("Images/btn_pause")));
    // The history holds the main page alone; a dialog that was still open would be a second entry.
    EXPECT_EQ(AppRouter::navigator()->history().size(), 1u) << "no dialog left behind";
}

TEST_P(BottomMenuTest, SavingWaitsForTheFileStoresItsRowAndOpensItsPreview) {
    startRecording();
    pauseRecording();
    tester->tap(picture("Images/btn_save_video"));
    // A single pump, with the writer's answer not yet taken up, so the saving dialog can be seen.
    tester->pump();
    EXPECT_TRUE(dialogShown("保存中"));
    letTheWriterFinish();
    // Lets the dialog close and the preview finish opening before either is looked for.
    tester->pumpAndSettle();
    EXPECT_FALSE(dialogShown("保存中"));
    ASSERT_EQ(albumRows(), 1u);
    const auto row = core::VideoDBApi::FindNewestVideoLite(-1);
    EXPECT_EQ(row.userId, -1) << "saved while nobody is logged in";
    // The row keeps a default-made date; the save does not fill in the present time.
    EXPECT_EQ(row.createdAt.text(), core::DateTime{}.text());
    // The video follows the orientation: 1280 wide in landscape, 720 wide upright.
    EXPECT_EQ(row.videoWidth, landscape() ? 1280 : 720);
    EXPECT_TRUE(std::filesystem::exists(*row.videoPath));
    // The recording is written under a name ending in .part, so a leftover of that name would mean
    // an unfinished file.
    EXPECT_FALSE(std::filesystem::exists(*row.videoPath + ".part")) << "the file is complete";
    EXPECT_TRUE(std::filesystem::exists(*row.videoCoverPath));
    EXPECT_TRUE(tester->exists(text("preview " + std::to_string(row.videoId))));
    EXPECT_FALSE(orientationFixed());
    // Returns from the preview to the main screen, where the bar has to be ready for a new
    // recording.
    navigation->appNavigator()->pop();
    tester->pumpAndSettle();
    EXPECT_EQ(bar().recordState(), RecordBtnState::none);
}

TEST_P(BottomMenuTest, AFailedSaveShowsTheToastAddsNoRowAndKeepsTheRecordingPaused) {
    // One way for a save to fail: make breaks something, mend repairs it. An empty mend means that
    // no second save can work, and the test throws the recording away instead.
    struct Fault {
        const char* name;
        std::function<void()> make;
        std::function<void()> mend; // none: the recording is lost
    };
    // The missing folder comes last because nothing in this test puts it back.
    const Fault faults[] = {
        {"no cover", [this] { scene.thumbCapture->camera = nullptr; },
         [this] { scene.thumbCapture->camera = scene.mainCamera; }},
        {"no album", [this] { std::filesystem::remove_all(folder / "data" / "Album"); }, {}},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Counted anew for each fault, because the repaired first one leaves a row behind.
        const std::size_t rows = albumRows();
        startRecording();
        pauseRecording();
        // Broken after the pause, so that the recording itself starts and runs normally and the
        // save alone fails.
        fault.make();
        tester->tap(picture("Images/btn_save_video"));
        letTheWriterFinish();
        EXPECT_FALSE(dialogShown("保存中"));
        EXPECT_TRUE(tester->exists(text("保存失败，请重试")));
        // The failure looks alike for both faults, so one picture will do.
        if (std::string(fault.name) == "no cover")
            screenshot("save-failed");
        EXPECT_EQ(albumRows(), rows);
        // Paused, not idle: the buttons for saving again and for throwing away have to stay within
        // reach.
        EXPECT_EQ(bar().recordState(), RecordBtnState::paused);
        EXPECT_TRUE(orientationFixed());
        // The recorder has stopped: the record button does not bring it back.
        tester->tap(picture("Images/btn_continue"));
        run(0.2);
        // The save had already stopped the recorder before it failed, so continuing has nothing to
        // go on with and changes neither phase nor state.
        EXPECT_EQ(replay().phase(), scene::RecordingPhase::Stopped);
        EXPECT_EQ(bar().recordState(), RecordBtnState::paused);

        if (fault.mend) {
            fault.mend();
            // The second save works with the recording that is already stopped; no new one is
            // made.
            tester->tap(picture("Images/btn_save_video"));
            letTheWriterFinish();
            tester->pumpAndSettle();
            EXPECT_EQ(albumRows(), rows + 1) << "one row, not two";
            EXPECT_TRUE(tester->exists(text("preview " + std::to_string(replay().videoLite()->videoId))));
            navigation->appNavigator()->pop();
            tester->pumpAndSettle();
        } else {
            // With the album folder gone, retry is the way out of the paused state and returns the
            // bar to idle.
            tester->tap(picture("Images/btn_retry"));
            letTheWriterFinish();
            EXPECT_EQ(bar().recordState(), RecordBtnState::none);
        }
        // The next round looks for the same toast and must not find this one.
        run(2.5); // the toast goes
    }
    // One row from the repaired save and none from the lost recording.
    EXPECT_EQ(albumRows(), 1u);
}

TEST_P(BottomMenuTest, ASaveWhosePreviewCannotOpenKeepsTheVideoAndFreesTheOrientation) {
    startRecording();
    pauseRecording();
    // The file and its row are finished by then; what fails is the push of the preview page.
    navigation->failNextPush = true;
    tester->tap(picture("Images/btn_save_video"));
    letTheWriterFinish();
    EXPECT_EQ(albumRows(), 1u);
    EXPECT_TRUE(tester->exists(text("保存失败，请重试")));
    EXPECT_FALSE(tester->exists(ui::find::textContaining("preview")));
    // Idle, unlike after a failed save: the video is stored, and staying paused would offer to
    // save it a second time.
    EXPECT_EQ(bar().recordState(), RecordBtnState::none);
    EXPECT_FALSE(orientationFixed()) << "the video is in the album; nothing is recording";
}

TEST_P(BottomMenuTest, AStartThatFailsLeavesTheBarIdleAndTheOrientationFree) {
    // A plain file takes the place of the album folder, so the recording cannot create its own
    // file there.
    files::writeAtomically(folder / "data" / "Album", std::string_view("not a folder"));
    tester->tap(picture("Images/btn_start"));
    run(0.5);
    EXPECT_EQ(bar().recordState(), RecordBtnState::none);
    EXPECT_FALSE(orientationFixed());
    EXPECT_FALSE(dialogShown("Loading..."));
    EXPECT_EQ(AppRouter::navigator()->history().size(), 1u);
    EXPECT_TRUE(tester->exists(picture("Images/btn_album")));
    // The recorder never left its idle phase, so a later start is not blocked by this one.
    EXPECT_EQ(replay().phase(), scene::RecordingPhase::Idle);
}

TEST_P(BottomMenuTest, TheBarClosesItsOwnDialogOnlyWhateverLiesOverIt) {
    tester->tap(picture("Images/btn_start"));
    tester->pump();
    // Opened while the loading dialog is up, so it lies on top of it.
    auto other = dialogs->showLoadingDialog("别的");
    // Runs past the first second, when the bar closes its dialog. Closing whatever page is on top
    // would take the other one away instead.
    run(1.3);
    EXPECT_FALSE(dialogShown("Loading..."));
    EXPECT_TRUE(dialogShown("别的"));
    other->close();
    tester->pumpAndSettle();
    // Both dialogs have left the history, the covered one as well.
    EXPECT_EQ(AppRouter::navigator()->history().size(), 1u);
}

TEST_P(BottomMenuTest, TheSideButtonsOpenTheAlbumAndTheAvatarMenu) {
    tester->tap(picture("Images/btn_vexil"));
    tester->pump();
    // The tap shows in the store's state; the menu itself is not part of this main screen.
    EXPECT_TRUE(state().bottomMenuState.showAvatarMenu);
    tester->tap(picture("Images/btn_album"));
    tester->pumpAndSettle();
    EXPECT_TRUE(tester->exists(text("album")));
}

// Bool() gives false and true, and the names make the two runs readable in the test's name:
// Portrait for false, Landscape for true.
INSTANTIATE_TEST_SUITE_P(Orientations, BottomMenuTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Landscape" : "Portrait"; });

} // namespace
} // namespace pelmora::screens
