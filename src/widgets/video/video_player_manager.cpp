/*
 * Both getters go through the one holder that initPlayer gives the scene object, and both pass it
 * the public member that destroyPlayer later releases, so initPlayer has to come first.
 */
#include "widgets/video/video_player_manager.h"

#include <utility>

namespace pelmora::widgets {

VideoPlayerManager& VideoPlayerManager::instance() {
    static VideoPlayerManager manager;
    return manager;
}

void VideoPlayerManager::initPlayer(engine::Ref<engine::GameObject> gameObject) {
    holder_.hold(std::move(gameObject));
}

engine::Ref<VideoPlayerComponent> VideoPlayerManager::getPlayer() {
    return holder_.obtain(player);
}

engine::Ref<AudioSource> VideoPlayerManager::getAudioSource() {
    return holder_.obtain(audioSource);
}

void VideoPlayerManager::destroyPlayer() {
    ComponentHolder::release(instance().player);
    ComponentHolder::release(instance().audioSource);
}

} // namespace pelmora::widgets
