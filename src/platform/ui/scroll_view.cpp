/*
 * Lays out and moves lists, grids, page views and single scrolling children along one shared path,
 * building rows during layout, when the viewport's size and offset are known. Each public view
 * fills a ListConfig and returns a Scrollable, whose state creates the position, ties it to the
 * controller and turns drags into moves. Layout goes from RenderViewport::performLayout into
 * ViewportElement::layoutItems, which builds the rows near the view, reports the content's size to
 * the position and goes round again if the position has moved. State and render object share the
 * position, which asks for a new layout through onRelayout.
 */
#include "platform/ui/scroll_view.h"

#include <cmath>
#include <set>

#include "platform/base/log.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/render_object.h"

namespace pelmora::ui {

namespace {

// Beyond the viewport, rows are built this far ahead so that a scroll finds them ready.
constexpr double kCacheExtent = 250;
constexpr double kEstimatedRowExtent = 48;

// What the four public views come down to. layoutItems looks at pageMode first, then grid, then
// itemExtent, and measures rows one by one when none of them gives a fixed extent.
struct ListConfig {
    Axis axis = Axis::Vertical;
    EdgeInsets padding;
    std::optional<double> itemExtent;
    int count = 0;
    IndexedWidgetBuilder builder;
    bool pageMode = false;
    double pageFraction = 1;
    int crossCount = 1;
    bool grid = false;
    double mainSpacing = 0, crossSpacing = 0, aspect = 1;
    bool shrinkWrap = false;
};

class ViewportElement;

struct Viewport {
    ListConfig config;
    std::shared_ptr<ScrollPosition> position;
    using ElementType = ViewportElement;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

class RenderViewport : public RenderObject {
public:
    std::shared_ptr<ScrollPosition> position;
    // The rows placed by the last layout. Kept-alive rows out of view are still render children
    // but are missing here, so isChildVisible answers false for them.
    std::set<const RenderObject*> visible;

    void setPosition(std::shared_ptr<ScrollPosition> p) {
        if (p == position)
            return;
        if (position)
            position->onRelayout = nullptr;
        position = std::move(p);
        if (position) {
            // The position is shared with the scroll view's state and may outlive this object, so
            // the callback checks the token before it touches the viewport.
            auto alive = aliveToken();
            position->onRelayout = [this, alive] {
                if (!alive.expired())
                    markNeedsLayout();
            };
        }
        markNeedsLayout();
    }
    ~RenderViewport() override {
        if (position)
            position->onRelayout = nullptr;
    }
    bool isChildVisible(const RenderObject& child) const override { return visible.contains(&child); }
    std::optional<Rect> clipForChildren() const override { return Rect::fromOriginSize({}, size()); }
    void paint(PaintContext& context) override {
        context.canvas.save();
        context.canvas.clipRect(Rect::fromOriginSize({}, size()));
        RenderObject::paint(context);
        context.canvas.restore();
    }
    bool hitTestSelf(Offset) override { return true; }
    bool handleScroll(const PointerEvent& e) override {
        if (!position || position->physics().resolved() == ScrollPhysics::Kind::Never)
            return false;
        double delta = position->metrics().axis == Axis::Vertical ? e.scrollDelta.y : e.scrollDelta.x;
        // A wheel that reports only the other axis still scrolls: {0, 40} over a horizontal view
        // moves it by 40.
        if (delta == 0)
            delta = position->metrics().axis == Axis::Vertical ? e.scrollDelta.x : e.scrollDelta.y;
        position->pointerScroll(delta);
        return true;
    }

protected:
    Size performLayout(const BoxConstraints& c) override;
};

class ViewportElement : public RenderObjectElementBase {
public:
    using RenderObjectElementBase::RenderObjectElementBase;

