// The one clock of the app. Everything that waits, times out or stamps asks it, so that tests can
// replace it by a hand-stepped clock (ManualClock) and never sleep.
//
// Any thread may read it. A ManualClock is made and stepped on one thread, while nothing else runs.
#pragma once

#include <chrono>

namespace pelmora {

using Duration = std::chrono::nanoseconds;
using Seconds = std::chrono::duration<double>;
using WallTime = std::chrono::system_clock::time_point;

namespace clock {

// Time since the app started, never going back.
Duration sinceStart();
double secondsSinceStart();

// Whether a ManualClock holds the time: then nothing gains by waiting for it to pass.
bool isManual();

// The time of day, for names and records.
WallTime wallNow();

} // namespace clock

// While it lives, the clock stands still but for what advance() adds.
class ManualClock {
public:
    explicit ManualClock(WallTime wallStart = WallTime(std::chrono::hours(24 * 365 * 56)));
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(Duration step);
};

} // namespace pelmora
