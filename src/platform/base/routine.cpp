/*
 * Steps a runner's routines in order, dropping the finished ones and logging their failures.
 */
#include "platform/base/routine.h"

#include <fmt/core.h>

#include "platform/base/log.h"

namespace pelmora {

bool RoutineRunner::finish(Routine& routine) {
    if (!routine.step())
        return false;
    if (auto failure = routine.failure())
        log::error(fmt::format("{} failed: {}", name_, errorMessage(failure)));
    return true;
}

void RoutineRunner::start(Routine routine) {
    // A routine that ends in its first step never enters the list.
    if (finish(routine))
        return;
    routines_.push_back(std::move(routine));
}

void RoutineRunner::stepAll() {
    // Routines started while stepping go to the back and are not stepped again this time.
    const auto end = routines_.empty() ? routines_.end() : std::prev(routines_.end());
    if (routines_.empty())
        return;
    for (auto routine = routines_.begin();;) {
        // Both this and the next position are taken before the step, because erasing invalidates
        // the current iterator; the list's other iterators stay valid.
        const bool last = routine == end;
        auto next = std::next(routine);
        if (finish(*routine))
            routines_.erase(routine);
        if (last)
            break;
        routine = next;
    }
}

} // namespace pelmora
