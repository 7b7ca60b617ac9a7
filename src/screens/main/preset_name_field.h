// The save dialog's content: the one field where the user names the preset, in a form. Saving the
// form hands the field's text to onSaved.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/focus.h"
#include "platform/ui/key.h"
#include "platform/ui/text_editing.h"
#include "platform/ui/text_field.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct PresetNameField {
    ui::GlobalKey<ui::Form::State> formKey;
    std::shared_ptr<ui::FocusNode> focusNode;
    std::shared_ptr<ui::TextEditingController> controller;
    std::function<void(const std::string&)> onSaved;
    ui::Key key;

    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
