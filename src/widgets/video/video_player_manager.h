// The holder of the app's one video player component and its audio source, on the scene object
// that the root panel hands over at start-up. The open video player takes both when it opens and
// destroys them when it closes; the next one gets new components.
//
// Main thread only.
#pragma once

#include "platform/engine/scene/game_object.h"
#include "widgets/video/audio_source.h"
#include "widgets/video/component_holder.h"
#include "widgets/video/video_player_component.h"

namespace pelmora::widgets {

class VideoPlayerManager {
public:
    static VideoPlayerManager& instance();

    // Called once at start-up, before any player opens.
    void initPlayer(engine::Ref<engine::GameObject> gameObject);
    const engine::Ref<engine::GameObject>& gameObject() const { return holder_.gameObject(); }

    // The object's component, added when it has none. Throws std::logic_error before initPlayer.
    engine::Ref<VideoPlayerComponent> getPlayer();
    engine::Ref<AudioSource> getAudioSource();
    // Destroys the components that getPlayer and getAudioSource gave.
    static void destroyPlayer();

    engine::Ref<VideoPlayerComponent> player;
    engine::Ref<AudioSource> audioSource;
    // How a full-screen player may turn the screen; the player turns it by its own rules and reads
    // none of them.
    bool lockPortrait = false;
    bool lockLandscape = false;
    bool isRotation = false;

private:
    ComponentHolder holder_;
};

} // namespace pelmora::widgets
