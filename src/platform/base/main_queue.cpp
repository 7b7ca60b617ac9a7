/*
 * Keeps posted tasks in a deque and timers in a sorted map, both behind one mutex, and runs them
 * one at a time from runDue(). A task is taken out under the lock but run after its release, so it
 * may itself post, set timers or cancel. Posted tasks go ahead of due timers.
 */
#include "platform/base/main_queue.h"

#include <fmt/core.h>

#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <utility>

#include "platform/base/log.h"

namespace pelmora::main_queue {
namespace {

std::mutex mutex;
std::deque<Task> posted;
// By due time, then by id, so that timers due together run in the order they were set.
std::map<std::pair<Duration, std::uint64_t>, Task> timers;
std::uint64_t lastId = 0;

void runGuarded(Task& task) {
    try {
        task();
    } catch (const std::exception& failure) {
        log::error(fmt::format("A main-thread task failed: {}", failure.what()));
    } catch (...) {
        log::error("A main-thread task failed");
    }
}

} // namespace

void post(Task task) {
    std::lock_guard lock(mutex);
    posted.push_back(std::move(task));
}

std::uint64_t postAfter(Duration delay, Task task) {
    std::lock_guard lock(mutex);
    const auto id = ++lastId;
    // The key holds the absolute due time; a negative delay counts as zero, so such a timer is due
    // at once.
    timers.emplace(std::pair{clock::sinceStart() + std::max(delay, Duration::zero()), id}, std::move(task));
    return id;
}

void cancel(std::uint64_t id) {
    std::lock_guard lock(mutex);
    // The map is sorted by time, so finding an id takes a walk. An id that has already run, or was
    // never given, changes nothing.
    for (auto entry = timers.begin(); entry != timers.end(); ++entry) {
        if (entry->first.second == id) {
            timers.erase(entry);
            return;
        }
    }
}

std::size_t runDue() {
    std::size_t ran = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex);
            if (!posted.empty()) {
                task = std::move(posted.front());
                posted.pop_front();
            } else if (!timers.empty() && timers.begin()->first.first <= clock::sinceStart()) {
                task = std::move(timers.begin()->second);
                timers.erase(timers.begin());
            } else {
                return ran;
            }
        }
        runGuarded(task);
        // Counts tasks that threw as well.
        ++ran;
    }
}

bool hasPosted() {
    std::lock_guard lock(mutex);
    return !posted.empty();
}

Duration nextTimer() {
    std::lock_guard lock(mutex);
    // This is a point on the app's clock, not the time left.
    return timers.empty() ? Duration::max() : timers.begin()->first.first;
}

void clear() {
    std::lock_guard lock(mutex);
    posted.clear();
    timers.clear();
}

} // namespace pelmora::main_queue
