/*
 * Runs the album and preview screens in a widget tester over a real store, real video records and
 * small clips copied to a temporary folder. A test makes its recordings, calls start() to build
 * the app, then moves by store actions or taps and checks the widgets, the files and the calls
 * noted by the recording page scene. The player advances apart from the pumped frames, so playback
 * and export checks poll with waitUntil instead of settling. Screen orientation, resources, the
 * store and the video player manager are shared by the whole process, so the fixture sets them up
 * and clears most of them again.
 */
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>

#include "core/storage/database.h"
#include "core/store/store_fixture.h"
#include "core/store/store_provider.h"
#include "core/util/event_bus.h"
#include "platform/base/app_paths.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/resources.h"
#include "platform/engine/screen.h"
#include "platform/ui/icon.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_tester.h"
#include "screens/album/album_screen.h"
#include "screens/album/album_screen_connector.h"
#include "screens/app/app_navigation.h"
#include "screens/app/app_panel.h"
#include "screens/setting/recording_page_scene.h"
#include "screens/setting/secondary_page_scene.h"
#include "widgets/basic/custom_activity_indicator.h"
#include "widgets/video/custom_video_player.h"
#include "widgets/video/progress_bar.h"
#include "widgets/video/video_player_manager.h"
#include "widgets/video_clips.h"

namespace pelmora::screens {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace clips = widgets::testing;

using RecordingScene = RecordingPageScene;

using Calls = std::vector<std::string>;

// Three portrait recordings and one in landscape, made once; each test copies what it needs into
// the album folder, so that deleting and exporting touch only its own files.
class AlbumTest : public core::StoreTest {
protected:
    // The landscape clip has 40 frames without sound, which record() enters as 4 seconds; the
    // portrait one uses the writer's defaults and is entered as 8 seconds.
    static void SetUpTestSuite() {
        clipsFolder_ = std::make_unique<pelmora::testing::TemporaryFolder>();
        portrait_ = clips::writeClip(*clipsFolder_ / "portrait.mp4");
        landscape_ = clips::writeClip(*clipsFolder_ / "landscape.mp4",
                                      {.width = 320, .height = 180, .frames = 40, .sound = false});
    }
    static void TearDownTestSuite() { clipsFolder_.reset(); }

    AlbumTest() {
        // SDL's dummy driver lets the player run on a machine without a sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        app_paths::Folders folders = app_paths::get();
        folders.videos = folder / "gallery";
        app_paths::set(folders);
        ui::setResourceFolder(PELMORA_RESOURCES);
        // Builds the pages that the store pushes as objects, not by route name. A preview gets its
        // real screen, a login page leaves its transparency flag in loginPages, and whatever is
        // not a preview shows the same plain text.
        services.navigation = std::make_shared<AppNavigation>([this](const core::Page& page) -> ui::Widget {
            if (const auto* preview = std::get_if<core::PreviewPage>(&page))
                return PreviewScreenConnector{.videoId = preview->videoId};
            if (const auto* login = std::get_if<core::LoginPage>(&page))
                loginPages.push_back(login->bgTransparent);
            return ui::Text{.data = "login page"};
        });
        // The navigation must be in `services` before configure() hands them to the store, and the
        // reset drops the store a former test may have left.
        core::StoreProvider::reset();
        core::StoreProvider::configure(services);
        useSecondaryPageScene(pageScene);
        widgets::VideoPlayerManager::instance().initPlayer(holder);
    }
    ~AlbumTest() override {
        // The widget tree goes first, while the store and the page scene its screens use are still
        // in place.
        tester.reset();
        useSecondaryPageScene(nullptr);
        core::StoreProvider::reset();
        // The preview asks for portrait and landscape-left, and that request outlives the test
        // unless it is put back.
        engine::Screen::setOrientation(engine::ScreenOrientation::AutoRotation);
        engine::frame_loop::reset();
        engine::resources::clear();
        ui::clearPictureCache();
        unsetenv("SDL_AUDIODRIVER");
    }

    // Gives the live state for direct writes. Such a write alone does not rebuild a page that is
    // already open; a dispatched action does.
    core::AppState& appState() { return core::StoreProvider::store().state(); }
    void dispatch(const core::Action& action) { core::StoreProvider::store().dispatch(action); }

