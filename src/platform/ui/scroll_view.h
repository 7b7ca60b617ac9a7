// Scroll views that build only the children that are on screen, or close to it: ListView (a
// builder or a fixed list), GridView (a fixed number of columns), PageView (one page per screen,
// snapping) and SingleChildScrollView. A child whose state answers wantKeepAlive() is kept when it
// scrolls away, and found as it was when it comes back. Drags, flings and the wheel move them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/scroll.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

using IndexedWidgetBuilder = std::function<Widget(BuildContext&, int index)>;

struct ListView {
    Axis scrollDirection = Axis::Vertical;
    std::shared_ptr<ScrollController> controller;
    ScrollPhysics physics;
    EdgeInsets padding;
    std::optional<double> itemExtent;
    int itemCount = 0;
    IndexedWidgetBuilder itemBuilder;
    std::vector<Widget> children; // used when there is no builder
    bool addAutomaticKeepAlives = true;
    // Shrinks to its content along the scroll direction when that is unbounded.
    bool shrinkWrap = false;
    Key key;
    Widget build(BuildContext&) const;
};

struct GridView {
    int crossAxisCount = 2;
    double mainAxisSpacing = 0;
    double crossAxisSpacing = 0;
    double childAspectRatio = 1; // width over height of a cell
    Axis scrollDirection = Axis::Vertical;
    std::shared_ptr<ScrollController> controller;
    ScrollPhysics physics;
    EdgeInsets padding;
    int itemCount = 0;
    IndexedWidgetBuilder itemBuilder;
    std::vector<Widget> children;
    Key key;
    Widget build(BuildContext&) const;
};

struct PageView {
    Axis scrollDirection = Axis::Horizontal;
    std::shared_ptr<PageController> controller;
    ScrollPhysics physics;
    bool pageSnapping = true;
    std::function<void(int page)> onPageChanged;
    int itemCount = 0;
    IndexedWidgetBuilder itemBuilder;
    std::vector<Widget> children;
    Key key;
    Widget build(BuildContext&) const;
};

struct SingleChildScrollView {
    Axis scrollDirection = Axis::Vertical;
    std::shared_ptr<ScrollController> controller;
    ScrollPhysics physics;
    EdgeInsets padding;
    Widget child;
    Key key;
    Widget build(BuildContext&) const;
};

} // namespace pelmora::ui
