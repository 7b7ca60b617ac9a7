// The app's small picture widgets: the rounded square logo of the account and settings pages,
// from a resource picture; a rounded placeholder box around a network picture; and a row of up to
// three overlapping network covers.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// A network picture in a rounded box of the placeholder colour, which shows until the picture
// arrives (and around it, where a fitted picture leaves room).
struct PlaceholderImage {
    std::string imageUrl;
    std::optional<double> width;
    std::optional<double> height;
    double borderRadius = 4;
    std::optional<ui::Color> placeholderColor; // CColors::LoadingGrey when none
    // Through the full cached image with its fades, rather than the plain cached picture.
    bool useCachedNetworkImage = false;
    ui::Key key;

    ui::Widget build(ui::BuildContext&) const;
};

// The first three of `images` as squares of `size`, each `gaps` to the right of the one before and
// over it, fetched as wide as the screen.
struct CoverImages {
    std::vector<std::string> images;
    double size = 48;
    double gaps = 16;
    ui::Key key;

    static constexpr std::size_t kMaximumCovers = 3;
    ui::Widget build(ui::BuildContext&) const;
};

} // namespace pelmora::widgets
