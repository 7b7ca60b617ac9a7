/*
 * Plays one video into a render texture and draws it under a top area and a control bar. Player
 * callbacks, taps and event bus messages all change the same few fields of the state, and a
 * rebuild then shows them. What the user wants is kept in playState_, apart from what the player
 * is doing, so a seek can pause the player and the next frame can resume it. The player is fetched
 * from the manager when the page opens and destroyed when it closes, so nothing may use it after
 * dispose.
 */
#include "widgets/video/custom_video_player.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "core/util/date_convert.h"
#include "core/util/event_bus.h"
#include "platform/base/device_profile.h"
#include "platform/base/promise.h"
#include "platform/engine/resources.h"
#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/flex.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/icon.h"
#include "platform/ui/image.h"
#include "platform/ui/media_query.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "widgets/basic/custom_activity_indicator.h"
#include "widgets/theme/c_colors.h"
#include "widgets/theme/c_text_style.h"
#include "widgets/video/progress_bar.h"
#include "widgets/video/video_player_manager.h"

namespace pelmora::widgets {

using namespace std::chrono_literals;

namespace {

constexpr Duration kHideBarsAfter = 5s;
constexpr Duration kFirstFrameRebuildDelay = 200ms;

ui::Widget glyph(const char* name, double size) {
    return ui::Icon{.icon = ui::IconData::named(name), .size = size, .color = theme::CColors::White};
}

// A 64 by 64 transparent button around a glyph of 24.
ui::Widget barButton(const char* name, ui::Callback onTap) {
    return ui::GestureDetector{
        .onTap = std::move(onTap),
        .child = ui::Container{.alignment = ui::Alignment::center(),
                               .color = theme::CColors::Transparent,
                               .width = CustomVideoPlayer::toolBarHeight,
                               .height = CustomVideoPlayer::toolBarHeight,
                               .child = glyph(name, 24)},
    };
}

} // namespace

void CustomVideoPlayer::State::initState() {
    // This setting holds for the whole app, not just this page, so dispose must hand it back to
    // the system.
    engine::Screen::setSleepTimeout(engine::SleepTimeout::NeverSleep);
    // Must come before setUpPlayer, which gives this texture to the player as its target.
    texture_ = engine::resources::loadRenderTexture("Textures/VideoPlayer");
    setUpPlayer();
    pauseVideoPlayerSubId_ =
        core::EventBus::subscribe(core::EventBusConstant::pauseVideoPlayer,
                                  guard([this](const core::EventBus::Arguments&) { pauseFromEvent(); }));
    fullScreenSubId_ = core::EventBus::subscribe(
        core::EventBusConstant::fullScreen, guard([this](const core::EventBus::Arguments& arguments) {
            // A publisher that sends no flag is ignored.
            if (arguments.empty() || arguments.front().type() != typeid(bool))
                return;
            // The flag names the state to leave, because the toggle below flips it: publishing
            // true turns the screen back to portrait and ends with isFullScreen_ false.
            isFullScreen_ = std::any_cast<bool>(arguments.front());
            toggleFullScreen();
        }));
    changeOrientationSubId_ = core::EventBus::subscribe(
        core::EventBusConstant::changeOrientation, guard([this](const core::EventBus::Arguments& arguments) {
            // The type must match exactly, since any_cast throws std::bad_any_cast on any other.
            if (arguments.empty() || arguments.front().type() != typeid(engine::ScreenOrientation))
                return;
            changeOrientation(std::any_cast<engine::ScreenOrientation>(arguments.front()));
        }));
}

void CustomVideoPlayer::State::setUpPlayer() {
    VideoPlayerManager& manager = VideoPlayerManager::instance();
    player_ = manager.getPlayer();
    // The result is not needed here, as the sound goes straight to the output device.
    manager.getAudioSource();
    picture_ = player_->targetPicture();
    player_->url = widget().url;
    player_->targetTexture = texture_;
    player_->audioOutput = VideoAudioOutput::Direct;
    // Without looping, loopPointReached means that the video has ended, and onLoopPointReached
    // relies on that.
    player_->isLooping = false;
    // The callbacks are set before prepare, so that no event of the preparation is missed.
    player_->prepareCompleted = guard([this] { onPrepareCompleted(); });
    player_->frameReady = guard([this](std::int64_t frame) { onFrameReady(frame); });
    player_->loopPointReached = guard([this] { onLoopPointReached(); });
    player_->errorReceived = guard([this](const std::string&) { onError(); });
    player_->prepare();
    // Leaves the start to onPrepareCompleted, or to the play button when the video does not start
    // by itself.
    player_->pause();
}

void CustomVideoPlayer::State::dispose() {
    engine::Screen::setSleepTimeout(engine::SleepTimeout::SystemSetting);
    core::EventBus::unSubscribe(core::EventBusConstant::pauseVideoPlayer, pauseVideoPlayerSubId_);
    core::EventBus::unSubscribe(core::EventBusConstant::fullScreen, fullScreenSubId_);
    core::EventBus::unSubscribe(core::EventBusConstant::changeOrientation, changeOrientationSubId_);
    // The texture and the picture are reached through the player, so both are cleared before it is
    // destroyed. The empty frame keeps the picture from holding on to the last image.
    if (player_ && player_->targetTexture) {
        player_->targetTexture->release();
        player_->targetPicture()->setFrame({});
    }
    if (player_)
        player_->stop();
    VideoPlayerManager::destroyPlayer();
    hideTimer_.cancel();
}

void CustomVideoPlayer::State::onPrepareCompleted() {
    if (!widget().isAutoPlay)
        return;
    playState_ = PlayState::play;
    player_->play();
}

// Runs for each frame the player reports and drives the progress bar, the loading indicator and
// the hiding of the bars.
void CustomVideoPlayer::State::onFrameReady(std::int64_t frame) {
    const auto count = static_cast<double>(player_->frameCount());
    // Must be tested before relative_ is overwritten below, as it asks whether the video moved
    // past the last known position. After a seek to 0.5 in 300 frames, frame 150 keeps the loading
    // indicator and frame 151 removes it.
    if (frame == 0 || static_cast<double>(frame) > relative_ * count) {
        isLoaded_ = true;
        // isReadyHiddenBar_ means that the timer is already set. Without it every frame would
        // start the five seconds again and the bars would never hide during play.
        if (!isHiddenBar_ && !isReadyHiddenBar_) {
            isReadyHiddenBar_ = true;
            armHideTimer();
        }
    }
    isFailure_ = false;
    // Frame 75 of 300 gives 0.25; an unknown frame count gives 0 instead of a division by zero.
    relative_ = count > 0 ? static_cast<double>(frame) / count : 0;
    // A seek pauses the player; a video that should play goes on from the frame it shows.
    if (playState_ == PlayState::play)
        player_->play();
    if (frame != 0) {
        setState();
        return;
    }
    // The fields are already up to date; only the redraw for frame 0 waits.
    Promise<void>::delay(kFirstFrameRebuildDelay).then([rebuild = guard([this] { setState(); })]() mutable {
        rebuild();
    });
}

void CustomVideoPlayer::State::armHideTimer() {
    // When the video is not playing, the bars stay and isReadyHiddenBar_ remains set. That happens
    // when a video without autoplay shows its first frame; pressing play then clears the flag, and
    // the next frame sets a new timer.
    hideTimer_ = ui::Timer(kHideBarsAfter, guard([this] {
                               if (playState_ != PlayState::play)
                                   return;
                               setState([&] {
                                   isReadyHiddenBar_ = false;
                                   isHiddenBar_ = true;
                               });
                           }));
}

void CustomVideoPlayer::State::cancelHideTimer() {
    hideTimer_.cancel();
    // Has to go with the cancel: if the flag stayed set, onFrameReady would never set the timer
    // again.
    isReadyHiddenBar_ = false;
}

void CustomVideoPlayer::State::onLoopPointReached() {
    playState_ = PlayState::stop;
    // Back to 0 so that the first frames of a replay count as progress in onFrameReady.
    relative_ = 0;
    player_->stop();
    cancelHideTimer();
    // Brings the bar back even if it was hidden, since it holds the replay button.
    isHiddenBar_ = false;
    setState();
}

void CustomVideoPlayer::State::onError() {
    cancelHideTimer();
    setState([&] {
        isFailure_ = true;
        // Nothing is loading any more; this takes the indicator away. Hidden bars stay hidden
        // until a tap shows the failure message.
        isLoaded_ = true;
    });
}

void CustomVideoPlayer::State::reloadVideo() {
    // The address, target and callbacks are still set on the player, so preparing again is enough,
    // and onPrepareCompleted starts the video if it plays by itself.
    player_->prepare();
    setState([&] {
        isFailure_ = false;
        isLoaded_ = false;
    });
}

void CustomVideoPlayer::State::toggleBars() {
    // After a failure, visible bars cannot be tapped away, because they carry the message and the
    // reload button; hidden ones can still be brought up.
    if (isFailure_ && !isHiddenBar_)
        return;
    setState([&] { isHiddenBar_ = !isHiddenBar_; });
    // Bars that were just shown get a full five seconds, counted from the next frame.
    cancelHideTimer();
}

void CustomVideoPlayer::State::playOrPause() {
    // Paused and finished videos both take this branch, so the replay button needs no handler of
    // its own.
    if (playState_ != PlayState::play) {
        player_->play();
        playState_ = PlayState::play;
    } else {
        player_->pause();
        playState_ = PlayState::pause;
    }
    cancelHideTimer();
    setState();
}

void CustomVideoPlayer::State::dragStarted() {
    cancelHideTimer();
    isLoaded_ = false;
    // playState_ is left alone, so the video still counts as playing if it was.
    player_->pause();
    setState();
}

void CustomVideoPlayer::State::seekTo(double relative) {
    // Set at once, so the bar stays where the finger left it and onFrameReady compares new frames
    // with the target.
    relative_ = relative;
    // A known record length gives the time directly: 0.25 of 120 seconds is 30. Otherwise frames
    // are turned into seconds: 3000 times 0.25 at 25 frames a second is also 30. With neither
    // known, the player's time is not changed.
    const double recordDuration = widget().recordDuration;
    if (recordDuration > 0)
        player_->setTime(recordDuration * relative);
    else if (player_->frameRate() > 0)
        player_->setTime(static_cast<double>(player_->frameCount()) * relative / player_->frameRate());
    cancelHideTimer();
    isLoaded_ = false;
    player_->pause();
    setState();
}

// The field is changed before the callback runs, so the callback receives the new state.
void CustomVideoPlayer::State::toggleFullScreen() {
    cancelHideTimer();
    if (isFullScreen_) {
        engine::Screen::setOrientation(engine::ScreenOrientation::Portrait);
        isFullScreen_ = false;
    } else {
        engine::Screen::setOrientation(engine::ScreenOrientation::LandscapeLeft);
        isFullScreen_ = true;
    }
    // The turn of the screen rebuilds the page at its new size.
    if (const auto& callback = widget().fullScreenCallback)
        callback(isFullScreen_);
}

// Only ever pauses, unlike playOrPause, so a repeated event does not start the video again.
void CustomVideoPlayer::State::pauseFromEvent() {
    if (player_)
        player_->pause();
    playState_ = PlayState::pause;
    isHiddenBar_ = false;
    cancelHideTimer();
    setState();
}

void CustomVideoPlayer::State::changeOrientation(engine::ScreenOrientation orientation) {
    if (DeviceProfile::current().platform == Platform::Android)
        return;
    cancelHideTimer();
    engine::Screen::setOrientation(orientation);
    // Every orientation other than Portrait counts as full screen, and the callback runs even when
    // that did not change.
    isFullScreen_ = orientation != engine::ScreenOrientation::Portrait;
    if (const auto& callback = widget().fullScreenCallback)
        callback(isFullScreen_);
}

double CustomVideoPlayer::State::duration() const {
    // The recorded length wins over the player's, so it can be shown before the video is prepared.
    // Otherwise 3000 frames at 25 a second give 120, and an unknown rate gives 0.
    if (widget().recordDuration > 0)
        return widget().recordDuration;
    const double rate = player_ ? player_->frameRate() : 0;
    return rate > 0 ? static_cast<double>(player_->frameCount()) / rate : 0;
}

// A ratio of 0 (a record without its size) takes the video's own shape, and a square before the
// video says.
double CustomVideoPlayer::State::shownRatio() const {
    const double ratio = widget().ratio;
    // build divides by this ratio, so zero, negative, infinite and NaN values must not get
    // through.
    if (std::isfinite(ratio) && ratio > 0)
        return ratio;
    if (player_ && player_->width() > 0 && player_->height() > 0)
        return static_cast<double>(player_->width()) / player_->height();
    return 1;
}

ui::Widget CustomVideoPlayer::State::topArea() {
    if (isHiddenBar_)
        return ui::SizedBox{};
    // The caller's widget is shown only outside full screen; in full screen an arrow that leads
    // back out takes its place.
    if (!isFullScreen_)
        return widget().topWidget ? widget().topWidget : ui::Widget(ui::SizedBox{});
    const double top = DeviceProfile::current().platform == Platform::IPhone ? 20 : 8;
    return ui::Row{
        .mainAxisAlignment = ui::MainAxisAlignment::SpaceBetween,
        .crossAxisAlignment = ui::CrossAxisAlignment::Center,
        .children = {ui::GestureDetector{
            .onTap = guard([this] { toggleFullScreen(); }),
            .child =
                ui::Container{.margin = ui::EdgeInsets::only(8, top, 0, 0), .child = glyph("arrow_back", 28)},
        }},
    };
}

ui::Widget CustomVideoPlayer::State::bottomBar() {
    if (isHiddenBar_)
        return ui::SizedBox{};
    // The failure bar replaces the whole control bar, so there is no seeking or playing until a
    // reload or a new frame clears the failure.
    if (isFailure_)
        return ui::Container{
            .padding = ui::EdgeInsets::only(8, 0, 0, 0),
            .color = ui::Color::fromRGBO(0, 0, 0, 0.2),
            .height = toolBarHeight,
            .child = ui::Row{.mainAxisAlignment = ui::MainAxisAlignment::Start,
                             .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                             .children = {barButton("replay", guard([this] { reloadVideo(); })),
                                          ui::Text{.data = "视频播放失败",
                                                   .style = {.color = theme::CColors::White,
                                                             .fontSize = 15,
                                                             .fontFamily = "Roboto-Bold"}}}},
        };
    const char* playGlyph = playState_ == PlayState::play    ? "pause"
                            : playState_ == PlayState::pause ? "play_arrow"
                                                             : "replay";
    // The time text follows the player while the bar follows relative_, so the two can differ for
    // a moment during a seek.
    const double position = player_ ? player_->time() : 0;
    return ui::Container{
        .decoration =
            ui::BoxDecoration{.gradient = ui::Gradient{.begin = ui::Alignment::topCenter(),
                                                       .end = ui::Alignment::bottomCenter(),
                                                       .colors = {ui::Color::fromRGBO(0, 0, 0, 0),
                                                                  ui::Color::fromRGBO(0, 0, 0, 0.5)}}},
        .height = toolBarHeight,
        .child =
            ui::Row{
                .mainAxisAlignment = ui::MainAxisAlignment::SpaceBetween,
                .crossAxisAlignment = ui::CrossAxisAlignment::Center,
                .children =
                    {
                        barButton(playGlyph, guard([this] { playOrPause(); })),
                        ui::Container{.margin = ui::EdgeInsets::only(0, 0, 8, 0),
                                      .child = ui::Text{.data =
                                                            core::DateConvert::formatTime(
                                                                static_cast<float>(position)),
                                                        .style = theme::CTextStyle::CaptionWhite}},
                        ui::Expanded{
                            .child =
                                ProgressBar{.relative = relative_,
                                            .onDragStart = guard([this] { dragStarted(); }),
                                            .changeCallback =
                                                guard([this](double relative) { seekTo(relative); })}},
                        ui::Container{.margin = ui::EdgeInsets::only(8, 0, 8, 0),
                                      .child = ui::Text{.data =
                                                            core::DateConvert::formatTime(
                                                                static_cast<float>(duration())),
                                                        .style = theme::CTextStyle::CaptionWhite}},
                    },
            },
    };
}

ui::Widget CustomVideoPlayer::State::build(ui::BuildContext& context) {
    const ui::Size screen = ui::MediaQuery::of(context).size;
    const double ratio = shownRatio();
    // Later children lie on top: the picture with its tap area comes first, so the bars above it
    // get their own taps.
    const ui::Widget layers =
        ui::Stack{
            .fit = ui::StackFit::Loose,
            .clipBehavior = ui::Clip::HardEdge,
            .children =
                {
                    ui::GestureDetector{
                        .onTap = guard([this] { toggleBars(); }),
                        .child =
                            ui::Container{.color = theme::CColors::Black,
                                          .child = ui::Texture{.source = picture_, .fit = ui::BoxFit::Fill}}},
                    isLoaded_ ? ui::Widget(ui::Align{})
                              : ui::Widget(ui::Align{.alignment = ui::Alignment::center(),
                                                     .child =
                                                         CustomActivityIndicator{.animating =
                                                                                     AnimatingType::repeat,
                                                                                 .loadingColor = LoadingColor::white,
                                                                                 .size = LoadingSize::normal}}),
                    ui::Positioned{.left = 0, .top = 0, .right = 0, .child = topArea()},
                    ui::Positioned{.left = 0, .right = 0, .bottom = 0, .child = bottomBar()},
                },
        };
    // Leaves 45 free on each side and 150 of the height, and never goes below 0 on a tiny screen.
    const double width = std::max(screen.width - 90, 0.0);
    const double height = std::max(screen.height - 150, 0.0);
    // Fits the ratio into that space. At 16:9 a 390 by 844 screen leaves 300 by 694, so the width
    // decides and the video is 300 by 168.75. Turned to 844 by 390 it leaves 754 by 240, so the
    // height decides and the video is about 427 by 240, centred in a row.
    if (height > width / ratio)
        return ui::Container{.width = width,
                             .height = width / ratio,
                             .margin = ui::EdgeInsets::only(45, 0, 45, 0),
                             .child = layers};
    return ui::Row{.mainAxisAlignment = ui::MainAxisAlignment::Center,
                   .children = {ui::Container{.width = height * ratio, .height = height, .child = layers}}};
}

bool CustomVideoPlayer::State::_isOpenSensor() const {
    // Tests for the same platform on which changeOrientation ignores its event.
    return DeviceProfile::current().platform != Platform::Android;
}

} // namespace pelmora::widgets
