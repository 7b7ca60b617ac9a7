/*
 * Adds up running time: counted_ holds the finished stretches, and the stretch still running is
 * added at each reading, under one mutex.
 */
#include "platform/media/recording_clock.h"

namespace pelmora::media {

Duration RecordingClock::timestamp() const {
    const std::lock_guard lock(mutex_);
    return paused_ ? counted_ : counted_ + (clock::sinceStart() - runningSince_);
}

bool RecordingClock::isPaused() const {
    const std::lock_guard lock(mutex_);
    return paused_;
}

void RecordingClock::setPaused(bool paused) {
    const std::lock_guard lock(mutex_);
    // A second pause in a row would count the same stretch twice.
    if (paused == paused_)
        return;
    const Duration now = clock::sinceStart();
    if (paused)
        counted_ += now - runningSince_;
    else
        runningSince_ = now;
    paused_ = paused;
}

} // namespace pelmora::media