    void update(const Widget& widget) override {
        // Not RenderObjectElementBase's: the items are built in layout, as they come into view.
        Element::update(widget); // NOLINT(bugprone-parent-virtual-call)
        updateRenderObject(*render_);
        // Nothing is rebuilt here: the marks make build() call the builder again when layout next
        // reaches a row. A kept row out of view has its old widget until then.
        for (auto& [i, e] : items_)
            stale_.insert(i);
        render_->markNeedsLayout();
    }
    void unmount() override {
        for (auto& [i, e] : items_)
            if (e)
                e->unmount();
        items_.clear();
        RenderObjectElementBase::unmount();
    }
    void visitChildren(const std::function<void(Element&)>& visit) override {
        for (auto& [i, e] : items_)
            if (e)
                visit(*e);
    }
    // Gives up ownership of a row without deactivating it, for an element that moves to another
    // place. The slot goes too, so the next layout that needs the index builds a new row.
    std::unique_ptr<Element> forgetChild(Element& child) override {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->second.get() == &child) {
                std::unique_ptr<Element> taken = std::move(it->second);
                stale_.erase(it->first);
                items_.erase(it);
                return taken;
            }
        return nullptr;
    }
    Size layoutItems(const BoxConstraints& c);
    // The rows' render objects are gathered at each layout.
    void renderChildrenChanged() override {
        if (render_)
            render_->markNeedsLayout();
    }

protected:
    std::unique_ptr<RenderObject> createRenderObject() override {
        return widget_.as<Viewport>()->createRenderObject();
    }
    void updateRenderObject(RenderObject& r) override { widget_.as<Viewport>()->updateRenderObject(r); }
    std::vector<const Widget*> childWidgets() const override { return {}; }
    void performRebuild() override {
        if (render_)
            render_->markNeedsLayout();
    }

private:
    const ListConfig& config() const { return widget_.as<Viewport>()->config; }
    RenderObject* build(int index);
    double layoutVariable(double pixels, double viewport, const BoxConstraints& itemConstraints,
                          std::vector<std::pair<int, double>>& placed);
    bool keptAlive(Element& e);

