// A promise of a value that arrives later, or of a failure, which is an exception.
//
// then() chains work on the value and catch_() on the failure; each returns a new promise that
// settles when that work has run, so that work chained after a handled failure still runs.
// Handlers run at once when the promise settles, or at once when they are attached to a settled
// promise. Promises are main-thread objects: a thread that produces a value posts it to the main
// queue and settles the promise there.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/clock.h"

namespace pelmora {

template <class T>
class Promise;

namespace promise_detail {

template <class T>
struct IsPromise : std::false_type {};
template <class T>
struct IsPromise<Promise<T>> : std::true_type {
    using Value = T;
};

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// The result type of a handler, with a returned promise flattened.
template <class R>
struct Flatten {
    using Value = R;
};
template <class T>
struct Flatten<Promise<T>> {
    using Value = T;
};

std::uintptr_t delayTimer(Duration delay, std::function<void()> done);

} // namespace promise_detail

// The text of a failure, for logs and for callers that only show a message.
std::string errorMessage(const std::exception_ptr& failure);

template <class T>
class Promise {
public:
    using Value = T;
    using Stored = promise_detail::Stored<T>;

    // A pending promise, to be settled by resolve() or reject().
    Promise() : state_(std::make_shared<State>()) {}

    static Promise resolved(Stored value = {}) requires(!std::is_void_v<T>) {
        Promise promise;
        promise.resolve(std::move(value));
        return promise;
    }
    static Promise resolved() requires std::is_void_v<T> {
        Promise promise;
        promise.resolve();
        return promise;
    }
    static Promise rejected(std::exception_ptr failure) {
        Promise promise;
        promise.reject(std::move(failure));
        return promise;
    }
    template <class Error>
    static Promise rejected(Error error) {
        return rejected(std::make_exception_ptr(std::move(error)));
    }

    // Resolves after the given time on the app's clock; needs the main queue to run.
    static Promise delay(Duration delay) requires std::is_void_v<T> {
        Promise promise;
        promise_detail::delayTimer(delay, [promise]() mutable { promise.resolve(); });
        return promise;
    }

    // Settling a settled promise does nothing.
    void resolve(Stored value) requires(!std::is_void_v<T>) { settle(std::move(value)); }
    void resolve() requires std::is_void_v<T> { settle(std::monostate{}); }
    void reject(std::exception_ptr failure) { settle(std::move(failure)); }
    template <class Error>
    void reject(Error error) {
        reject(std::make_exception_ptr(std::move(error)));
    }

    bool isPending() const { return state_->outcome.index() == 0; }
    bool isResolved() const { return state_->outcome.index() == 1; }
    bool isRejected() const { return state_->outcome.index() == 2; }

    // The value of a resolved promise; throws the failure of a rejected one.
    const Stored& value() const {
        if (isRejected())
            std::rethrow_exception(std::get<2>(state_->outcome));
        if (!isResolved())
            throw std::logic_error("the promise has not settled");
        return std::get<1>(state_->outcome);
    }
    std::exception_ptr failure() const { return isRejected() ? std::get<2>(state_->outcome) : nullptr; }

    // handler(value) — or handler() for a promise of nothing — returning a value, nothing or a
    // promise. A failure passes by it to the returned promise.
    template <class Handler>
    auto then(Handler handler) const {
        using Result = decltype(callWithValue(handler, std::declval<const Stored&>()));
        using Next = Promise<typename promise_detail::Flatten<Result>::Value>;
        Next next;
        listen([handler = std::move(handler), next](const Outcome& outcome) mutable {
            if (outcome.index() == 2) {
                next.reject(std::get<2>(outcome));
                return;
            }
            forward<Result>(next, [&] { return callWithValue(handler, std::get<1>(outcome)); });
        });
        return next;
    }

    // handler(const std::exception_ptr&) returning nothing — the next promise is of nothing and
    // resolves once the handler has run — or a value of T, which replaces the failure. A value
    // passes by it.
    template <class Handler>
    auto catch_(Handler handler) const {
        using Result = std::invoke_result_t<Handler&, const std::exception_ptr&>;
        using Next = Promise<std::conditional_t<std::is_void_v<Result>, void, T>>;
        Next next;
        listen([handler = std::move(handler), next](const Outcome& outcome) mutable {
            if (outcome.index() == 1) {
                if constexpr (std::is_void_v<Result> || std::is_void_v<T>) {
                    next.resolve();
                } else {
                    next.resolve(std::get<1>(outcome));
                }
                return;
            }
            forward<Result>(next, [&] { return handler(std::get<2>(outcome)); });
        });
        return next;
    }

    // Runs the handler however the promise settles, and passes the outcome on.
    template <class Handler>
    Promise finally_(Handler handler) const {
        Promise next;
        listen([handler = std::move(handler), next](const Outcome& outcome) mutable {
            try {
                handler();
            } catch (...) {
                next.reject(std::current_exception());
                return;
            }
            next.settle(outcome);
        });
        return next;
    }

private:
    template <class>
    friend class Promise;

    using Outcome = std::variant<std::monostate, Stored, std::exception_ptr>;

    struct State {
        Outcome outcome;
        std::vector<std::function<void(const Outcome&)>> listeners;
    };

    template <class Handler>
    static decltype(auto) callWithValue(Handler& handler, const Stored& value) {
        if constexpr (std::is_void_v<T>) {
            return handler();
        } else {
            return handler(value);
        }
    }

    // Settles `next` with what `produce` gives: a value, nothing, a promise to follow, or a throw.
    template <class Result, class Next, class Produce>
    static void forward(Next& next, Produce&& produce) {
        try {
            if constexpr (promise_detail::IsPromise<Result>::value) {
                produce().listen([next](const auto& outcome) mutable { next.settle(outcome); });
            } else if constexpr (std::is_void_v<Result>) {
                produce();
                next.resolve();
            } else {
                next.resolve(produce());
            }
        } catch (...) {
            next.reject(std::current_exception());
        }
    }

    template <class Listener>
    void listen(Listener&& listener) const {
        if (isPending()) {
            state_->listeners.emplace_back(std::forward<Listener>(listener));
        } else {
            listener(state_->outcome);
        }
    }

    template <class Outcome2>
    void settle(Outcome2&& outcome) {
        if (!isPending())
            return;
        if constexpr (std::is_same_v<std::decay_t<Outcome2>, Outcome>) {
            state_->outcome = std::forward<Outcome2>(outcome);
        } else {
            state_->outcome
                .template emplace<std::is_same_v<std::decay_t<Outcome2>, std::exception_ptr> ? 2 : 1>(
                    std::forward<Outcome2>(outcome));
        }
        auto listeners = std::move(state_->listeners);
        state_->listeners.clear();
        // Keep the state alive while the listeners run, even if they drop the last handle.
        const auto keep = state_;
        for (auto& listener : listeners)
            listener(keep->outcome);
    }

    std::shared_ptr<State> state_;
};

} // namespace pelmora
