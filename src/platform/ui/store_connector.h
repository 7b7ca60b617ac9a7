// The store in the widget tree. StoreProvider puts a store above a part of the tree;
// StoreConnector, below it, turns the store's state into a view model with its converter and
// builds its widget from that view model and the store's dispatcher, again after every action that
// reaches the reducer (whether or not the view model changed). The widget it builds is replaced
// each time; states below it survive, so what a page keeps of its own stays.
#pragma once

#include <functional>
#include <stdexcept>

#include "platform/ui/store.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

template <class S, class A>
struct StoreProvider {
    Store<S, A>* store = nullptr;
    Widget child;
    Key key;

    bool updateShouldNotify(const StoreProvider& old) const { return store != old.store; }
    // The store above `context`; throws when there is none.
    static Store<S, A>& of(BuildContext& context) {
        const StoreProvider* provider = context.dependOn<StoreProvider>();
        if (!provider || !provider->store)
            throw std::logic_error("no store provider above this widget");
        return *provider->store;
    }
};

template <class S, class A, class ViewModel>
struct StoreConnector {
    std::function<ViewModel(const S&)> converter;
    std::function<Widget(BuildContext&, const ViewModel&, Dispatcher<S, A>)> builder;
    Key key;

    class State : public ui::State<StoreConnector> {
    public:
        void didChangeDependencies() override {
            Store<S, A>& store = StoreProvider<S, A>::of(this->context());
            if (&store == store_)
                return;
            unsubscribe();
            store_ = &store;
            subscription_ = store.subscribe(this->guard([this] { this->setState(); }));
        }
        void dispose() override { unsubscribe(); }
        Widget build(BuildContext& context) override {
            const StoreConnector& w = this->widget();
            if (!store_)
                return Widget{};
            return w.builder(context, w.converter(store_->state()), store_->dispatcher());
        }

    private:
        void unsubscribe() {
            if (store_)
                store_->unsubscribe(subscription_);
            store_ = nullptr;
        }
        Store<S, A>* store_ = nullptr;
        typename Store<S, A>::ListenerId subscription_ = 0;
    };
};

} // namespace pelmora::ui
