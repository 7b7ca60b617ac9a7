#include "platform/base/clock.h"

#include <atomic>

namespace pelmora {
namespace {

const auto start = std::chrono::steady_clock::now();

std::atomic<bool> manual{false};
std::atomic<Duration::rep> manualSinceStart{0};
std::atomic<WallTime::duration::rep> manualWallOffset{0};

} // namespace

Duration clock::sinceStart() {
    if (manual)
        return Duration(manualSinceStart.load());
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start);
}

double clock::secondsSinceStart() {
    return Seconds(sinceStart()).count();
}

bool clock::isManual() {
    return manual;
}

WallTime clock::wallNow() {
    if (manual) {
        return WallTime(WallTime::duration(manualWallOffset.load())) +
               std::chrono::duration_cast<WallTime::duration>(Duration(manualSinceStart.load()));
    }
    return std::chrono::system_clock::now();
}

ManualClock::ManualClock(WallTime wallStart) {
    manualSinceStart = 0;
    manualWallOffset = wallStart.time_since_epoch().count();
    manual = true;
}

ManualClock::~ManualClock() {
    manual = false;
}

void ManualClock::advance(Duration step) {
    manualSinceStart += step.count();
}

} // namespace pelmora