    // A recording of `userId` in the album folder, with its cover, and its record.
    core::VideoLite record(int userId, const std::string& name, bool landscape = false) {
        const fs::path album = folder / "data" / "Album";
        fs::create_directories(album);
        // A file name is cut to 60 characters while videoName keeps its full length, so a
        // 310-character name can still be stored on disk. The usual 33-character names pass whole;
        // two names sharing their first 60 characters would share one file.
        const fs::path video = album / (name.substr(0, 60) + ".mp4");
        fs::copy_file(landscape ? landscape_ : portrait_, video, fs::copy_options::overwrite_existing);
        core::VideoLite lite;
        lite.videoName = name;
        lite.videoPath = video.string();
        lite.videoCoverPath = clips::writeCover(video, album / (name.substr(0, 60) + ".jpg")).string();
        lite.videoWidth = landscape ? 320 : 180;
        lite.videoHeight = landscape ? 180 : 320;
        lite.videoDuration = landscape ? 4 : 8;
        lite.userId = userId;
        // The record is added before it is returned, since the tests go on to use the returned
        // videoId.
        core::VideoDBApi::AddVideo(lite);
        return lite;
    }

    // Needs to run before anything that navigates or looks for widgets, because `tester` is null
    // until then.
    void start() {
        tester = std::make_unique<ui::WidgetTester>();
        auto routes = std::make_shared<AppRoutes>();
        routes->routes["/"] = [](ui::BuildContext&) -> ui::Widget { return ui::Text{.data = "main"}; };
        routes->routes["/album"] = [](ui::BuildContext&) -> ui::Widget { return AlbumScreenConnector{}; };
        routes->routes["/assets"] = [](ui::BuildContext&) -> ui::Widget { return AssetsScreenConnector{}; };
        routes->routes["/preview"] = [](ui::BuildContext&) -> ui::Widget {
            // The named route has no id to pass on, so it opens the preview with -2, for the case
            // of a missing record.
            return PreviewScreenConnector{.videoId = -2};
        };
        tester->pumpWidget(makeAppRoot({.routes = routes}));
        tester->pumpAndSettle();
    }
    void openAlbum() {
        dispatch(core::MainNavigatorPushToAction{.routeName = "/album"});
        tester->pumpAndSettle();
    }
    // The preview's spinner turns until the first frame, so the page is given its transition's
    // time rather than settled.
    void settleWithPlayer() {
        clips::pumpFor(*tester, 500ms);
        ASSERT_TRUE(waitUntil([&] { return playerState().isLoaded(); }));
        clips::pumpFor(*tester, 300ms);
    }
    // Tells whether the condition came true, so a caller that depends on it wraps the call in
    // ASSERT_TRUE.
    bool waitUntil(const std::function<bool()>& done) { return clips::pumpUntil(*tester, done); }
    widgets::CustomVideoPlayer::State& playerState() {
        return tester->state<widgets::CustomVideoPlayer::State>(ui::find::type<widgets::CustomVideoPlayer>());
    }
    // Valid while a preview with a player is open; the manager's pointer is empty again once that
    // page has gone.
    widgets::VideoPlayerComponent& player() { return *widgets::VideoPlayerManager::instance().player; }
    ui::Finder cover(const core::VideoLite& video) { return ui::find::picture(*video.videoCoverPath); }
    std::size_t marks() { return tester->count(ui::find::icon("check_circle")); }
    // Writes a picture when PELMORA_SCREENSHOTS names a folder and otherwise does nothing, so no
    // check depends on it.
    static void screenshot(ui::WidgetTester& tester, const std::string& name) {
        if (const char* folder = std::getenv("PELMORA_SCREENSHOTS"))
            tester.screenshot(std::string(folder) + "/" + name + ".png");
    }

