// The UI framework's store: one state object, changed in place by one reducer for every action
// dispatched to it, with thunks for work that finishes later.
//
// dispatch(action) runs the reducer at once. The reducer may dispatch again (a nested dispatch
// sees and changes the same state); the listeners run once the outermost dispatch has returned,
// also when the reducer threw. dispatch(thunk) runs the thunk's body at once with the dispatcher
// and a state getter and returns what the body returns — this is the thunk middleware's part.
//
// The store owns its state and lives as long as whoever made it; dispatchers and thunks hold a
// pointer to it. Main thread only. Header-only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace pelmora::ui {

template <class State, class Action>
class Store;

template <class State, class Action>
class Dispatcher;

// Work dispatched like an action: its body runs inside the dispatch and returns a result, such as
// a promise of work that finishes later.
template <class State, class Action, class Result>
struct Thunk {
    using GetState = std::function<State&()>;
    std::function<Result(const Dispatcher<State, Action>&, const GetState&)> body;
};

// A small copyable handle that dispatches to its store.
template <class State, class Action>
class Dispatcher {
public:
    explicit Dispatcher(Store<State, Action>& store) : store_(&store) {}

    void operator()(const Action& action) const { store_->dispatch(action); }

    template <class Result>
    Result operator()(const Thunk<State, Action, Result>& thunk) const {
        return store_->dispatch(thunk);
    }

    Store<State, Action>& store() const { return *store_; }

private:
    Store<State, Action>* store_;
};

template <class State, class Action>
class Store {
public:
    using Reducer = std::function<void(State&, const Action&)>;
    using Listener = std::function<void()>;
    using ListenerId = std::uint64_t;

    Store(State initial, Reducer reducer) : state_(std::move(initial)), reducer_(std::move(reducer)) {}
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Always the same object.
    State& state() { return state_; }
    const State& state() const { return state_; }

    Dispatcher<State, Action> dispatcher() { return Dispatcher<State, Action>(*this); }

    // A failure of the reducer reaches the caller; what the reducer changed before it stays.
    void dispatch(const Action& action) {
        ++depth_;
        try {
            reducer_(state_, action);
        } catch (...) {
            if (--depth_ == 0)
                notify();
            throw;
        }
        if (--depth_ == 0)
            notify();
    }

    template <class Result>
    Result dispatch(const Thunk<State, Action, Result>& thunk) {
        const typename Thunk<State, Action, Result>::GetState getState = [this]() -> State& {
            return state_;
        };
        return thunk.body(dispatcher(), getState);
    }

    ListenerId subscribe(Listener listener) {
        const auto id = ++lastListener_;
        listeners_.emplace_back(id, std::move(listener));
        return id;
    }

    // A listener may unsubscribe itself or another while the listeners run.
    void unsubscribe(ListenerId id) {
        std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
    }

private:
    void notify() {
        std::vector<ListenerId> ids;
        ids.reserve(listeners_.size());
        for (const auto& entry : listeners_)
            ids.push_back(entry.first);
        for (const auto id : ids) {
            auto found = std::find_if(listeners_.begin(), listeners_.end(),
                                      [id](const auto& entry) { return entry.first == id; });
            if (found == listeners_.end())
                continue;
            auto listener = found->second; // it may unsubscribe itself while it runs
            listener();
        }
    }

    State state_;
    Reducer reducer_;
    int depth_ = 0;
    ListenerId lastListener_ = 0;
    std::vector<std::pair<ListenerId, Listener>> listeners_;
};

} // namespace pelmora::ui
