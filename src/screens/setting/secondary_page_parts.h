// The parts that the settings and about pages share: the frame with its bar and the app's
// header, the grey groups of entries and their rows.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/gesture_detector.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

// A white page with a bar titled `title` over the content, which scrolls sideways.
struct SecondaryPageFrame {
    std::string title;
    // None: the bar pops the app navigator when it can.
    ui::Callback onBack;
    // Below the header and its gap.
    std::vector<ui::Widget> content;
    ui::Key key;

    ui::Widget build(ui::BuildContext& context) const;
};

// A grey box as wide as the screen holding its rows.
struct SettingGroup {
    std::vector<ui::Widget> rows;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

// A row 50 high with its text at the left.
struct SettingEntry {
    std::string text;
    ui::Callback onPressed;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

struct SettingGroupDivider {
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

struct Gap {
    double height = 0;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
