// What the page knows of the screen: its logical size, pixel ratio, the safe area the system keeps
// (padding), what the keyboard covers (view insets) and the orientation. The window puts one at the
// root; a build reads it with MediaQuery::of(context) and is rebuilt when it changes.
#pragma once

#include <functional>

#include "platform/ui/geometry.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

struct MediaQueryData {
    Size size;
    double devicePixelRatio = 1;
    EdgeInsets padding;
    EdgeInsets viewInsets;
    TextDirection textDirection = TextDirection::LeftToRight;

    Orientation orientation() const {
        return size.width > size.height ? Orientation::Landscape : Orientation::Portrait;
    }
    bool operator==(const MediaQueryData&) const = default;
};

struct MediaQuery {
    MediaQueryData data;
    Widget child;
    Key key;

    bool updateShouldNotify(const MediaQuery& old) const { return data != old.data; }
    // The nearest data above; a default one when there is none.
    static const MediaQueryData& of(BuildContext& context);
};

// Keeps its child out of the system's safe-area padding on the sides it names, and tells the
// widgets below that this padding is taken care of.
struct SafeArea {
    bool left = true;
    bool top = true;
    bool right = true;
    bool bottom = true;
    EdgeInsets minimum;
    Widget child;
    Key key;
    Widget build(BuildContext& context) const;
};

using LayoutWidgetBuilder = std::function<Widget(BuildContext&, const BoxConstraints&)>;

class LayoutBuilderElement;

// Builds its child during layout, from the constraints it is given.
struct LayoutBuilder {
    LayoutWidgetBuilder builder;
    Key key;
    using ElementType = LayoutBuilderElement;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject&) const {}
};

// Landscape when the box it is given is wider than it is high.
struct OrientationBuilder {
    std::function<Widget(BuildContext&, Orientation)> builder;
    Key key;
    Widget build(BuildContext&) const;
};

class LayoutBuilderElement : public RenderObjectElementBase {
public:
    using RenderObjectElementBase::RenderObjectElementBase;
    void layoutWith(const BoxConstraints& constraints);
    void update(const Widget& widget) override;

protected:
    std::unique_ptr<RenderObject> createRenderObject() override;
    void updateRenderObject(RenderObject&) override {}
    std::vector<const Widget*> childWidgets() const override { return {}; }
    void performRebuild() override;

private:
    std::optional<BoxConstraints> last_;
    bool needsBuild_ = true;
};

} // namespace pelmora::ui