    std::map<int, std::unique_ptr<Element>> items_;
    std::set<int> stale_;
    // Last measured extent of each row along the scroll axis, kept after the row itself is gone.
    // extentSum_ must stay their sum, as the average used for unmeasured rows comes from it.
    std::map<int, double> extents_;
    double extentSum_ = 0;
    // The anchor layoutVariable starts from: a row and where it begins in the content, leading
    // padding included. A negative offset makes the next layout estimate both afresh.
    int firstIndex_ = 0;
    double firstOffset_ = -1;
    BoxConstraints itemConstraints_;
};

// Searches the row's subtree depth first, so a state deep inside can keep the whole row; the flag
// ends the walk at the first one found.
bool ViewportElement::keptAlive(Element& e) {
    bool keep = false;
    std::function<void(Element&)> visit = [&](Element& x) {
        if (keep)
            return;
        if (StateBase* s = x.state(); s && s->wantKeepAlive()) {
            keep = true;
            return;
        }
        x.visitChildren(visit);
    };
    visit(e);
    return keep;
}

// Calls the builder only when the slot is empty or stale, so a plain scroll reuses the rows it
// has. The result can be null, which callers must check.
RenderObject* ViewportElement::build(int index) {
    auto& slot = items_[index];
    if (!slot || stale_.contains(index)) {
        // Cleared even if the builder then throws, so a failed row shows its error box until the
        // next update instead of being tried at each layout.
        stale_.erase(index);
        Widget w;
        try {
            w = config().builder ? config().builder(*this, index) : Widget{};
        } catch (const std::exception& e) {
            log::error("building row " + std::to_string(index) + " failed: " + e.what());
            w = ErrorBox{.message = e.what()};
        }
        if (!w)
            w = ErrorBox{.message = "row " + std::to_string(index) + " built nothing"};
        updateChild(slot, w);
    }
    return slot ? slot->renderObject() : nullptr;
}

// Lays out rows of unknown extent from the anchor on, adds those inside the window to placed with
// their content offsets, and returns the content's total extent, partly estimated. It may shift
// the position, so the caller must read the pixels again.
double ViewportElement::layoutVariable(double pixels, double viewport, const BoxConstraints& itemConstraints,
                                       std::vector<std::pair<int, double>>& placed) {
    const ListConfig& cfg = config();
    bool vertical = cfg.axis == Axis::Vertical;
    double before = vertical ? cfg.padding.top : cfg.padding.left;
    double after = vertical ? cfg.padding.bottom : cfg.padding.right;
    // With pixels 1000 and a viewport of 600 the window runs from 750 to 1850.
    double start = pixels - kCacheExtent, end = pixels + viewport + kCacheExtent;
    double average = extents_.empty() ? kEstimatedRowExtent : extentSum_ / double(extents_.size());
    auto extent = [&](int i) {
        RenderObject* r = build(i);
        double e = 0;
        if (r) {
            Size s = r->layout(itemConstraints);
            e = vertical ? s.height : s.width;
        }
        auto it = extents_.find(i);
        if (it != extents_.end())
            extentSum_ -= it->second;
        extents_[i] = e;
        extentSum_ += e;
        return e;
    };
    if (cfg.count == 0)
        return before + after;
    // Without a usable anchor, or after a long jump, the first row is guessed from the average,
    // which spares building all the rows between. With no padding, an average of 50 and start at
    // 9750, that is row 195 at 9750.
    if (firstOffset_ < 0 || firstIndex_ >= cfg.count || firstOffset_ > end + viewport ||
        firstOffset_ + viewport * 4 < start) {
        firstIndex_ = std::clamp(int((start - before) / std::max(1.0, average)), 0, cfg.count - 1);
        firstOffset_ = before + firstIndex_ * average;
    }
    while (firstIndex_ > 0 && firstOffset_ > start) {
        --firstIndex_;
        firstOffset_ -= extent(firstIndex_);
    }
    if (firstIndex_ == 0 && firstOffset_ != before) {
        // The estimate was off: keep the rows where they are and move the view instead.
        double shift = before - firstOffset_;
        firstOffset_ = before;
        // correctBy tells nobody, so it does not ask for a new layout from inside this one.
        if (auto* p = widget_.as<Viewport>()->position.get())
            p->correctBy(shift);
        start += shift;
        end += shift;
    }
    double at = firstOffset_;
    int i = firstIndex_;
    // Rows that end before the window push the anchor forward. The last row is never skipped, so
    // firstIndex_ stays below the count.
    while (i < cfg.count && at < end) {
        double e = extent(i);
        if (at + e < start && i + 1 < cfg.count) {
            firstIndex_ = i + 1;
            firstOffset_ = at + e;
        } else {
            placed.emplace_back(i, at);
        }
        at += e;
        ++i;
    }
    average = extents_.empty() ? kEstimatedRowExtent : extentSum_ / double(extents_.size());
    // Rows not reached count as average ones: at 1000 with 80 rows left, an average of 50 and 10
    // of padding give 5010. The total can change as more rows are measured.
    return i >= cfg.count ? at + after : at + (cfg.count - i) * average + after;
}

Size ViewportElement::layoutItems(const BoxConstraints& c) {
    const ListConfig& cfg = config();
    auto* render = static_cast<RenderViewport*>(render_.get());
    ScrollPosition* position = render->position.get();
    bool vertical = cfg.axis == Axis::Vertical;
    double viewportMain = vertical ? c.maxHeight : c.maxWidth;
    double cross = vertical ? c.maxWidth : c.maxHeight;
    double crossInner = std::max(0.0, cross - (vertical ? cfg.padding.horizontal() : cfg.padding.vertical()));
    double before = vertical ? cfg.padding.top : cfg.padding.left;
    double after = vertical ? cfg.padding.bottom : cfg.padding.right;
    double crossBefore = vertical ? cfg.padding.left : cfg.padding.top;
    bool unbounded = !std::isfinite(viewportMain);
    if (unbounded)
        viewportMain = 1e9; // a shrink-wrapped view lays out everything

    int n = cfg.grid ? std::max(1, cfg.crossCount) : 1;
    double cellCross = cfg.grid ? (crossInner - cfg.crossSpacing * (n - 1)) / n : crossInner;
    std::optional<double> fixed;
    if (cfg.pageMode)
        fixed = viewportMain * cfg.pageFraction;
    else if (cfg.grid)
        fixed = cellCross / std::max(0.01, cfg.aspect);
    else if (cfg.itemExtent)
        fixed = *cfg.itemExtent;
    // Distance from the start of one row to the next. In a vertical grid, cells 100 wide with
    // aspect 2 are 50 high, and a spacing of 10 makes the stride 60.
    double stride = fixed ? *fixed + (cfg.grid ? cfg.mainSpacing : 0) : 0;

    std::vector<std::pair<int, double>> placed;
    double content = 0;
    double pixels = position ? position->pixels() : 0;
    // If the position reads differently after applyDimensions, the rows were chosen for the wrong
    // offset and are picked again. The limit of three passes keeps the layout finite.
    for (int pass = 0; pass < 3; ++pass) {
        placed.clear();
        if (fixed) {
            int rows = (cfg.count + n - 1) / n;
            if (rows > 0 && stride > 0) {
                // The window is measured from the first row, without the leading padding. With
                // none, pixels 600, a viewport of 300 and stride 60 it runs from 350 to 1150, so
                // rows 5 to 19; clamping keeps an overscrolled view on real rows.
                double start = pixels - kCacheExtent - before,
                       end = pixels + viewportMain + kCacheExtent - before;
                int first = std::clamp(int(std::floor(start / stride)), 0, rows - 1);
                int last = std::clamp(int(std::floor(end / stride)), 0, rows - 1);
                BoxConstraints cell = vertical ? BoxConstraints::tight({cellCross, *fixed})
                                               : BoxConstraints::tight({*fixed, cellCross});
                for (int row = first; row <= last; ++row)
                    for (int col = 0; col < n; ++col) {
                        int index = row * n + col;
                        if (index >= cfg.count)
                            break;
                        if (RenderObject* r = build(index)) {
                            r->layout(cell);
                            placed.emplace_back(index, before + row * stride);
                        }
                    }
            }
            // Known without building a row. The gap after the last row is not content: 3 rows of
            // stride 60 with spacing 10 make 170, plus padding.
            content = before + rows * stride - (rows > 0 && cfg.grid ? cfg.mainSpacing : 0) + after;
        } else {
            // Tight across, so each row fills the width of a vertical list, and open along the
            // scroll axis, where it picks its own extent.
            BoxConstraints ic = vertical ? BoxConstraints{crossInner, crossInner, 0, kInfinity}
                                         : BoxConstraints{0, kInfinity, crossInner, crossInner};
            content = layoutVariable(pixels, viewportMain, ic, placed);
            // Takes over a shift made by correctBy, which would otherwise look like a move below
            // and cost another pass.
            if (position)
                pixels = position->pixels();
        }
        if (unbounded)
            viewportMain = content;
        if (!position)
            break;
        position->applyDimensions(viewportMain, 0, std::max(0.0, content - viewportMain));
        if (position->pixels() == pixels)
            break;
        pixels = position->pixels();
    }

    // Rows that scrolled away go, unless they asked to be kept.
    std::set<int> wanted;
    for (auto& [i, at] : placed)
        wanted.insert(i);
    // Being kept alive does not save a row whose index has fallen off the end of a shorter list.
    for (auto it = items_.begin(); it != items_.end();) {
        if (wanted.contains(it->first) || !it->second || (it->first < cfg.count && keptAlive(*it->second))) {
            ++it;
            continue;
        }
        // Taken out of the map before it is deactivated, so that nothing run by that finds it
        // among the rows.
        std::unique_ptr<Element> gone = std::move(it->second);
        stale_.erase(it->first);
        it = items_.erase(it);
        deactivateChild(std::move(gone));
    }
    for (auto it = extents_.begin(); it != extents_.end();) {
        if (it->first >= cfg.count) {
            extentSum_ -= it->second;
            it = extents_.erase(it);
        } else {
            ++it;
        }
    }

    std::vector<RenderObject*> children;
    std::set<const RenderObject*> visible;
    for (auto& [i, e] : items_)
        if (RenderObject* r = e ? e->renderObject() : nullptr)
            children.push_back(r);
    for (auto& [i, at] : placed) {
        // A row may have given its element up to another place while the rows were built.
        auto found = items_.find(i);
        RenderObject* r = found != items_.end() && found->second ? found->second->renderObject() : nullptr;
        if (!r)
            continue;
        visible.insert(r);
        // Item 7 in 3 columns is in column 1, so with cells of 100 and spacing 10 it starts 110
        // across, after the padding.
        double crossAt = crossBefore + (cfg.grid ? (i % n) * (cellCross + cfg.crossSpacing) : 0);
        double mainAt = at - pixels;
        r->setOffset(vertical ? Offset{crossAt, mainAt} : Offset{mainAt, crossAt});
    }
    if (children != render->children())
        render->setChildren(children);
    if (visible != render->visible) {
        render->visible = std::move(visible);
        render->markNeedsPaint();
    }
    Size size = vertical ? Size{cross, viewportMain} : Size{viewportMain, cross};
    return c.constrain(size);
}

Size RenderViewport::performLayout(const BoxConstraints& c) {
    auto* e = dynamic_cast<ViewportElement*>(element());
    return e ? e->layoutItems(c) : c.smallest();
}

std::unique_ptr<RenderObject> Viewport::createRenderObject() const {
    return std::make_unique<RenderViewport>();
}

void Viewport::updateRenderObject(RenderObject& render) const {
    static_cast<RenderViewport&>(render).setPosition(position);
}

// The scroll view's state: its position, its drag, its controller and its notifications.
struct Scrollable {
    ListConfig config;
    std::shared_ptr<ScrollController> controller;
    ScrollPhysics physics;
    std::function<void(int)> onPageChanged;
    Key key;

