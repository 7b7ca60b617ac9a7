/*
 * Checks the managers around the scene: orientation, blur, the camera preview window, permissions,
 * the light, forced updates and network state. The ShellTest cases build on SceneTest and add a
 * fake navigation whose depth says how many pages lie over the main screen. They mostly write
 * store state directly, call a manager, and read the resulting objects, running a frame where work
 * is deferred. The last two tests need no scene and set up the shared preferences or the main
 * queue themselves. Where delays matter, a ManualClock is moved by hand.
 */
#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/base/device_profile.h"
#include "platform/base/main_queue.h"
#include "platform/base/preferences.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/screen.h"
#include "scene/global_manager.h"
#include "scene/version_manager.h"
#include "scene_fixture.h"
#include "widgets/theme/c_constant.h"

namespace pelmora::scene::testing {
namespace {

using engine::ScreenOrientation;
using engine::Vector2;

// Keeps the page stack as a bare count. Zero is the uncovered main screen, where canPop is false;
// tests write depth directly instead of pushing pages.
class FakeNavigator final : public core::Navigator {
public:
    int depth = 0;
    bool canPop() override { return depth > 0; }
    void pop() override { --depth; }
    void pushNamed(const std::string&) override { ++depth; }
    void push(const core::PageRoute&) override { ++depth; }
};

// There is no login navigator, so the depth of app alone decides whether a page covers the main
// screen. The returned pointer is to a member and lasts as long as this object.
class FakeNavigation final : public core::Navigation {
public:
    FakeNavigator app;
    core::Navigator* appNavigator() override { return &app; }
    core::Navigator* loginNavigator() override { return nullptr; }
};

class ShellTest : public SceneTest {
protected:
    // The base constructor has already built the scene, so scene.global can be given the fake
    // before the frame below runs.
    ShellTest() {
        scene.global->navigation = navigation;
        core::StoreProvider::store();
        engine::frame_loop::frame();
    }
    GlobalManager& global() { return *scene.global; }
    PreviewManager& preview() { return *scene.preview; }
    // A scale of 2 passes 320 instead of 160, so 780 by 1688 pixels offer the same room in
    // interface units as 390 by 844 at scale 1.
    void turnScreen(int width, int height, ScreenOrientation orientation, float pixelsPerUnit = 1) {
        engine::Screen::setSize(width, height, 160 * pixelsPerUnit);
        engine::Screen::setCurrentOrientation(orientation);
    }
    Vector2 local(const engine::Transform& transform) {
        return {transform.localPosition().x, transform.localPosition().y};
    }
    std::shared_ptr<FakeNavigation> navigation = std::make_shared<FakeNavigation>();
};

TEST_F(ShellTest, TheOrientationWatchReportsTurnsUnlessARecordingHoldsIt) {
    struct Case {
        int width, height;
        bool storedPortrait, fixed;
        bool reportedPortrait; // what the store says after a frame
    };
    // The first and fourth rows differ only in the fixed flag: at 844 by 390 the store turns to
    // landscape in one and keeps its stored portrait in the other. The last row already agrees
    // with the screen, so nothing changes.
    const Case cases[] = {
        {844, 390, true, false, false}, {390, 844, false, false, true},
        {500, 500, false, false, true}, // a square screen is portrait
        {844, 390, true, true, true},   // held by a recording
        {390, 844, true, false, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.width * 10000 + each.height);
        // Both fields are written for each row, so no row depends on what the one before it left
        // in the store.
        state().screenState.isPortrait = each.storedPortrait;
        state().screenState.orientationFixed = each.fixed;
        engine::Screen::setSize(each.width, each.height);
        global().watchOrientation();
        EXPECT_EQ(state().screenState.isPortrait, each.reportedPortrait);
    }
}

// The fixture starts in portrait, and portrait is the orientation expected to be requested.
// AutoOrientation has to undo all three effects, the flag, the sleep setting and the request, or
// part of the lock would outlive it.
TEST_F(ShellTest, FixingTheOrientationLocksItAndKeepsTheScreenAwake) {
    global().FixOrientation();
    EXPECT_TRUE(state().screenState.orientationFixed);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(engine::Screen::requestedOrientation(), ScreenOrientation::Portrait);
    global().AutoOrientation();
    EXPECT_FALSE(state().screenState.orientationFixed);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::SystemSetting);
    EXPECT_EQ(engine::Screen::requestedOrientation(), ScreenOrientation::AutoRotation);
}

TEST_F(ShellTest, TheBlurStaysWhileAPageLiesOverTheMainScreen) {
    navigation->app.depth = 2;
    global().OpenGaussianFilter();
    EXPECT_TRUE(global()._gaussianFilter->enabled());
    EXPECT_FALSE(scene.watermark->activeSelf());
    // With pages still on the stack an ordinary close is ignored. The same call at depth 0 removes
    // the blur and brings the watermark back.
    global().CloseGaussianFilter();
    EXPECT_TRUE(global()._gaussianFilter->enabled());
    navigation->app.depth = 0;
    global().CloseGaussianFilter();
    EXPECT_FALSE(global()._gaussianFilter->enabled());
    EXPECT_TRUE(scene.watermark->activeSelf());
    global().OpenGaussianFilter();
    // This runs at depth 0 too, so what sets it apart here is the watermark: a forced close
    // removes the blur but leaves the watermark hidden.
    global().ForceCloseGaussianFilter();
    EXPECT_FALSE(global()._gaussianFilter->enabled());
    EXPECT_FALSE(scene.watermark->activeSelf());
}

TEST_F(ShellTest, ThePreviewShowsOnlyOverTheBareMainScreen) {
    // Hidden first, so that a ShowPreview which is refused can be told from one that works. The
    // two obstacles, the avatar menu and a covering page, are then tried one at a time.
    global().HidePreview();
    state().bottomMenuState.showAvatarMenu = true;
    global().ShowPreview();
    EXPECT_FALSE(preview().gameObject().activeSelf());
    state().bottomMenuState.showAvatarMenu = false;
    navigation->app.depth = 1;
    global().ShowPreview();
    EXPECT_FALSE(preview().gameObject().activeSelf());
    navigation->app.depth = 0;
    global().ShowPreview();
    EXPECT_TRUE(preview().gameObject().activeSelf());
}

TEST_F(ShellTest, ClosingAndReopeningShowTheWindowAgainTwoSecondsLater) {
    // Made before the click, so the delay that the click starts is measured on this clock.
    ManualClock clock;
    preview().ClickBtnClose();
    EXPECT_FALSE(preview()._previewWrapper->activeSelf());
    EXPECT_FALSE(preview().gameObject().activeSelf());
    // The two steps lie on either side of the two seconds: 1900 ms is too early, 2100 ms is past
    // it. Moving the clock is not enough, as the frame that follows is what carries out the due
    // work.
    clock.advance(std::chrono::milliseconds(1900));
    engine::frame_loop::frame();
    EXPECT_FALSE(preview().gameObject().activeSelf());
    clock.advance(std::chrono::milliseconds(200));
    engine::frame_loop::frame();
    EXPECT_TRUE(preview().gameObject().activeSelf());
    // What returns is the preview object with its small button, while the window itself stays
    // closed. The button's place is the one that the closed portrait row of the table below gives.
    EXPECT_TRUE(preview()._btnPreview->gameObject().activeInHierarchy());
    EXPECT_EQ(local(preview()._btnPreview->transform()), (Vector2{40, 210}));

    preview()._btnPreview->onClick();
    // Three seconds is again past the delay, so the window has had time to reopen and the button
    // to go.
    clock.advance(std::chrono::seconds(3));
    engine::frame_loop::frame();
    EXPECT_TRUE(preview().windowOpen());
    EXPECT_FALSE(preview()._btnPreview->gameObject().activeSelf());
}

TEST_F(ShellTest, OnAndroidTheWindowFollowsTheTable) {
    struct Case {
        bool portrait;
        ScreenOrientation orientation;
        bool open;
        float turn;
        Vector2 window;
        Vector2 button;
    };
    // The turn depends on the open state as well as the orientation: portrait is 90 degrees open
    // and 180 closed. The closed rows also fix the place of the hidden window.
    const Case cases[] = {
        {true, ScreenOrientation::Portrait, true, 90, {0, 420}, {-5, 235}},
        {false, ScreenOrientation::LandscapeLeft, true, 180, {-660, 0}, {-5, 5}},
        {false, ScreenOrientation::LandscapeRight, true, 0, {-230, -200}, {-415, 235}},
        {false, ScreenOrientation::LandscapeLeft, false, 180, {-230, -200}, {-500, -280}},
        {true, ScreenOrientation::Portrait, false, 180, {-230, -200}, {40, 210}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(static_cast<int>(each.orientation) * 10 + each.open);
        state().screenState.isPortrait = each.portrait;
        engine::Screen::setCurrentOrientation(each.orientation);
        // Opened or closed directly, without the clicks and their delay. It must come before
        // ReloadPreview, which places the parts for the state it finds.
        preview()._previewWrapper->setActive(each.open);
        global().ReloadPreview();
        auto& window = preview()._previewWrapper->transform();
        // Both angles are brought into the same turn before comparing, so -90 and 270 agree: -90 +
        // 360 is 270, and 270 + 360 leaves 270.
        EXPECT_NEAR(std::fmod(window.localEulerAngles().z + 360, 360), std::fmod(each.turn + 360, 360),
                    1e-3f);
        EXPECT_EQ(local(window), each.window);
        // Only the button that goes with the state is checked: the close button of an open window,
        // or the preview button of a closed one.
        auto& button = each.open ? preview()._btnClose->transform() : preview()._btnPreview->transform();
        EXPECT_EQ(local(button), each.button);
    }
}

// Every visible part of the preview lies inside the screen, the picture is upright and mirrored,
// and the window keeps off the top bar and the bottom panel.
TEST_F(ShellTest, InEveryOrientationThePreviewLiesInsideTheScreenUprightAndMirrored) {
    struct Case {
        Platform platform;
        int width, height;
        ScreenOrientation orientation;
        float pixelsPerUnit = 1;
    };
    const Case cases[] = {
        {Platform::Android, 390, 844, ScreenOrientation::Portrait},
        {Platform::Android, 844, 390, ScreenOrientation::LandscapeLeft},
        {Platform::Android, 844, 390, ScreenOrientation::LandscapeRight},
        {Platform::Android, 360, 640, ScreenOrientation::Portrait},
        {Platform::IPhone, 390, 844, ScreenOrientation::Portrait},
        {Platform::IPhone, 844, 390, ScreenOrientation::LandscapeLeft},
        {Platform::IPhone, 844, 390, ScreenOrientation::LandscapeRight},
        {Platform::Editor, 844, 390, ScreenOrientation::LandscapeRight},
        // With two pixels to the interface's unit, the bar and the panel are twice as large.
        {Platform::Android, 780, 1688, ScreenOrientation::Portrait, 2},
        {Platform::Android, 1688, 780, ScreenOrientation::LandscapeLeft, 2},
    };
    for (const auto& each : cases) {
        for (const bool open : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(each.platform)) + " " + std::to_string(each.width) +
                         " x" + std::to_string(each.pixelsPerUnit) + " " +
                         std::to_string(static_cast<int>(each.orientation)) + (open ? " open" : " closed"));
            // Made before the screen is turned and the preview reloaded, so both happen under this
            // row's platform. It lives for one pass of the inner loop.
            ScopedDeviceProfile profile(DeviceProfile{.platform = each.platform});
            turnScreen(each.width, each.height, each.orientation, each.pixelsPerUnit);
            // The store is told by hand, by the same rule as the orientation watch, where equal
            // sides count as portrait.
            state().screenState.isPortrait = each.height >= each.width;
            preview()._previewWrapper->setActive(open);
            preview()._btnPreview->gameObject().setActive(!open);
            global().ReloadPreview();
            engine::frame_loop::frame();
            std::vector<engine::Ref<engine::OverlayImage>> shown;
            for (const auto& picture : preview().getComponentsInChildren<engine::OverlayImage>())
                shown.push_back(picture);
            // With an empty list the loop below would check nothing and the case would pass.
            ASSERT_FALSE(shown.empty());
            for (const auto& picture : shown) {
                Vector2 corners[4];
                picture->corners(corners);
                // Clear of the main screen's top bar (at the top in portrait, at the left in
                // landscape) and of its bottom panel (at the bottom, or at the right).
                const bool tall = each.height >= each.width;
                // The constants are in interface units and the corners in pixels, hence the
                // scaling.
                const float bar = theme::CConstant::TabBarHeight * each.pixelsPerUnit;
                const float panel = theme::CConstant::BottomPanelHeight * each.pixelsPerUnit;
                for (const auto& corner : corners) {
                    // Here y grows upwards, so in portrait the panel raises the lowest y allowed
                    // and the bar lowers the highest. In landscape the bar raises the lowest x and
                    // the panel lowers the highest. Half a pixel is allowed for rounding.
                    EXPECT_GE(corner.x, (tall ? 0 : bar) - 0.5f) << picture->gameObject().name();
                    EXPECT_LE(corner.x, each.width - (tall ? 0 : panel) + 0.5f)
                        << picture->gameObject().name();
                    EXPECT_GE(corner.y, (tall ? panel : 0) - 0.5f) << picture->gameObject().name();
                    EXPECT_LE(corner.y, each.height - (tall ? bar : 0) + 0.5f)
                        << picture->gameObject().name();
                }
            }
            if (open) {
                // The picture's own left edge lies on the right of the screen (mirrored). The camera's
                // planes hold their top row first, at the texture's lower edge, so that edge is drawn
                // at the top.
                Vector2 corners[4];
                scene.previewPicture->corners(corners);
                // Corners 0 and 1 are the two ends of the picture's left edge, and corner 3 is on
                // its right edge. The margin of 1 makes a picture that has collapsed to nothing
                // fail.
                EXPECT_GT(corners[0].x, corners[3].x + 1);
                // Equal x means the left edge stands vertical on the screen, so the picture is not
                // lying on its side.
                EXPECT_NEAR(corners[0].x, corners[1].x, 1e-3f);
                EXPECT_GT(corners[0].y, corners[1].y + 1);
                EXPECT_TRUE(scene.previewPicture->containsScreenPoint(
                    {preview()._btnClose->transform().position().x,
                     preview()._btnClose->transform().position().y}));
            }
        }
    }
}

