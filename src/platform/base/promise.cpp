/*
 * Turns a stored exception into text and hands promise delays to the main queue's timers.
 */
#include "platform/base/promise.h"

#include "platform/base/main_queue.h"

namespace pelmora {

std::string errorMessage(const std::exception_ptr& failure) {
    if (!failure)
        return "no failure";
    try {
        // The stored exception can only be examined by throwing it again.
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an unknown failure";
    }
}

std::uintptr_t promise_detail::delayTimer(Duration delay, std::function<void()> done) {
    return main_queue::postAfter(delay, std::move(done));
}

} // namespace pelmora
