// Plain controls: a flat button (text on a tappable padded area), an icon button, a checkbox and a
// divider line. A button without onPressed is disabled: drawn faded and deaf to taps.
#pragma once

#include <functional>
#include <optional>

#include "platform/ui/canvas.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

struct FlatButton {
    std::function<void()> onPressed;
    Widget child;
    std::optional<Color> color;
    std::optional<Color> textColor;
    std::optional<Color> disabledColor;
    EdgeInsets padding = EdgeInsets::symmetric(16, 8);
    BorderRadius borderRadius;
    Key key;
    class State : public ui::State<FlatButton> {
    public:
        Widget build(BuildContext& context) override;
        bool pressed() const { return pressed_; }

    private:
        bool pressed_ = false;
    };
};

struct IconButton {
    Widget icon;
    std::function<void()> onPressed;
    double iconSize = 24;
    EdgeInsets padding = EdgeInsets::all(8);
    std::optional<Color> color;
    Key key;
    Widget build(BuildContext& context) const;
};

struct Checkbox {
    bool value = false;
    std::function<void(bool)> onChanged;
    Color activeColor = 0xFF2196F3;
    Key key;
    Widget build(BuildContext& context) const;
};

struct Divider {
    double height = 16;
    double thickness = 1;
    double indent = 0;
    Color color = 0x1F000000;
    Key key;
    Widget build(BuildContext& context) const;
};

} // namespace pelmora::ui
