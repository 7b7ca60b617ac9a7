// One saved preset in the preset-list dialog: its name, the use button ("使用中" on the preset on
// the avatar, "使用" on the others) and the delete button, over a faint divider.
#pragma once

#include <string>

#include "platform/ui/gesture_detector.h"
#include "platform/ui/widget.h"

namespace pelmora::screens {

struct PresetListRow {
    std::string name;
    bool inUse = false;
    ui::Callback onUse;
    ui::Callback onDelete;
    ui::Key key;

    static constexpr double height = 45;

    ui::Widget build(ui::BuildContext& context) const;
};

} // namespace pelmora::screens
