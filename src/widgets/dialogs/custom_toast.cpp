/*
 * Puts a toast into an overlay entry and takes it out again by timer or by hand. One process-wide
 * state remembers the entry, its timer and whether a toast is up. Creating a toast overwrites that
 * state, so CustomToast::show dismisses first; otherwise the older entry could no longer be
 * reached to remove it.
 */
#include "widgets/dialogs/custom_toast.h"

#include <stdexcept>

#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/decoration.h"
#include "platform/ui/effects.h"
#include "platform/ui/media_query.h"
#include "platform/ui/stack.h"
#include "platform/ui/text.h"
#include "widgets/global_context.h"
#include "widgets/theme/c_text_style.h"

namespace pelmora::widgets {
namespace {

// The entry is weak, so this state does not keep it alive; `visible` alone decides whether dismiss
// has work to do.
struct ToastState {
    std::weak_ptr<ui::OverlayEntry> entry;
    bool visible = false;
    ui::Timer timer;
};

// Never destroyed, so that no timer outlives the main queue at exit.
ToastState& toast() {
    static auto* state = new ToastState;
    return *state;
}

} // namespace

ui::Widget CustomToastWidget::build(ui::BuildContext&) const {
    // A toast only tells: the page under it, the row of tiles at the bottom say, takes its touches.
    ui::Positioned placed{.child = ui::IgnorePointer{.child = child}};
    if (gravity == ToastGravity::top)
        placed.top = 50;
    else if (gravity == ToastGravity::bottom)
        placed.bottom = 50;
    // The entry's own stack over the whole overlay places the box.
    return ui::Stack{.fit = ui::StackFit::Expand, .children = {placed}};
}

void CustomToastView::createView(const CustomToastItem& item) {
    // The item's own context wins over the published one.
    ui::BuildContext* context = item.context ? item.context : GlobalContext::context();
    if (!context)
        throw std::logic_error("a toast was asked for before the router was built");
    ui::OverlayState& overlay = ui::Overlay::of(*context);
    // The item is captured by value because the builder runs after the caller's item may be gone.
    // The width is read inside the builder, so a rebuild picks up the current one.
    auto entry = std::make_shared<ui::OverlayEntry>(
        [item](ui::BuildContext& entryContext) -> ui::Widget {
            ui::TextStyle style = theme::CTextStyle::PLargeTitle;
            style.color = item.textColor;
            // The outer container spans the screen and centres the inner one, whose margins take
            // 20 on each side: on a screen 400 wide the coloured box gets at most 360.
            return CustomToastWidget{
                .gravity = item.gravity,
                .child = ui::Container{
                    .alignment = ui::Alignment::center(),
                    .width = ui::MediaQuery::of(entryContext).size.width,
                    .child = ui::Container{
                        .padding = ui::EdgeInsets::only(16, 10, 16, 10),
                        .decoration =
                            ui::BoxDecoration{.color = item.backgroundColor,
                                              .borderRadius = ui::BorderRadius::circular(item.radius)},
                        .margin = ui::EdgeInsets::symmetric(20, 0),
                        .child = ui::Text{.data = item.message, .style = style}}}};
        },
        false, false);
    auto& state = toast();
    state.entry = entry;
    state.visible = true;
    overlay.insert(entry);
    // Although the timer is periodic, it ends at its first tick, since dismiss cancels it.
    state.timer = ui::Timer::periodic(item.duration, [] { CustomToastView::dismiss(); });
}

void CustomToastView::dismiss() {
    log::debugError("dismiss");
    auto& state = toast();
    // Lets show and hidden call this at any time, with or without a toast up.
    if (!state.visible)
        return;
    state.visible = false;
    // The lock fails if the entry has already gone with its overlay; the timer still has to be
    // stopped then.
    if (auto entry = state.entry.lock())
        entry->remove();
    state.timer.cancel();
    state.timer = {};
}

bool CustomToastView::isVisible() {
    return toast().visible;
}

void CustomToast::show(const CustomToastItem& item) {
    // Runs before createView can throw, so a failed show still leaves the older toast removed.
    CustomToastView::dismiss();
    CustomToastView::createView(item);
}

void CustomToast::hidden() {
    CustomToastView::dismiss();
}

} // namespace pelmora::widgets
