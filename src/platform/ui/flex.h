// Children in a line: Row (left to right) and Column (top to bottom). Expanded and Flexible
// children share the space that the others leave.
#pragma once

#include <vector>

#include "platform/ui/widget.h"

namespace pelmora::ui {

// SpaceBetween leaves no room at the ends, SpaceAround leaves half a gap there and SpaceEvenly a
// whole one.
enum class MainAxisAlignment { Start, End, Center, SpaceBetween, SpaceAround, SpaceEvenly };
enum class CrossAxisAlignment { Start, End, Center, Stretch };
// Max fills the line only where the main axis is bounded; otherwise the line is as long as its
// children.
enum class MainAxisSize { Min, Max };
// Tight makes the child fill its share; Loose lets it be smaller.
enum class FlexFit { Tight, Loose };

// The widget that does the layout. Row and Column fill it in by position, so the order of its
// first five fields matters to them.
struct Flex {
    Axis direction = Axis::Horizontal;
    MainAxisAlignment mainAxisAlignment = MainAxisAlignment::Start;
    MainAxisSize mainAxisSize = MainAxisSize::Max;
    CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::Center;
    std::vector<Widget> children;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

struct Row {
    MainAxisAlignment mainAxisAlignment = MainAxisAlignment::Start;
    MainAxisSize mainAxisSize = MainAxisSize::Max;
    CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::Center;
    std::vector<Widget> children;
    Key key;
    Widget build(BuildContext&) const {
        // The key stays with the Row; the Flex it builds has a default one.
        return Flex{Axis::Horizontal, mainAxisAlignment, mainAxisSize, crossAxisAlignment, children};
    }
};

struct Column {
    MainAxisAlignment mainAxisAlignment = MainAxisAlignment::Start;
    MainAxisSize mainAxisSize = MainAxisSize::Max;
    CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::Center;
    std::vector<Widget> children;
    Key key;
    Widget build(BuildContext&) const {
        return Flex{Axis::Vertical, mainAxisAlignment, mainAxisSize, crossAxisAlignment, children};
    }
};

struct Flexible {
    // Zero or less makes the child take its own size, like a child that is not flexible.
    int flex = 1;
    FlexFit fit = FlexFit::Loose;
    Widget child;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

struct Expanded {
    int flex = 1;
    Widget child;
    Key key;
    // Tight is the only difference from a plain Flexible.
    Widget build(BuildContext&) const { return Flexible{flex, FlexFit::Tight, child}; }
};

} // namespace pelmora::ui