    static inline std::unique_ptr<pelmora::testing::TemporaryFolder> clipsFolder_;
    static inline fs::path portrait_;
    static inline fs::path landscape_;
    // Notes the calls the screens make on the page scene, in order. Tests compare the whole list
    // and clear it before the step they want to look at.
    std::shared_ptr<RecordingScene> pageScene = std::make_shared<RecordingScene>();
    engine::Ref<engine::GameObject> holder = engine::GameObject::create("video holder");
    std::unique_ptr<ui::WidgetTester> tester;
    std::vector<bool> loginPages;
};

TEST_F(AlbumTest, AnEmptyAlbumShowsItsBarAndStillEntersSelectMode) {
    start();
    openAlbum();
    // The whole list is compared, so an extra call or another order fails as well.
    EXPECT_EQ(pageScene->calls, (Calls{"blur", "hidePreview", "portrait"}));
    EXPECT_TRUE(tester->exists(ui::find::text("我的视频")));
    EXPECT_EQ(tester->count(ui::find::type<ui::Image>()), 0U);
    screenshot(*tester, "album_empty");

    tester->tap(ui::find::text("选择"));
    tester->pumpAndSettle();
    ASSERT_TRUE(tester->exists(ui::find::text("删除")));
    EXPECT_TRUE(tester->exists(ui::find::text("取消")));
    // A video recorded meanwhile shows once "删除" reloads the list.
    record(-1, "My_Videos_2027_01_02_10_00_00_000");
    // Nothing is marked here, so the tap deletes no video; it leaves select mode and reads the
    // list again, which brings in the new record.
    tester->tap(ui::find::text("删除"));
    tester->pumpAndSettle();
    EXPECT_FALSE(tester->exists(ui::find::text("删除")));
    EXPECT_TRUE(tester->exists(ui::find::text("选择")));
    EXPECT_EQ(appState().videoState.videos.size(), 1U);

    pageScene->calls.clear();
    tester->tap(ui::find::icon(ui::IconData::code(0xE5E0)));
    tester->pumpAndSettle();
    EXPECT_TRUE(tester->exists(ui::find::text("main")));
    // Leaving the album undoes each of the three calls made on entering it.
    EXPECT_EQ(pageScene->calls, (Calls{"unblur", "showPreview", "autoRotate"}));
}

TEST_F(AlbumTest, TheAlbumsCopyListsTheSameVideosWithoutBlurringTheView) {
    const auto video = record(-1, "My_Videos_2027_01_02_10_00_00_000");
    start();
    dispatch(core::MainNavigatorPushToAction{.routeName = "/assets"});
    tester->pumpAndSettle();
    EXPECT_EQ(pageScene->calls, (Calls{"hidePreview", "portrait"}));
    EXPECT_TRUE(tester->exists(cover(video)));
}

TEST_F(AlbumTest, ListsTheCurrentUsersVideosNewestFirst) {
    const auto first = record(-1, "My_Videos_2027_01_02_10_00_00_000");
    const auto second = record(-1, "My_Videos_2027_01_02_10_05_00_000", true);
    const auto other = record(7, "My_Videos_2027_01_02_10_06_00_000");
    const auto third = record(-1, "My_Videos_2027_01_02_10_10_00_000");
    // This record keeps its cover path but loses the file, so it must still be listed and take up
    // a cell.
    core::VideoLite uncovered = record(-1, "My_Videos_2027_01_02_10_20_00_000");
    fs::remove(*uncovered.videoCoverPath);
    start();
    openAlbum();
    EXPECT_EQ(appState().videoState.videos.size(), 4U) << "logged out: the videos of nobody";
    // Four image widgets for four videos: the one without a cover file still gets its widget.
    EXPECT_EQ(tester->count(ui::find::type<ui::Image>()), 4U);
    EXPECT_FALSE(tester->exists(cover(other)));
    EXPECT_FALSE(tester->exists(cover(other)));
    // The newest, whose cover file is gone, takes the first cell and shows no picture.
    const ui::Rect newer = tester->rectOf(cover(third));
    const ui::Rect older = tester->rectOf(cover(second));
    const ui::Rect oldest = tester->rectOf(cover(first));
    EXPECT_GT(newer.left, 180) << "second in the first row";
    EXPECT_LT(newer.top, older.top);
    EXPECT_LT(older.left, oldest.left);
    EXPECT_EQ(older.top, oldest.top);
    EXPECT_EQ(newer.height(), 160) << "(360 - 40) / 2";
    EXPECT_EQ(tester->count(ui::find::textContaining("My_Videos")), 0U) << "tiles show only covers";
    screenshot(*tester, "album_videos");

    tester->tap(ui::find::icon(ui::IconData::code(0xE5E0)));
    tester->pumpAndSettle();
    // Written straight into the state while the album is closed; opening it again lists the videos
    // of user 7.
    appState().loginState.currentUserId = 7;
    appState().loginState.isLoggedIn = true;
    openAlbum();
    EXPECT_TRUE(tester->exists(cover(other)));
    EXPECT_FALSE(tester->exists(cover(third)));
}

TEST_F(AlbumTest, SelectModeMarksCoversAndDeletesTheMarkedVideosWithTheirFiles) {
    const auto first = record(-1, "My_Videos_2027_01_02_10_00_00_000");
    const auto second = record(-1, "My_Videos_2027_01_02_10_05_00_000", true);
    const auto third = record(-1, "My_Videos_2027_01_02_10_10_00_000");
    start();
    openAlbum();
    tester->tap(ui::find::text("选择"));
    tester->pump();
    tester->tap(cover(first));
    tester->tap(cover(third));
    // Two taps on the same cover mark it and unmark it, which leaves two marks out of four taps.
    tester->tap(cover(second));
    tester->tap(cover(second));
    tester->pump();
    EXPECT_EQ(marks(), 2U);
    EXPECT_EQ(tester->state<AlbumScreen::State>(ui::find::type<AlbumScreen>()).selectItems(),
              (std::map<int, int>{{first.videoId, 1}, {third.videoId, 1}}));
    EXPECT_TRUE(tester->exists(ui::find::text("我的视频"))) << "taps in select mode open nothing";
    screenshot(*tester, "album_select");

    // "取消" forgets the marks.
    tester->tap(ui::find::text("取消"));
    tester->pump();
    EXPECT_EQ(marks(), 0U);
    tester->tap(ui::find::text("选择"));
    tester->pump();
    EXPECT_EQ(marks(), 0U);

    // A marked video whose record went meanwhile is skipped; the others go with their files.
    tester->tap(cover(first));
    tester->tap(cover(third));
    // Removes the record behind the screen's back, so the mark on `first` now points at nothing
    // when "删除" goes through the marks.
    core::VideoDBApi::DeleteVideo(first.videoId);
    tester->tap(ui::find::text("删除"));
    tester->pumpAndSettle();
    EXPECT_FALSE(core::VideoDBApi::GetVideo(third.videoId));
    EXPECT_FALSE(fs::exists(*third.videoPath));
    EXPECT_FALSE(fs::exists(*third.videoCoverPath));
    EXPECT_TRUE(fs::exists(*second.videoPath));
    // `first` lost its record above and `third` was deleted by the tap, which leaves the unmarked
    // `second`.
    ASSERT_EQ(appState().videoState.videos.size(), 1U);
    EXPECT_EQ(appState().videoState.videos[0].videoId, second.videoId);
    EXPECT_FALSE(tester->exists(ui::find::text("删除")));
    EXPECT_TRUE(tester->exists(cover(second)));
}

TEST_F(AlbumTest, ThePreviewPlaysPausesSeeksAndTurnsToFullScreen) {
    const auto video = record(-1, "My_Videos_2027_01_02_10_00_00_000");
    start();
    openAlbum();
    // Drops the calls made by the album, so the list below holds those of opening the preview.
    pageScene->calls.clear();
    tester->tap(cover(video));
    settleWithPlayer();
    ASSERT_TRUE(tester->exists(ui::find::text("My_Videos_2027_01_02_10_00_00_000")));
    EXPECT_EQ(pageScene->calls, (Calls{"hidePreview", "unblur", "forceUnblur", "portrait"}));
    EXPECT_TRUE(tester->exists(ui::find::text("导出至相册")));
    EXPECT_EQ(player().url, *video.videoPath);

    tester->tap(ui::find::icon("play_arrow"));
    ASSERT_TRUE(waitUntil([&] { return player().isPlaying(); }));
    // Pumped time and the player's frames are kept in step: each round gives 100 ms, then waits
    // for the frame number to move. The limit of 30 rounds ends the loop if the player stalls, and
    // the check after it then fails.
    for (int step = 0; step < 30 && player().frame() < 25; ++step) {
        const auto before = player().frame();
        tester->pump(100ms);
        waitUntil([&] { return player().frame() > before; });
    }
    EXPECT_GE(player().frame(), 25);
    tester->pump();
    screenshot(*tester, "preview_playing");
    tester->tap(ui::find::icon("pause"));
    ASSERT_TRUE(waitUntil([&] { return !player().isPlaying(); }));
    EXPECT_EQ(playerState().playState(), widgets::PlayState::pause);

    // Dragging the handle to three quarters of the bar.
    const ui::Rect bar = tester->rectOf(ui::find::type<widgets::ProgressBar>());
    // The drag starts on the handle, at the played share of the bar, and dragFrom takes a
    // distance, not a target. With a bar 300 wide at left 30 and a share of 0.3, the handle is at
    // 120, the target at 255 and the distance 135.
    const ui::Offset from{bar.left + playerState().relative() * bar.width(), bar.center().y};
    tester->dragFrom(from, {bar.left + 0.75 * bar.width() - from.x, 0});
    // Three quarters of the 8-second clip is second 6, which is frame 60 at ten frames a second.
    ASSERT_TRUE(waitUntil([&] { return player().frame() == 60; }));
    EXPECT_TRUE(tester->exists(ui::find::text("00:06")));

    // The page is held upright; full screen turns the screen to landscape-left, and the host's
    // turn of the window builds the page again on its side.
    core::EventBus::publish(core::EventBusConstant::fullScreen, {std::any(false)});
    EXPECT_EQ(engine::Screen::requestedOrientation(), engine::ScreenOrientation::LandscapeLeft);
    tester->window().resize({640, 360}, 1);
    clips::pumpFor(*tester, 300ms);
    ASSERT_TRUE(tester->exists(ui::find::icon("arrow_back")));
    // On its side the window is 360 high, and the picture gets 210 of that.
    EXPECT_EQ(tester->rectOf(ui::find::type<ui::Texture>()).height(), 360 - 150);
    screenshot(*tester, "preview_landscape");
    // In landscape this arrow turns the page upright again and does not leave the preview.
    tester->tap(ui::find::icon("arrow_back"));
    EXPECT_EQ(engine::Screen::requestedOrientation(), engine::ScreenOrientation::Portrait);
    tester->window().resize({360, 640}, 1);
    clips::pumpFor(*tester, 300ms);
    EXPECT_FALSE(tester->exists(ui::find::icon("arrow_back")));

    // Back to the album: the blur stays off behind it, the floating preview hidden.
    pageScene->calls.clear();
    tester->tap(ui::find::icon(ui::IconData::code(0xE5E0)));
    tester->pumpAndSettle();
    EXPECT_TRUE(tester->exists(ui::find::text("我的视频")));
    EXPECT_EQ(pageScene->calls, (Calls{"unblur", "showPreview", "autoRotate"}));
    EXPECT_FALSE(widgets::VideoPlayerManager::instance().player) << "the page freed its player";
}

TEST_F(AlbumTest, ExportingAsksALoggedOutUserToLogInAndThenSavesIntoTheGallery) {
    const auto video = record(-1, "My_Videos_2027_01_02_10_00_00_000");
    start();
    // Opens the preview without passing through the album, so the record made above is found by
    // its id alone.
    dispatch(core::MainNavigatorPushToPreviewAction{.videoId = video.videoId});
    settleWithPlayer();
    tester->tap(ui::find::text("导出至相册"));
    clips::pumpFor(*tester, 500ms);
    // Exactly one entry: the login page was built once, with its transparent flag set.
    EXPECT_EQ(loginPages, std::vector<bool>{true}) << "over the preview, on a see-through page";
    dispatch(core::MainNavigatorPopAction{});
    // The login is written directly, so the open preview learns of it through the action
    // dispatched below.
    appState().loginState.isLoggedIn = true;
    appState().loginState.currentUserId = 3;
    dispatch(core::UpdateRecordTimeAction{.seconds = 0}); // any change rebuilds the page
    clips::pumpFor(*tester, 500ms);

    // The copy may finish before the loading dialog's first frame; only its closing is certain.
    tester->tap(ui::find::text("导出至相册"));
    ASSERT_TRUE(
        waitUntil([&] { return tester->exists(ui::find::text("导出成功,视频已保存至您的相册中.")); }));
    clips::pumpFor(*tester, 300ms);
    EXPECT_FALSE(tester->exists(ui::find::text("导出中")));
    // The export goes to a subfolder of the videos folder that the fixture pointed into the test's
    // own temporary folder.
    EXPECT_TRUE(fs::exists(folder / "gallery" / "Pelmora" / "My_Videos_2027_01_02_10_00_00_000.mp4"));
    screenshot(*tester, "preview_exported");
    tester->tap(ui::find::text("知道了"));
    clips::pumpFor(*tester, 500ms);
    EXPECT_FALSE(tester->exists(ui::find::text("导出成功,视频已保存至您的相册中.")));
    EXPECT_TRUE(tester->exists(ui::find::text("导出至相册")));

    // The file gone: the export fails with a toast, never the success dialog, and the loading
    // dialog closes.
    fs::remove(*video.videoPath);
    tester->tap(ui::find::text("导出至相册"));
    ASSERT_TRUE(waitUntil([&] { return tester->exists(ui::find::text("导出失败，请重试")); }));
    clips::pumpFor(*tester, 300ms);
    EXPECT_FALSE(tester->exists(ui::find::text("导出中")));
    EXPECT_FALSE(tester->exists(ui::find::text("导出成功,视频已保存至您的相册中.")));
    // Longer than the toast's 2000 ms, counted on top of the 300 ms already pumped.
    clips::pumpFor(*tester, 2500ms);
    EXPECT_FALSE(tester->exists(ui::find::text("导出失败，请重试"))) << "a toast of 2000 ms";
}

TEST_F(AlbumTest, APreviewWithoutItsRecordOrItsFileNeverBreaks) {
    start();
    dispatch(core::MainNavigatorPushToAction{.routeName = "/preview"});
    // Settling works here because no player is built, so no spinner keeps the page moving.
    tester->pumpAndSettle();
    EXPECT_EQ(tester->count(ui::find::type<widgets::CustomVideoPlayer>()), 0U) << "id -2 has no record";
    EXPECT_FALSE(tester->exists(ui::find::text("导出至相册")));
    EXPECT_TRUE(tester->exists(ui::find::icon(ui::IconData::code(0xE5E0))));
    tester->tap(ui::find::icon(ui::IconData::code(0xE5E0)));
    tester->pumpAndSettle();
    EXPECT_TRUE(tester->exists(ui::find::text("main")));

    // A name far longer than a file's, of a video whose file is gone.
    const std::string longName = "My_Videos_" + std::string(300, 'x');
    const auto video = record(-1, longName);
    fs::remove(*video.videoPath);
    // Logged in beforehand, so that the export below reaches the missing file and is not turned to
    // the login page.
    appState().loginState.isLoggedIn = true;
    dispatch(core::MainNavigatorPushToPreviewAction{.videoId = video.videoId});
    clips::pumpFor(*tester, 500ms);
    ASSERT_TRUE(waitUntil([&] { return playerState().isFailure(); }));
    tester->pump();
    EXPECT_TRUE(tester->exists(ui::find::text("视频播放失败")));
    const ui::Rect title = tester->rectOf(ui::find::text(longName));
    EXPECT_LE(title.right, 360) << "the name is cut short inside the bar";
    screenshot(*tester, "preview_failed");
    tester->tap(ui::find::text("导出至相册"));
    ASSERT_TRUE(waitUntil([&] { return tester->exists(ui::find::text("导出失败，请重试")); }));
    clips::pumpFor(*tester, 300ms);
    EXPECT_FALSE(tester->exists(ui::find::text("导出中")));
}

} // namespace
} // namespace pelmora::screens
