// Work that spans frames, written as a C++20 coroutine:
//
//     Routine blink(Eyes& eyes) {
//         eyes.close();
//         co_await waitSeconds(0.1);
//         eyes.open();
//     }
//
// A routine runs until it awaits nextFrame(), a time, a condition, a promise or another routine,
// and goes on when whoever steps it (a RoutineRunner, once per frame) finds that it may. A failure
// inside it ends it and is kept for whoever steps or awaits it. Main thread only.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <list>
#include <string>
#include <utility>

#include "platform/base/clock.h"
#include "platform/base/promise.h"

namespace pelmora {

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        std::function<bool()> ready; // empty: may go on at the next step
        std::exception_ptr failure;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { destroy(); }

    // Goes on when it may. Returns true once the routine has finished, or failed.
    bool step() {
        if (done())
            return true;
        auto& promise = handle_.promise();
        if (promise.ready && !promise.ready())
            return false;
        promise.ready = nullptr;
        handle_.resume();
        return done();
    }

    bool done() const { return !handle_ || handle_.done(); }
    std::exception_ptr failure() const { return handle_ ? handle_.promise().failure : nullptr; }

    // Awaiting another routine steps it once per step of this one, starting at once.
    bool await_ready() { return step(); }
    void await_suspend(std::coroutine_handle<promise_type> outer) {
        outer.promise().ready = [this] { return step(); };
    }
    void await_resume() const {
        if (auto error = failure())
            std::rethrow_exception(error);
    }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void destroy() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }

    Handle handle_;
};

namespace routine_detail {

struct Wait {
    std::function<bool()> ready;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> routine) {
        routine.promise().ready = std::move(ready);
    }
    void await_resume() const {}
};

template <class T>
struct WaitForPromise {
    Promise<T> promise;
    bool await_ready() const { return !promise.isPending(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> routine) {
        routine.promise().ready = [promise = promise] { return !promise.isPending(); };
    }
    decltype(auto) await_resume() const {
        if constexpr (std::is_void_v<T>) {
            promise.value();
        } else {
            return promise.value();
        }
    }
};

} // namespace routine_detail

// Goes on at the next step, that is the next frame.
inline routine_detail::Wait nextFrame() {
    return {};
}

// Goes on at the first step at which the app's clock has moved on by the given time.
inline routine_detail::Wait waitSeconds(double seconds) {
    const auto due = clock::sinceStart() + std::chrono::duration_cast<Duration>(Seconds(seconds));
    return {[due] { return clock::sinceStart() >= due; }};
}

inline routine_detail::Wait waitUntil(std::function<bool()> condition) {
    return {std::move(condition)};
}

// Goes on once the promise has settled; gives its value or throws its failure.
template <class T>
routine_detail::WaitForPromise<T> operator co_await(Promise<T> promise) {
    return {std::move(promise)};
}

// Runs routines, once per step, in the order they were started. Failures are logged under the
// runner's name; the others go on.
class RoutineRunner {
public:
    explicit RoutineRunner(std::string name = "routine") : name_(std::move(name)) {}

    // Takes its first steps at once, up to its first wait.
    void start(Routine routine);
    void stepAll();
    bool empty() const { return routines_.empty(); }
    std::size_t size() const { return routines_.size(); }

private:
    bool finish(Routine& routine);

    std::string name_;
    std::list<Routine> routines_;
};

} // namespace pelmora
