/*
 * Pointer positions become a fraction here, and the fraction becomes pixels again. moveTo divides
 * the pointer's x by the bar's laid-out width, keeps the result in the state and reports it, and
 * build passes the kept value to a new painter. An update of the widget overwrites the kept value,
 * so an owner that rebuilds during a drag has to pass back the position it was told, or the handle
 * jumps.
 */
#include "widgets/video/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/decoration.h"
#include "platform/ui/media_query.h"
#include "widgets/theme/c_colors.h"

namespace pelmora::widgets {

ProgressColors::ProgressColors()
    : playedPaint{.color = theme::CColors::SecondaryPink},
      bufferedPaint{.color = 0xFFFFFFFF},
      handlePaint{.color = 0xFFFFFFFF},
      backgroundPaint{.color = 0xFFFFFFFF} {}

void ProgressBarPainter::paint(ui::Canvas& canvas, ui::Size size) {
    const double w = size.width;
    const double h = size.height;
    // std::clamp lets a NaN through, and it would then reach the coordinates below, so a value
    // that is not finite becomes 0 first.
    const double v = std::isfinite(value_) ? std::clamp(value_, 0.0, 1.0) : 0.0;
    const double top = (h - 4) / 2;
    const double bottom = (h + 4) / 2;
    canvas.drawRect(ui::Rect{0, top, w, bottom}, colors_.backgroundPaint);
    // The outline covers the unplayed part only. With a width of 200 and a value of 0.25 it starts
    // at 50, where the played part ends and the handle is centred.
    canvas.drawRect(ui::Rect{v * w, top + 0.5, w, bottom - 0.5},
                    {.color = theme::CColors::White, .stroke = true, .strokeWidth = 0.5});
    canvas.drawRect(ui::Rect{0, top, v * w, bottom}, colors_.playedPaint);
    canvas.drawCircle({v * w, h / 2}, 6, colors_.handlePaint);
}

void ProgressBar::State::moveTo(ui::Offset localPosition) {
    const double width = context().size().width;
    // A bar without width reports 0 instead of dividing by it. On a bar 200 wide, a drag to x 250
    // gives 1.25, which the clamp turns into 1.
    const double fraction = width > 0 ? localPosition.x / width : 0;
    setState([&] { relative_ = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0; });
    if (const auto& changed = widget().changeCallback)
        changed(relative_);
}

ui::Widget ProgressBar::State::build(ui::BuildContext& context) {
    const ui::Size screen = ui::MediaQuery::of(context).size;
    return ui::GestureDetector{
        .onTapDown = guard([this](const ui::TapDetails& details) { moveTo(details.localPosition); }),
        .onHorizontalDragStart = guard([this](const ui::DragStartDetails&) {
            if (const auto& started = widget().onDragStart)
                started();
        }),
        .onHorizontalDragUpdate =
            guard([this](const ui::DragUpdateDetails& details) { moveTo(details.localPosition); }),
        .onHorizontalDragEnd = guard([this](const ui::DragEndDetails&) { setState(); }),
        .child =
            ui::Container{
                .color = theme::CColors::Transparent,
                .width = screen.width,
                .height = screen.height,
                .child = ui::CustomPaint{.painter = std::make_shared<ProgressBarPainter>(relative_,
                                                                                         widget().colors)},
            },
    };
}

} // namespace pelmora::widgets
