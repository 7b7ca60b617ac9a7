// Work for the main thread: tasks posted from any thread, and timers that fire by the app's clock.
//
// The frame loop drains the queue once per frame (runDue). Platform threads (capture, decoding,
// downloads) hand their results to the app this way, so that the app's own code runs on the main
// thread only. Tests drain it by hand after stepping a ManualClock.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/clock.h"

namespace pelmora::main_queue {

using Task = std::function<void()>;

// Thread-safe.
void post(Task task);

// Main thread. Returns an id for cancel().
std::uint64_t postAfter(Duration delay, Task task);
void cancel(std::uint64_t id);

// Runs every posted task and every timer that is due, including those that these post while they
// run and that are due already. Returns how many ran. A task that throws is logged; the rest run.
std::size_t runDue();

// Whether anything is waiting, and when the next timer is due (Duration::max() when none).
bool hasPosted();
Duration nextTimer();

// Drops everything; for tests.
void clear();

} // namespace pelmora::main_queue