    class State : public ui::State<Scrollable> {
    public:
        void initState() override {
            const Scrollable& w = widget();
            ScrollPhysics physics = w.physics;
            // A page view has set its snapping already.
            position_ = std::make_shared<ScrollPosition>(w.config.axis, physics,
                                                         w.controller ? w.controller->initialOffset() : 0);
            position_->pageExtentFraction = w.config.pageFraction;
            // Read once, here. A page's offset depends on the viewport's size, unknown until the
            // first layout, so the position gets the page number rather than pixels.
            if (auto* pages = dynamic_cast<PageController*>(w.controller.get()))
                position_->initialPage = pages->initialPage();
            position_->onChanged = guard([this] { changed(); });
            position_->onNotify =
                guard([this](const ScrollNotification& n) { dispatchScrollNotification(context(), n); });
            // Attached last, so the callbacks are set before the controller can move the position.
            attach(w.controller);
        }
        void didUpdateWidget(const Scrollable& old) override {
            if (old.controller != widget().controller) {
                if (old.controller)
                    old.controller->detach(position_.get());
                attach(widget().controller);
            }
            ScrollPhysics physics = widget().physics;

            position_->setPhysics(physics);
        }
        // The controller holds a bare pointer to the position, and the viewport may still share
        // the position after this, so both ties are cut.
        void dispose() override {
            if (attached_)
                attached_->detach(position_.get());
            position_->onChanged = nullptr;
            position_->onNotify = nullptr;
        }
        Widget build(BuildContext&) override {
            const Scrollable& w = widget();
            Widget viewport = Viewport{.config = w.config, .position = position_};
            if (position_->physics().resolved() == ScrollPhysics::Kind::Never)
                return viewport;
            auto start = guard([this](const DragStartDetails&) { position_->dragStart(); });
            // The sign is turned because content follows the finger: a finger going up by 10
            // reports -10 and scrolls 10 towards the end.
            auto update = guard(
                [this](const DragUpdateDetails& d) { position_->dragUpdate(-d.primaryDelta.value_or(0)); });
            auto end = guard(
                [this](const DragEndDetails& d) { position_->dragEnd(-d.primaryVelocity.value_or(0)); });
            // A cancelled drag still ends, with no velocity, so the position is not left in the
            // middle of one.
            auto cancel = guard([this] { position_->dragEnd(0); });
            if (w.config.axis == Axis::Vertical)
                return GestureDetector{.onVerticalDragStart = start,
                                       .onVerticalDragUpdate = update,
                                       .onVerticalDragEnd = end,
                                       .onVerticalDragCancel = cancel,
                                       .behavior = HitTestBehavior::Opaque,
                                       .child = viewport};
            return GestureDetector{.onHorizontalDragStart = start,
                                   .onHorizontalDragUpdate = update,
                                   .onHorizontalDragEnd = end,
                                   .onHorizontalDragCancel = cancel,
                                   .behavior = HitTestBehavior::Opaque,
                                   .child = viewport};
        }

