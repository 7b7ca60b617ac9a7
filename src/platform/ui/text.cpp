/*
 * Turns text widgets into laid-out paragraphs. Text resolves its style against the inherited one
 * and builds a RichText, which hands its options to a RenderParagraph. That object keeps one text
 * layout for painting and reuses it until the options or the available width change.
 */
#include "platform/ui/text.h"

#include "platform/ui/render_object.h"
#include "platform/ui/text_layout.h"

namespace pelmora::ui {

TextStyle DefaultTextStyle::of(BuildContext& context) {
    const DefaultTextStyle* d = context.dependOn<DefaultTextStyle>();
    return d ? defaultTextStyle().merge(d->style) : defaultTextStyle();
}

namespace {

class RenderParagraph : public RenderObject {
public:
    TextLayoutOptions options;

    // The style field isn't compared, since RichText sets it to an empty one and carries the
    // styling in the span.
    void setOptions(TextLayoutOptions o) {
        bool same = o.span == options.span && o.align == options.align && o.maxLines == options.maxLines &&
                    o.overflow == options.overflow && o.softWrap == options.softWrap;
        if (same)
            return;
        options = std::move(o);
        // performLayout() reuses a layout of equal width, so without this reset the old text would
        // stay.
        layout_.reset();
        markNeedsLayout();
    }
    bool hitTestSelf(Offset) override { return true; }
    // Intrinsic queries measure with a temporary layout and leave the one that paint() uses
    // untouched.
    double minIntrinsicWidth(double) override { return measure(kInfinity).minIntrinsicWidth(); }
    double maxIntrinsicWidth(double) override { return measure(kInfinity).maxIntrinsicWidth(); }
    double minIntrinsicHeight(double w) override { return measure(w).size().height; }
    double maxIntrinsicHeight(double w) override { return measure(w).size().height; }
    void paint(PaintContext& context) override {
        if (!layout_)
            return;
        // Half a unit of slack absorbs rounding: text 100.4 wide in a box of 100 is painted
        // unclipped, 100.6 is clipped.
        bool clip = layout_->exceededMaxLines() || layout_->size().width > size().width + 0.5 ||
                    layout_->size().height > size().height + 0.5;
        if (clip && options.overflow != TextOverflow::Visible) {
            context.canvas.save();
            context.canvas.clipRect(Rect::fromOriginSize({}, size()));
        }
        layout_->paint(context.canvas, {});
        if (clip && options.overflow != TextOverflow::Visible)
            context.canvas.restore();
    }

protected:
    Size performLayout(const BoxConstraints& c) override {
        if (!layout_ || layoutWidth_ != c.maxWidth) {
            layout_ = TextLayout(options, c.maxWidth);
            layoutWidth_ = c.maxWidth;
        }
        // The box may come out smaller than the text; paint() compares the two sizes to decide on
        // clipping.
        return c.constrain(layout_->size());
    }

private:
    TextLayout measure(double width) { return TextLayout(options, width); }
    std::optional<TextLayout> layout_;
    double layoutWidth_ = -1;
};

} // namespace

std::unique_ptr<RenderObject> RichText::createRenderObject() const {
    return std::make_unique<RenderParagraph>();
}

void RichText::updateRenderObject(RenderObject& render) const {
    TextLayoutOptions o;
    o.span = text;
    o.style = {};
    o.align = textAlign;
    o.maxLines = maxLines;
    o.overflow = overflow;
    o.softWrap = softWrap;
    static_cast<RenderParagraph&>(render).setOptions(std::move(o));
}

Widget Text::build(BuildContext& context) const {
    const DefaultTextStyle* d = context.dependOn<DefaultTextStyle>();
    // Styles are layered from the built-in default over the inherited one to the widget's own. The
    // steps of DefaultTextStyle::of() are repeated here because the alignment is needed from the
    // same ancestor.
    TextStyle base = d ? defaultTextStyle().merge(d->style) : defaultTextStyle();
    return RichText{.text = TextSpan{.text = data, .style = base.merge(style)},
                    .textAlign = textAlign.value_or(d ? d->textAlign : TextAlign::Start),
                    .maxLines = maxLines,
                    .overflow = overflow,
                    .softWrap = softWrap};
}

} // namespace pelmora::ui
