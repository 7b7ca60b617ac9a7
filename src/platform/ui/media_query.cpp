#include "platform/ui/media_query.h"

#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/render_object.h"

namespace pelmora::ui {

const MediaQueryData& MediaQuery::of(BuildContext& context) {
    static const MediaQueryData fallback;
    const MediaQuery* found = context.dependOn<MediaQuery>();
    return found ? found->data : fallback;
}

namespace {

class RenderLayoutBuilder : public RenderObject {
protected:
    Size performLayout(const BoxConstraints& c) override {
        if (auto* e = dynamic_cast<LayoutBuilderElement*>(element()))
            e->layoutWith(c);
        return layoutChild(c);
    }
};

} // namespace

std::unique_ptr<RenderObject> LayoutBuilder::createRenderObject() const {
    return std::make_unique<RenderLayoutBuilder>();
}

std::unique_ptr<RenderObject> LayoutBuilderElement::createRenderObject() {
    return std::make_unique<RenderLayoutBuilder>();
}

void LayoutBuilderElement::update(const Widget& widget) {
    // Not RenderObjectElementBase's: the children are built in layout, when the constraints are known.
    Element::update(widget); // NOLINT(bugprone-parent-virtual-call)
    needsBuild_ = true;
    render_->markNeedsLayout();
}

void LayoutBuilderElement::performRebuild() {
    // The build waits for the constraints, which layout brings.
    needsBuild_ = true;
    if (render_)
        render_->markNeedsLayout();
}

void LayoutBuilderElement::layoutWith(const BoxConstraints& constraints) {
    if (!needsBuild_ && last_ == constraints)
        return;
    needsBuild_ = false;
    last_ = constraints;
    Widget built;
    try {
        built = widget_.as<LayoutBuilder>()->builder(*this, constraints);
    } catch (const std::exception& e) {
        log::error("building " + widget_.typeName() + " failed: " + e.what());
        built = ErrorBox{.message = e.what()};
    }
    if (children_.empty())
        children_.emplace_back();
    updateChild(children_[0], built);
    if (!children_[0])
        children_.clear();
    renderChildrenChanged();
}

Widget SafeArea::build(BuildContext& context) const {
    MediaQueryData data = MediaQuery::of(context);
    EdgeInsets p = data.padding;
    EdgeInsets kept{left ? std::max(p.left, minimum.left) : minimum.left,
                    top ? std::max(p.top, minimum.top) : minimum.top,
                    right ? std::max(p.right, minimum.right) : minimum.right,
                    bottom ? std::max(p.bottom, minimum.bottom) : minimum.bottom};
    data.padding = {left ? 0 : p.left, top ? 0 : p.top, right ? 0 : p.right, bottom ? 0 : p.bottom};
    return Padding{.padding = kept, .child = MediaQuery{.data = data, .child = child}};
}

Widget OrientationBuilder::build(BuildContext&) const {
    auto make = builder;
    return LayoutBuilder{.builder = [make](BuildContext& context, const BoxConstraints& c) {
        Orientation o = c.maxWidth > c.maxHeight ? Orientation::Landscape : Orientation::Portrait;
        return make(context, o);
    }};
}

} // namespace pelmora::ui