    private:
        void attach(const std::shared_ptr<ScrollController>& c) {
            attached_ = c;
            if (c)
                c->attach(position_.get());
        }
        void changed() {
            if (attached_)
                attached_->notifyListeners();
            if (widget().onPageChanged && position_->pageExtent() > 0) {
                // The page turns at the halfway point: with pages of 400, 590 is still page 1 and
                // 610 is page 2. The test above keeps a zero page extent out of the division.
                int page = int(std::lround(position_->pixels() / position_->pageExtent()));
                if (page != lastPage_) {
                    // Set before the call, so a callback that moves the view does not get the same
                    // page reported again.
                    lastPage_ = page;
                    widget().onPageChanged(page);
                }
            }
        }
        std::shared_ptr<ScrollPosition> position_;
        std::shared_ptr<ScrollController> attached_;
        int lastPage_ = 0;
    };
};

// Copies the list once and shares it among copies of the builder. The index is not checked, so the
// count must be the list's size, as the callers below make it.
IndexedWidgetBuilder fromChildren(const std::vector<Widget>& children) {
    auto list = std::make_shared<std::vector<Widget>>(children);
    return [list](BuildContext&, int i) { return (*list)[std::size_t(i)]; };
}

} // namespace

Widget ListView::build(BuildContext&) const {
    ListConfig c;
    c.axis = scrollDirection;
    c.padding = padding;
    c.itemExtent = itemExtent;
    c.count = itemBuilder ? itemCount : int(children.size());
    c.builder = itemBuilder ? itemBuilder : fromChildren(children);
    c.shrinkWrap = shrinkWrap;
    return Scrollable{.config = c, .controller = controller, .physics = physics};
}

Widget GridView::build(BuildContext&) const {
    ListConfig c;
    c.axis = scrollDirection;
    c.padding = padding;
    c.count = itemBuilder ? itemCount : int(children.size());
    c.builder = itemBuilder ? itemBuilder : fromChildren(children);
    c.grid = true;
    c.crossCount = crossAxisCount;
    c.mainSpacing = mainAxisSpacing;
    c.crossSpacing = crossAxisSpacing;
    c.aspect = childAspectRatio;
    return Scrollable{.config = c, .controller = controller, .physics = physics};
}

Widget PageView::build(BuildContext&) const {
    ListConfig c;
    c.axis = scrollDirection;
    c.count = itemBuilder ? itemCount : int(children.size());
    c.builder = itemBuilder ? itemBuilder : fromChildren(children);
    c.pageMode = true;
    c.pageFraction = controller ? controller->viewportFraction() : 1.0;
    ScrollPhysics p = physics;
    // The view's own flag replaces whatever the given physics say about snapping.
    p.pageSnapping = pageSnapping;
    return Scrollable{.config = c, .controller = controller, .physics = p, .onPageChanged = onPageChanged};
}

// The child is the only row of a list with measured extents, so it can be as long as it likes and
// is built and laid out whole.
Widget SingleChildScrollView::build(BuildContext&) const {
    ListConfig c;
    c.axis = scrollDirection;
    c.padding = padding;
    c.count = child ? 1 : 0;
    Widget only = child;
    c.builder = [only](BuildContext&, int) { return only; };
    return Scrollable{.config = c, .controller = controller, .physics = physics};
}

} // namespace pelmora::ui
