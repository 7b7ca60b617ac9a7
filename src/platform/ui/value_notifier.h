// A value that tells its listeners when it changes, and a widget that rebuilds with it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/ui/widget.h"

namespace pelmora::ui {

template <class T>
class ValueNotifier {
public:
    explicit ValueNotifier(T value = {}) : value_(std::move(value)) {}
    const T& value() const { return value_; }
    void setValue(T value) {
        // An equal value is dropped without calling the listeners, so T needs operator==.
        if (value == value_)
            return;
        value_ = std::move(value);
        // The new value is stored first, so listeners read it. They run from a copy because one
        // may add or remove listeners while it runs: if 1 removes 2, the check skips 2 and 3 still
        // runs, and one added now waits for the next change.
        auto copy = listeners_;
        for (auto& [id, l] : copy)
            if (listeners_.contains(id))
                l();
    }
    std::uint64_t addListener(std::function<void()> listener) {
        // Ids count up from 1, so the ordered map calls listeners in the order they were added.
        listeners_[next_] = std::move(listener);
        return next_++;
    }
    void removeListener(std::uint64_t id) { listeners_.erase(id); }

private:
    T value_;
    std::map<std::uint64_t, std::function<void()>> listeners_;
    std::uint64_t next_ = 1;
};

template <class T>
struct ValueListenableBuilder {
    std::shared_ptr<ValueNotifier<T>> valueListenable;
    std::function<Widget(BuildContext&, const T&, const Widget& child)> builder;
    Widget child;
    Key key;

    class State : public ui::State<ValueListenableBuilder> {
    public:
        void initState() override { listen(); }
        void didUpdateWidget(const ValueListenableBuilder& old) override {
            if (old.valueListenable != this->widget().valueListenable) {
                // id_ was issued by the old notifier, so it must be removed there before listen()
                // overwrites it.
                unlisten(old.valueListenable);
                listen();
            }
        }
        void dispose() override { unlisten(this->widget().valueListenable); }
        Widget build(BuildContext& context) override {
            auto& w = this->widget();
            // With no notifier the builder gets a reference to this default-made T, which outlives
            // the call.
            static const T none{};
            return w.builder(context, w.valueListenable ? w.valueListenable->value() : none, w.child);
        }

    private:
        void listen() {
            if (auto& v = this->widget().valueListenable)
                id_ = v->addListener(this->guard([this] { this->setState(); }));
        }
        void unlisten(const std::shared_ptr<ValueNotifier<T>>& v) {
            if (v)
                v->removeListener(id_);
        }
        std::uint64_t id_ = 0;
    };
};

} // namespace pelmora::ui
