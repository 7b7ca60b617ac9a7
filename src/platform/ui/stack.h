// Children on top of each other, the last on top. Positioned children are placed by their edges;
// the others by the stack's alignment.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/widget.h"

namespace pelmora::ui {

enum class StackFit { Loose, Expand, Passthrough };
enum class Clip { None, HardEdge };

struct Stack {
    Alignment alignment = Alignment::topLeft();
    StackFit fit = StackFit::Loose;
    Clip clipBehavior = Clip::HardEdge;
    std::vector<Widget> children;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

struct Positioned {
    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> right;
    std::optional<double> bottom;
    std::optional<double> width;
    std::optional<double> height;
    Widget child;
    Key key;
    static Positioned fill(Widget child) {
        return {0, 0, 0, 0, std::nullopt, std::nullopt, std::move(child)};
    }
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

} // namespace pelmora::ui
