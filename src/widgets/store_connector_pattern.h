// How every store-bound page and panel reads the store and dispatches to it. A page "Foo" has:
//   - FooConnector, a stateless widget whose build returns connect<FooViewModel>(converter, builder);
//   - the converter, which copies the state's slices into a new FooViewModel at every rebuild;
//   - the builder, which makes a FooActionModel whose callbacks close over the dispatcher (each
//     dispatches one action, or one thunk and returns its promise) and returns a new Foo;
//   - Foo, a stateful widget holding `viewModel` and `actionModel`, whose state reads both through
//     widget() at each use, so it always sees the newest pair.
// The connector rebuilds Foo after every action that reaches the reducer, changed or not; Foo's
// state survives, and with it what the page keeps (scroll positions, text being typed).
//
// A converter or builder that uses nothing of the connector's own fields is made once, in a
// static of the connector; one that reads a field is made at each build.
#pragma once

#include <functional>

#include "core/store/app_store.h"
#include "platform/ui/store_connector.h"

namespace pelmora::widgets {

template <class ViewModel>
using AppStoreConnector = ui::StoreConnector<core::AppState, core::Action, ViewModel>;

template <class ViewModel>
using Converter = std::function<ViewModel(const core::AppState&)>;

template <class ViewModel>
using ViewModelBuilder = std::function<ui::Widget(ui::BuildContext&, const ViewModel&, core::AppDispatcher)>;

template <class ViewModel>
ui::Widget connect(Converter<ViewModel> converter, ViewModelBuilder<ViewModel> builder) {
    return AppStoreConnector<ViewModel>{.converter = std::move(converter), .builder = std::move(builder)};
}

} // namespace pelmora::widgets
