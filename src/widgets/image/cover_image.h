// The rounded square logo of the account and settings pages, from a resource picture.
#pragma once

#include <string>

#include "platform/ui/widget.h"

namespace pelmora::widgets {

struct CoverImage {
    std::string coverImage;
    ui::Color coverColor;
    double size = 48;
    double borderRadius = 4;
    ui::Key key;

    ui::Widget build(ui::BuildContext&) const;
};

} // namespace pelmora::widgets