TEST_F(ShellTest, DraggingMovesTheWindowWithTheFingerAndKeepsTheGrab) {
    auto& window = preview()._previewWrapper->transform();
    const auto start = window.position();
    // The finger lands away from the window's own position. If the window jumped to the finger it
    // would end at start minus (120, 200); keeping the grab, it ends at start minus (60, 100).
    const Vector2 grab{start.x - 60, start.y - 100};
    // The drag means something only if the press lands on the picture, so the test stops here when
    // something else is hit.
    ASSERT_EQ(engine::overlay_input::hit(grab).get(), scene.previewPicture.get());
    engine::overlay_input::pointerDown(grab);
    engine::overlay_input::pointerMove(grab + Vector2{-20, -30});
    // Both moves are given relative to the grab point, so the total shift is (-60, -100) and not
    // the sum of the two.
    engine::overlay_input::pointerMove(grab + Vector2{-60, -100});
    engine::overlay_input::pointerUp(grab + Vector2{-60, -100});
    EXPECT_NEAR(window.position().x, start.x - 60, 1e-3f);
    EXPECT_NEAR(window.position().y, start.y - 100, 1e-3f);
}

TEST_F(ShellTest, ARefusedCameraIsNotFollowedByTheMicrophoneQuestion) {
    // The microphone would be granted as soon as it was asked for, so finding it granted
    // afterwards shows that the question was put. The iPhone row shows that a granted camera does
    // not lead to that question there.
    struct Case {
        Platform platform;
        PermissionAnswer camera;
        bool microphoneAsked;
    };
    for (const Case& each : {Case{Platform::Android, PermissionAnswer::Refused, false},
                             Case{Platform::Android, PermissionAnswer::GrantedWhenAsked, true},
                             Case{Platform::IPhone, PermissionAnswer::GrantedWhenAsked, false}}) {
        ScopedDeviceProfile profile(DeviceProfile{.platform = each.platform,
                                                  .camera = each.camera,
                                                  .microphone = PermissionAnswer::GrantedWhenAsked});
        scene.global->startCoroutine(PermissionManager::Instance().CheckPermission(false));
        // Read straight after the coroutine is started, with no frame between, so on the granted
        // Android row both questions must be settled within that start.
        EXPECT_EQ(permissionGranted(Permission::Microphone), each.microphoneAsked);
    }
}

