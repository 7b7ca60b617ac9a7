// The in-app video player: one recorded video file, played through the app's one video player
// component into the render texture "Textures/VideoPlayer", shown in a black box of the video's
// shape. Over the picture lie a spinner until frames arrive, a top area (the caller's widget, or
// a back arrow in full screen) and a bottom bar with play, pause or replay, the position, the seek
// bar and the duration; the bars hide 5 seconds into playback and a tap on the picture brings
// them back. A failed playback replaces the bar with a row that offers a reload.
//
// While it is open it keeps the screen awake and listens for the pause, full-screen and
// orientation events of the event hub. Only one player is open at a time.
//
// Main thread only: the player's events arrive there through the main queue.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/render/render_texture.h"
#include "platform/engine/screen.h"
#include "platform/ui/widget.h"
#include "platform/ui/window.h"
#include "widgets/video/video_player_component.h"

namespace pelmora::widgets {

enum class PlayState { play = 0, pause = 1, stop = 2 };

using FullScreenCallback = std::function<void(bool isFullScreen)>;

struct CustomVideoPlayer {
    static constexpr double toolBarHeight = 64;

    std::string url;      // handed to the video player as it is
    double ratio = 0;     // width over height; the video's own shape when 0 or less
    ui::Widget topWidget; // shown in the top area outside full screen
    FullScreenCallback fullScreenCallback;
    double recordDuration = 0; // above 0: the duration, in place of what the player reports
    bool isAutoPlay = false;
    ui::Key key;

    class State : public ui::State<CustomVideoPlayer> {
    public:
        void initState() override;
        void dispose() override;
        ui::Widget build(ui::BuildContext& context) override;

        PlayState playState() const { return playState_; }
        double relative() const { return relative_; }
        bool isFullScreen() const { return isFullScreen_; }
        bool isHiddenBar() const { return isHiddenBar_; }
        bool isFailure() const { return isFailure_; }
        bool isLoaded() const { return isLoaded_; }
        // The player follows no motion sensor, and leaves the sound session alone.
        bool isOpenSensor() const { return false; }
        void pauseAudioSession() {}

    private:
        // Whether the platform's player would follow the motion sensor: everywhere but on Android.
        bool _isOpenSensor() const;
        void _pauseAudioSession() {}
        void setUpPlayer();
        void onPrepareCompleted();
        void onFrameReady(std::int64_t frame);
        void onLoopPointReached();
        void onError();
        void armHideTimer();
        void cancelHideTimer();
        void toggleBars();
        void playOrPause();
        void reloadVideo();
        void dragStarted();
        void seekTo(double relative);
        void toggleFullScreen();
        void pauseFromEvent();
        void changeOrientation(engine::ScreenOrientation orientation);
        double duration() const;
        double shownRatio() const;
        ui::Widget topArea();
        ui::Widget bottomBar();

        engine::Ref<VideoPlayerComponent> player_;
        std::shared_ptr<engine::RenderTexture> texture_;
        std::shared_ptr<ui::TextureSource> picture_;
        PlayState playState_ = PlayState::pause;
        double relative_ = 0;
        bool isFullScreen_ = false;
        bool isReadyHiddenBar_ = false;
        bool isHiddenBar_ = false;
        bool isFailure_ = false;
        bool isLoaded_ = false;
        std::string pauseVideoPlayerSubId_;
        std::string fullScreenSubId_;
        std::string changeOrientationSubId_;
        ui::Timer hideTimer_;
    };
};

} // namespace pelmora::widgets
