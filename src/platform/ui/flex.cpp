/*
 * Lays children out along one axis and shares spare room between the flexible ones. Layout first
 * measures the children without a flex factor, then divides what they leave among the others, and
 * places them all once the final size is known. RenderFlexible only carries the numbers that its
 * parent RenderFlex reads. The widget methods at the end create these objects and copy the widget
 * fields into them.
 */
#include "platform/ui/flex.h"

#include "platform/ui/box.h"
#include "platform/ui/detail/render_util.h"

namespace pelmora::ui {

namespace {

class RenderFlexible : public RenderProxy {
public:
    int flex = 1;
    FlexFit fit = FlexFit::Loose;
};

// A child's share of the free space; 0 for one that takes its own size.
int flexOf(const RenderObject& child) {
    // The cast sees the child itself and nothing deeper, so a Flexible wrapped in another render
    // object gets no share. A negative factor counts as 0.
    auto* flexible = dynamic_cast<const RenderFlexible*>(&child);
    return flexible ? std::max(flexible->flex, 0) : 0;
}

class RenderFlex : public RenderObject {
public:
    Axis direction = Axis::Horizontal;
    MainAxisAlignment mainAlign = MainAxisAlignment::Start;
    MainAxisSize mainSize = MainAxisSize::Max;
    CrossAxisAlignment crossAlign = CrossAxisAlignment::Center;

    double minIntrinsicWidth(double h) override { return intrinsic(Axis::Horizontal, h, true); }
    double maxIntrinsicWidth(double h) override { return intrinsic(Axis::Horizontal, h, false); }
    double minIntrinsicHeight(double w) override { return intrinsic(Axis::Vertical, w, true); }
    double maxIntrinsicHeight(double w) override { return intrinsic(Axis::Vertical, w, false); }

protected:
    bool horizontal() const { return direction == Axis::Horizontal; }
    double main(Size s) const { return horizontal() ? s.width : s.height; }
    double cross(Size s) const { return horizontal() ? s.height : s.width; }

    // Along the line the children's sizes add up; across it the largest one decides. Widths of 30
    // and 50 give 80 for a horizontal line and 50 for a vertical one. Flex factors play no part.
    double intrinsic(Axis axis, double extent, bool minimum) {
        double total = 0, biggest = 0;
        for (auto* c : children()) {
            double v = axis == Axis::Horizontal
                           ? (minimum ? c->minIntrinsicWidth(extent) : c->maxIntrinsicWidth(extent))
                           : (minimum ? c->minIntrinsicHeight(extent) : c->maxIntrinsicHeight(extent));
            total += v;
            biggest = std::max(biggest, v);
        }
        return axis == direction ? total : biggest;
    }

