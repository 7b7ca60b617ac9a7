// The clock of a recording: nanoseconds of running time. A new clock stands still at 0; it counts
// only while it is not paused, so its time runs on across a pause without a jump. It reads the
// app's clock, so tests step it by hand.
//
// The main thread pauses and resumes it; any thread may read it (the microphone's does).
#pragma once

#include <mutex>

#include "platform/base/clock.h"

namespace pelmora::media {

class RecordingClock {
public:
    Duration timestamp() const;
    bool isPaused() const;
    void setPaused(bool paused);

private:
    mutable std::mutex mutex_;
    bool paused_ = true;
    Duration counted_{0};      // running time up to the last pause
    Duration runningSince_{0}; // the app clock's time when it last resumed
};

} // namespace pelmora::media