TEST_F(ShellTest, TheLightAndTheUserNameFollowTheStore) {
    global().TurnOffLight();
    EXPECT_FALSE(scene.light->activeSelf());
    global().TurnOnLight();
    EXPECT_TRUE(scene.light->activeSelf());
    core::LogoutAction logout;
    // Given a name first, so that the empty text afterwards can only come from the logout.
    scene.global->txtUserName->setText("someone");
    core::StoreProvider::store().dispatch(core::Action(logout));
    EXPECT_EQ(scene.global->txtUserName->text(), "");
}

TEST(VersionManager, AForcedUpdateIsDueOnlyAboveThisBuild) {
    pelmora::testing::TemporaryFolder folder;
    Preferences::openShared(folder / "preferences.json");
    // Nothing is stored yet in the fresh preferences, and that must not count as a due update.
    EXPECT_FALSE(VersionManager::needForceUpdate());
    // The limit is strict: a stored minimum of 8009 is due, while 8008 is not.
    for (const auto& [stored, due] : {std::pair{8009, true}, std::pair{8008, false}, std::pair{0, false}}) {
        VersionManager::saveMinVersionCode(stored);
        // Also written straight to the preferences, so this row tests a stored 0 whatever
        // saveMinVersionCode does with one.
        if (stored == 0)
            Preferences::shared().setInt(VersionManager::MinVersionCodeKey, 0);
        EXPECT_EQ(VersionManager::needForceUpdate(), due) << stored;
    }
    EXPECT_TRUE(VersionManager::needNoticeNewVersion());
    // The notice is due until its time is marked, and no longer due right after.
    VersionManager::markUpdateNoticeTime();
    EXPECT_FALSE(VersionManager::needNoticeNewVersion());
    EXPECT_FALSE(SplashManager::isExistSplash());
}

