/*
 * Builds buttons, a checkbox and a divider out of simpler widgets. A control counts as enabled
 * when its callback is set; without one it returns its plain body and no gesture detector. Only
 * the flat button keeps state, the pressed flag that its tap handlers change through setState().
 */
#include "platform/ui/buttons.h"

#include "platform/ui/box.h"
#include "platform/ui/custom_paint.h"
#include "platform/ui/decoration.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/text.h"

namespace pelmora::ui {

Widget FlatButton::State::build(BuildContext&) {
    const FlatButton& w = widget();
    bool enabled = bool(w.onPressed);
    // Without a disabled colour, the normal one is used at half its alpha; with neither set, the
    // fill stays 0.
    Color fill =
        enabled ? w.color.value_or(0)
                : w.disabledColor.value_or(w.color.value_or(0).withAlpha(w.color.value_or(0).alpha() / 2));
    BoxDecoration decoration{.color = fill, .borderRadius = w.borderRadius};
    // The highlight lies between fill and label. At rest it stays in the tree with colour 0, so
    // pressing changes a colour and not the structure.
    BoxDecoration highlight{.color = pressed_ ? Color(0x29000000) : Color(0), .borderRadius = w.borderRadius};
    TextStyle text{.color = enabled ? w.textColor.value_or(Color(0xFF000000)) : Color(0x61000000)};
    Widget body = DecoratedBox{
        .decoration = decoration,
        .child =
            DecoratedBox{
                .decoration = highlight,
                .child = Padding{.padding = w.padding,
                                 .child = Center{.child = DefaultTextStyle{.style = text, .child = w.child},
                                                 .widthFactor = 1.0,
                                                 .heightFactor = 1.0}}},
    };
    if (!enabled)
        return body;
    return GestureDetector{.onTap =
                               [this] {
                                   // Reads the callback at tap time, so a rebuild since then
                                   // counts, and it may be empty by now. The call comes last and
                                   // through a local copy, so nothing here uses the state after
                                   // it.
                                   auto pressed = widget().onPressed;
                                   setState([this] { pressed_ = false; });
                                   if (pressed)
                                       pressed();
                               },
                           .onTapDown = [this](const TapDetails&) { setState([this] { pressed_ = true; }); },
                           .onTapCancel = [this] { setState([this] { pressed_ = false; }); },
                           .behavior = HitTestBehavior::Opaque,
                           .child = body};
}

Widget IconButton::build(BuildContext&) const {
    bool enabled = bool(onPressed);
    TextStyle style{.color = enabled ? color.value_or(Color(0xFF000000)) : Color(0x61000000),
                    .fontSize = iconSize};
    // The font size equals the box side, so an icon drawn as text scales with iconSize. The
    // padding comes on top of that.
    Widget body =
        Padding{.padding = padding,
                .child = SizedBox{.width = iconSize,
                                  .height = iconSize,
                                  .child = DefaultTextStyle{.style = style, .child = Center{.child = icon}}}};
    if (!enabled)
        return body;
    return GestureDetector{.onTap = onPressed, .behavior = HitTestBehavior::Opaque, .child = body};
}

namespace {

class CheckPainter : public CustomPainter {
public:
    CheckPainter(bool value, Color active, Color check, bool enabled)
        : value_(value), active_(active), check_(check), enabled_(enabled) {}
    void paint(Canvas& canvas, Size size) override {
        // Centres an 18 by 18 box: in the 40 by 40 that Checkbox asks for, left and top are 11,
        // and the tick starts at (15, 20).
        Rect box = Rect::fromLTWH((size.width - 18) / 2, (size.height - 18) / 2, 18, 18);
        Color edge = enabled_ ? Color(0x8A000000) : Color(0x42000000);
        if (value_) {
            canvas.drawRoundedRect(box, BorderRadius::circular(2), Paint{.color = enabled_ ? active_ : edge});
            Path tick;
            tick.moveTo({box.left + 4, box.top + 9});
            tick.lineTo({box.left + 7.5, box.top + 12.5});
            tick.lineTo({box.left + 14, box.top + 5.5});
            canvas.drawPath(tick, Paint{.color = check_, .stroke = true, .strokeWidth = 2});
        } else {
            // Half of the 2 wide stroke falls outside its path, so the path is drawn 1 further in,
            // with a radius of 1. The outer edge then matches the filled box.
            canvas.drawRoundedRect(box.inflate(-1), BorderRadius::circular(1),
                                   Paint{.color = edge, .stroke = true, .strokeWidth = 2});
        }
    }
    bool shouldRepaint(const CustomPainter& old) const override {
        auto& o = static_cast<const CheckPainter&>(old);
        // Compares each field that paint() uses; a new one has to be added here, or its changes
        // would not show.
        return o.value_ != value_ || o.active_ != active_ || o.check_ != check_ || o.enabled_ != enabled_;
    }

private:
    bool value_;
    Color active_, check_;
    bool enabled_;
};

} // namespace

Widget Checkbox::build(BuildContext&) const {
    bool enabled = bool(onChanged);
    Widget box =
        CustomPaint{.painter = std::make_shared<CheckPainter>(value, activeColor, Color(0xFFFFFFFF), enabled),
                    .size = {40, 40}};
    if (!enabled)
        return box;
    auto changed = onChanged;
    // The tap only reports the opposite of the value built in here. The box changes when its owner
    // rebuilds it with a new value.
    bool now = value;
    return GestureDetector{
        .onTap = [changed, now] { changed(!now); }, .behavior = HitTestBehavior::Opaque, .child = box};
}

Widget Divider::build(BuildContext&) const {
    // Center loosens the fixed height, so the line can keep its thickness: 1 in a height of 16
    // leaves 7.5 above and below.
    return SizedBox{
        .height = height,
        .child = Padding{.padding = EdgeInsets::only(indent, 0, 0, 0),
                         .child = Center{.child = SizedBox{.width = kInfinity,
                                                           .height = thickness,
                                                           .child = ColoredBox{.color = color}}}}};
}

} // namespace pelmora::ui
