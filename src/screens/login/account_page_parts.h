// The parts that the account pages share: the dark frame with its bar over a scrolling form, the
// logo, the form's title, its underlined text fields with their clear and eye buttons, and the
// wide blue button that sends the form.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/gesture_detector.h"
#include "platform/ui/text_field.h"
#include "platform/ui/widget.h"
#include "widgets/theme/c_colors.h"

namespace pelmora::screens {

// The bar of an account page: its title in white on nothing. Without a left widget the bar shows
// its own back arrow, in `backColor`, while the page's route can pop.
struct AccountBar {
    std::string title;
    ui::Callback onBack;
    ui::Widget leftWidget;
    ui::Color backColor = theme::CColors::White;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

// A page filled with `color`, the bar on top and `children` scrolling below it. A tap that no
// control takes runs `onTapOutside`.
struct AccountPageFrame {
    ui::Color color;
    // Clear of every edge the system keeps (the login page), or of the top and bottom edges as
    // the kit's safe area reckons them.
    bool clearOfEveryEdge = false;
    ui::Callback onTapOutside;
    ui::Widget bar;
    ui::EdgeInsets padding;
    std::vector<ui::Widget> children;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

// The app's logo, 50 wide, centred.
struct AccountLogo {
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

// The form's heading.
struct AccountFormTitle {
    std::string text;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

// A single-line field of a form, white on a light underline, that shows no error of its own.
struct AccountField {
    std::shared_ptr<ui::TextEditingController> controller;
    std::shared_ptr<ui::FocusNode> focusNode;
    std::string hintText;
    ui::TextInputType keyboardType = ui::TextInputType::Text;
    bool obscureText = false;
    ui::Widget prefix;
    ui::Widget suffix;
    std::function<void(const std::string&)> onSaved;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

// Empties a field.
struct ClearTextButton {
    ui::Callback onPressed;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

// Shows or hides a password: an open eye while it is shown.
struct PasswordEyeButton {
    bool passwordShown = false;
    ui::Callback onPressed;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

// The blue button 50 high that sends the form, `sideMargin` in from either side.
struct AccountSubmitButton {
    std::string text;
    double sideMargin = 0;
    ui::Callback onPressed;
    ui::Key key;
    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