TEST(NetworkStatusManager, ANewValueReachesTheStoreAtOnceOrAfterItsDelay) {
    ManualClock clock;
    // The queue is shared by the whole process, so work left by an earlier test is dropped before
    // it can add to what is recorded here.
    main_queue::clear();
    std::vector<std::string> sent;
    // The callback holds a reference to the local list, so it has to be replaced before this test
    // returns. An action of another kind is recorded as "other" and makes the comparison fail.
    NetworkStatusManager::setDispatch([&sent](const core::Action& action) {
        if (auto* each = std::get_if<core::NetworkConnectStateAction>(&action))
            sent.push_back(each->isConnected ? "connected" : "disconnected");
        else if (auto* each = std::get_if<core::NetworkAvailableStateAction>(&action))
            sent.push_back(each->isAvailable ? "available" : "unavailable");
        else if (auto* each = std::get_if<core::DismissNoNetworkBannerAction>(&action))
            sent.push_back(each->isDismiss ? "dismiss banner" : "keep banner");
        else
            sent.push_back("other");
    });
    // Moves the clock, runs what has become due, then hands over the recorded names and empties
    // the list, so each expectation sees only what was sent since the last call.
    auto after = [&](Duration step) {
        clock.advance(step);
        main_queue::runDue();
        return std::exchange(sent, {});
    };
    using Sent = std::vector<std::string>;
    using std::chrono::milliseconds;

    NetworkStatusManager::setConnected(true);
    NetworkStatusManager::setConnected(true); // no change, nothing sent
    EXPECT_EQ(after(Duration::zero()), Sent{"connected"});
    EXPECT_TRUE(NetworkStatusManager::isConnected());

    NetworkStatusManager::setAvailable(true);
    NetworkStatusManager::setAvailable(true);
    // The manager's own value changes at once; only the message to the store waits.
    EXPECT_TRUE(NetworkStatusManager::isAvailable());
    // One millisecond short of the delay nothing has been sent, and the next millisecond brings
    // exactly one message although the value was set twice.
    EXPECT_EQ(after(NetworkStatusManager::AvailableDelay - milliseconds(1)), Sent{});
    EXPECT_EQ(after(milliseconds(1)), Sent{"available"});
    // The banner's delay also counts from setAvailable, not from the message before it, so only
    // the difference is left to wait.
    EXPECT_EQ(after(NetworkStatusManager::DismissBannerDelay - NetworkStatusManager::AvailableDelay),
              Sent{"dismiss banner"});

    // A drop and a return within the delay: both are told, in order, the return last.
    NetworkStatusManager::setAvailable(false);
    // The returned names are thrown away here, yet "unavailable" is still expected below, so the
    // drop must not have been told within these 500 ms.
    after(milliseconds(500));
    NetworkStatusManager::setAvailable(true);
    // Counted from the drop, its messages fall due at the two delays and those of the return 500
    // ms after each. This step ends at 500 ms plus DismissBannerDelay, just when the last one is
    // due. "keep banner" belongs to the drop and "dismiss banner" to the return.
    EXPECT_EQ(after(NetworkStatusManager::DismissBannerDelay),
              (Sent{"unavailable", "available", "keep banner", "dismiss banner"}));
    // No timer is left, so neither change has a message still to come.
    EXPECT_EQ(main_queue::nextTimer(), Duration::max());

    // The state is static and outlives the test, so it is set back to false. The wait then runs
    // the delayed messages while the list they write to still exists, and only after that is the
    // callback removed.
    NetworkStatusManager::setConnected(false);
    NetworkStatusManager::setAvailable(false);
    after(NetworkStatusManager::DismissBannerDelay);
    NetworkStatusManager::setDispatch({});
}

} // namespace
} // namespace pelmora::scene::testing