    Size performLayout(const BoxConstraints& c) override {
        double maxMain = horizontal() ? c.maxWidth : c.maxHeight;
        double maxCross = horizontal() ? c.maxHeight : c.maxWidth;
        bool bounded = maxMain < kInfinity;
        // Takes limits in main and cross terms and puts them into width and height, so the rest of
        // the layout is written once for both directions.
        auto make = [&](double minMain, double maxMainC, double minCross, double maxCrossC) {
            return horizontal() ? BoxConstraints{minMain, maxMainC, minCross, maxCrossC}
                                : BoxConstraints{minCross, maxCrossC, minMain, maxMainC};
        };
        // Stretching needs a finite cross limit; without one the minimum passed to the children
        // would be infinite.
        bool stretch = crossAlign == CrossAxisAlignment::Stretch && maxCross < kInfinity;
        double allocated = 0, crossSize = 0;
        int totalFlex = 0;
        for (auto* child : children()) {
            if (int flex = flexOf(*child); flex > 0) {
                totalFlex += flex;
                continue;
            }
            // The main axis is left open so that the child reports the size it wants, even if that
            // is more than the line has.
            Size s = child->layout(make(0, kInfinity, stretch ? maxCross : 0, maxCross));
            allocated += main(s);
            crossSize = std::max(crossSize, cross(s));
        }
        // Children that already overflow leave 0 to share, never a negative amount.
        double free = bounded ? std::max(0.0, maxMain - allocated) : 0;
        if (totalFlex > 0) {
            // With 300 available, 60 taken and factors 1 and 2, perFlex is 80 and the shares are
            // 80 and 160.
            double perFlex = free / totalFlex;
            for (auto* child : children()) {
                auto* f = dynamic_cast<RenderFlexible*>(child);
                // Skips exactly the children that flexOf rated 0, which the first pass has already
                // laid out.
                if (!f || f->flex <= 0)
                    continue;
                // In an unbounded line there is nothing to divide, so flexible children take their
                // own size and Tight has no effect.
                double share = bounded ? perFlex * f->flex : kInfinity;
                Size s = child->layout(make(f->fit == FlexFit::Tight && bounded ? share : 0, share,
                                            stretch ? maxCross : 0, maxCross));
                // Adds what the child took, not its share, so room that a Loose child leaves
                // unused goes to the main axis alignment.
                allocated += main(s);
                crossSize = std::max(crossSize, cross(s));
            }
        }
        double mainExtent = mainSize == MainAxisSize::Max && bounded ? maxMain : allocated;
        Size size = horizontal() ? c.constrain({mainExtent, stretch ? maxCross : crossSize})
                                 : c.constrain({stretch ? maxCross : crossSize, mainExtent});
        // Measured from the constrained size, which a minimum can make larger than the content. On
        // overflow it is 0 and the children run past the end.
        double remaining = std::max(0.0, main(size) - allocated);
        std::size_t n = children().size();
        double leading = 0, between = 0;
        switch (mainAlign) {
        case MainAxisAlignment::Start:
            break;
        case MainAxisAlignment::End:
            leading = remaining;
            break;
        case MainAxisAlignment::Center:
            leading = remaining / 2;
            break;
        case MainAxisAlignment::SpaceBetween:
            // A single child has no gap to widen and stays at the start; the test also avoids
            // dividing by zero.
            between = n > 1 ? remaining / double(n - 1) : 0;
            break;
        case MainAxisAlignment::SpaceAround:
            // With 90 left and three children, each gap is 30 and each end gets 15. SpaceEvenly
            // would make all four spaces 22.5.
            between = n ? remaining / double(n) : 0;
            leading = between / 2;
            break;
        case MainAxisAlignment::SpaceEvenly:
            between = remaining / double(n + 1);
            leading = between;
            break;
        }
        double at = leading;
        for (auto* child : children()) {
            Size s = child->size();
            double crossAt = 0;
            switch (crossAlign) {
            case CrossAxisAlignment::Start:
            // Stretched children were already given the full cross size as their minimum, so they
            // start at 0 too.
            case CrossAxisAlignment::Stretch:
                break;
            case CrossAxisAlignment::End:
                crossAt = cross(size) - cross(s);
                break;
            case CrossAxisAlignment::Center:
                crossAt = (cross(size) - cross(s)) / 2;
                break;
            }
            child->setOffset(horizontal() ? Offset{at, crossAt} : Offset{crossAt, at});
            at += main(s) + between;
        }
        return size;
    }
};

} // namespace

std::unique_ptr<RenderObject> Flex::createRenderObject() const {
    return std::make_unique<RenderFlex>();
}

void Flex::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderFlex&>(render);
    assign(render, r.direction, direction);
    assign(render, r.mainAlign, mainAxisAlignment);
    assign(render, r.mainSize, mainAxisSize);
    assign(render, r.crossAlign, crossAxisAlignment);
}

std::unique_ptr<RenderObject> Flexible::createRenderObject() const {
    return std::make_unique<RenderFlexible>();
}

void Flexible::updateRenderObject(RenderObject& render) const {
    auto& r = static_cast<RenderFlexible&>(render);
    // Compared before the fields are overwritten, or a change would go unnoticed.
    bool changed = r.flex != flex || r.fit != fit;
    r.flex = flex;
    r.fit = fit;
    if (changed) {
        r.markNeedsLayout();
        // The parent reads flex and fit when it divides the space, so laying out this object alone
        // would leave the old shares in place.
        if (r.parent())
            r.parent()->markNeedsLayout();
    }
}

} // namespace pelmora::ui
