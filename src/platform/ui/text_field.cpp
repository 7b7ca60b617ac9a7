/*
 * Implements the editable text field and the form classes around it. Keys, typed text and pointer
 * events reach TextField::State through the focus node's hooks and a Listener. Edits pass through
 * commit() into the controller, whose listener triggers a rebuild; build() then packs everything
 * into an EditableConfig for RenderEditable to lay out and paint. Caret moves and selections skip
 * commit() and set the controller's value directly. An unfinished composition stays in the state
 * and is merely displayed at the caret. wire() and unwire() must stay paired around any change of
 * controller or focus node.
 */
#include "platform/ui/text_field.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/ui/box.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/detail/render_util.h"
#include "platform/ui/flex.h"
#include "platform/ui/gesture_detector.h"
#include "platform/ui/text.h"
#include "platform/ui/text_layout.h"

namespace pelmora::ui {

namespace {

// One phase of the blink: the caret is shown for 500 ms, then hidden for 500 ms.
constexpr Duration kBlinkPeriod = std::chrono::milliseconds(500);
constexpr Duration kDoubleClickTime = std::chrono::milliseconds(300);
constexpr Color kSelectionColor = 0x663390FF;
// Takes three bytes in UTF-8, so an obscured "ab" has 2 bytes in the value but 6 on display.
// Offsets of the two must not be mixed.
const std::string kBullet = "\u2022";

// A snapshot of what the render object needs. The defaulted comparison picks up new members by
// itself, but configure() lists by hand those that require a new layout.
struct EditableConfig {
    std::string text;
    // The input method's unfinished text, which is not part of `text`; composingCursor is a byte
    // offset within it.
    std::string composing;
    int composingCursor = 0;
    int selectionBase = 0, selectionExtent = 0;
    bool obscure = false;
    TextStyle style;
    std::string hint;
    TextStyle hintStyle;
    bool focused = false;
    bool caretShown = false;
    Color cursorColor = 0xFF2196F3;
    double cursorWidth = 2;
    int maxLines = 1;
    TextAlign align = TextAlign::Start;
    bool operator==(const EditableConfig&) const = default;
};

// Works with two kinds of offsets: value offsets into config.text, and display offsets into the
// laid-out string, which contains bullets and the composition. toDisplay() and fromDisplay()
// convert between them.
class RenderEditable : public RenderObject {
public:
    EditableConfig config;

    void configure(const EditableConfig& c) {
        if (c == config)
            return;
        // The selection's extent counts as a layout change because performLayout() scrolls the
        // caret into view and places the composition there. A blink or a focus change gets by with
        // a repaint.
        bool relayout = c.text != config.text || c.composing != config.composing ||
                        c.obscure != config.obscure || c.style != config.style || c.hint != config.hint ||
                        c.maxLines != config.maxLines || c.selectionExtent != config.selectionExtent;
        config = c;
        if (relayout)
            markNeedsLayout();
        else
            markNeedsPaint();
    }

    bool hitTestSelf(Offset) override { return true; }

    // The offset in the field's value nearest to a point of this box.
    int valueOffsetAt(Offset local) const {
        if (!layout_)
            return 0;
        // The text is painted shifted left by scrollX_, so the shift is added back: a click at x =
        // 10 with a scroll of 30 hits the text at 40.
        int display = layout_->offsetAt({local.x + scrollX_, local.y});
        return fromDisplay(display);
    }

    // Fixed widths keep the intrinsic size independent of what is typed.
    double maxIntrinsicWidth(double) override { return 100; }
    double minIntrinsicWidth(double) override { return 20; }
    double maxIntrinsicHeight(double) override { return lineHeight(); }
    double minIntrinsicHeight(double) override { return lineHeight(); }

    void paint(PaintContext& context) override {
        Canvas& canvas = context.canvas;
        Rect box = Rect::fromOriginSize({}, size());
        canvas.save();
        canvas.clipRect(box.inflate(1));
        // Shifted after the clip is set, so that the clip stays on the box while the text moves
        // beneath it.
        canvas.translate({-scrollX_, 0});
        // A composition counts as content, so the hint disappears before anything is committed.
        bool empty = config.text.empty() && config.composing.empty();
        if (empty && !config.hint.empty() && hint_) {
            hint_->paint(canvas, {});
        } else if (layout_) {
            // The base lies behind the extent when a selection was made backwards; the rectangles
            // need them in order.
            int start = std::min(config.selectionBase, config.selectionExtent);
            int end = std::max(config.selectionBase, config.selectionExtent);
            if (config.focused && start != end)
                for (auto& r : layout_->selectionRects(toDisplay(start), toDisplay(end)))
                    canvas.drawRect(r, Paint{.color = kSelectionColor});
            // Drawn after the selection so that the highlight stays behind the glyphs.
            layout_->paint(canvas, {});
        }
        if (config.focused && config.caretShown) {
            Rect caret = caretRect();
            canvas.drawRect(Rect::fromLTWH(caret.left, caret.top, config.cursorWidth, caret.height()),
                            Paint{.color = config.cursorColor});
        }
        canvas.restore();
    }

protected:
    Size performLayout(const BoxConstraints& c) override {
        TextLayoutOptions o;
        o.text = displayText();
        o.style = config.style;
        o.align = config.align;
        // One line doesn't wrap, larger values wrap up to that many lines, and zero or less wraps
        // without a cap.
        o.softWrap = config.maxLines != 1;
        if (config.maxLines > 1)
            o.maxLines = config.maxLines;
        if (!config.composing.empty()) {
            // Asks for the composition's start, not its end: with "abc", the caret at 1 and "xy"
            // composing, "axybc" is displayed and bytes 1 to 3 are underlined.
            int at = toDisplay(caretValueOffset(), false);
            o.underlines.push_back({at, at + int(config.composing.size())});
        }
        // A single line is laid out at its full length, because scrolling needs the parts that
        // don't fit.
        double wrapWidth = config.maxLines == 1 ? kInfinity : c.maxWidth;
        layout_ = TextLayout(o, wrapWidth);
        TextLayoutOptions h;
        h.text = config.hint;
        h.style = config.hintStyle;
        h.softWrap = false;
        hint_ = TextLayout(h, kInfinity);
        // Gives an empty value the height of a line.
        double height = std::max(layout_->size().height, lineHeight());
        // Fills a bounded width; otherwise there is nothing to fill, and the text plus room for
        // the caret decides, with 20 as the minimum.
        double width =
            c.hasBoundedWidth() ? c.maxWidth : std::max(layout_->size().width + config.cursorWidth, 20.0);
        Size s = c.constrain({width, height});
        // Keep the caret in view of a single line that is longer than the box.
        Rect caret = caretRectUnscrolled();
        // Leaves room for the caret itself: in a box of 100 with a caret 2 wide, a caret at 150
        // scrolls the text by 52.
        double visible = s.width - config.cursorWidth;
        if (caret.left - scrollX_ > visible)
            scrollX_ = caret.left - visible;
        if (caret.left < scrollX_)
            scrollX_ = caret.left;
        // After a deletion the old scroll may reach past the text's end; the clamp pulls it back,
        // and to 0 once everything fits.
        scrollX_ =
            std::clamp(scrollX_, 0.0, std::max(0.0, layout_->size().width + config.cursorWidth - s.width));
        return s;
    }

private:
    std::string shown(const std::string& part) const {
        if (!config.obscure)
            return part;
        std::string out;
        // One bullet per code point, not per byte.
        for (int i = 0, n = utf8::count(part); i < n; ++i)
            out += kBullet;
        return out;
    }
    int caretValueOffset() const { return std::clamp(config.selectionExtent, 0, int(config.text.size())); }
    std::string displayText() const {
        // The value is split at the caret and the composition goes in between; toDisplay() has to
        // mirror this order.
        int caret = caretValueOffset();
        return shown(config.text.substr(0, std::size_t(caret))) + config.composing +
               shown(config.text.substr(std::size_t(caret)));
    }
    // A value offset in the displayed text; at the caret, after the composition when `afterComposing`.
    int toDisplay(int valueOffset, bool afterComposing = true) const {
        int caret = caretValueOffset();
        valueOffset = std::clamp(valueOffset, 0, int(config.text.size()));
        // Measures the prefix as displayed, so that bullets are counted at their own size.
        int d = int(shown(config.text.substr(0, std::size_t(valueOffset))).size());
        if (valueOffset > caret || (valueOffset == caret && afterComposing))
            d += int(config.composing.size());
        return d;
    }
    int fromDisplay(int display) const {
        int best = 0;
        // Display offsets grow with value offsets, so the last one not beyond the target wins. An
        // obscured "abc" has stops at 0, 3, 6 and 9; display offset 7 yields value offset 2.
        for (int o = 0; o <= int(config.text.size()); o = utf8::next(config.text, o)) {
            if (toDisplay(o) <= display)
                best = o;
            // next() returns the same offset at the end, so without this break the loop would not
            // finish.
            if (o == int(config.text.size()))
                break;
        }
        return best;
    }
    Rect caretRectUnscrolled() const {
        if (!layout_)
            return {};
        // While composing, the caret follows the input method's cursor, counted from the
        // composition's start.
        int at = config.composing.empty() ? toDisplay(caretValueOffset())
                                          : toDisplay(caretValueOffset(), false) + config.composingCursor;
        Rect r = layout_->caretRect(at);
        // A caret rectangle without height would be invisible, so it gets the height of a line.
        if (r.height() <= 0)
            r.bottom = r.top + lineHeight();
        return r;
    }
    Rect caretRect() const { return caretRectUnscrolled(); }
    double lineHeight() const {
        if (lineHeight_ < 0) {
            TextLayoutOptions o;
            o.text = "Ag";
            o.style = config.style;
            lineHeight_ = TextLayout(o, kInfinity).size().height;
        }
        return lineHeight_;
    }

    std::optional<TextLayout> layout_, hint_;
    // How far the text is shifted to the left. It is kept between layouts, so the text moves no
    // further than the caret or the clamp requires.
    double scrollX_ = 0;
    mutable double lineHeight_ = -1;
};

// Carries the configuration from build() to the render object; its key lets the state find that
// object again for hit tests and bounds.
struct EditableView {
    EditableConfig config;
    Key key;
    std::unique_ptr<RenderObject> createRenderObject() const { return std::make_unique<RenderEditable>(); }
    void updateRenderObject(RenderObject& render) const {
        static_cast<RenderEditable&>(render).configure(config);
    }
};

} // namespace

void TextField::State::initState() {
    // Uses the widget's controller and focus node, or creates private ones when it has none.
    controller_ = widget().controller ? widget().controller : std::make_shared<TextEditingController>();
    focus_ = widget().focusNode ? widget().focusNode : std::make_shared<FocusNode>("text field");
    wire();
    if (widget().autofocus)
        addPostFrameCallback([this] { focus_->requestFocus(); });
}

// Connects the state to the current controller and focus node. Call unwire() before replacing
// either, since the listener ids belong to those objects.
void TextField::State::wire() {
    controllerListener_ = controller_->addListener(guard([this] { setState(); }));
    focusListener_ = focus_->addListener(guard([this] { focusChanged(); }));
    focus_->attach(context().window().focus());
    focus_->scope = focusScopeOf(context());
    focus_->keyboard = widget().keyboardType;
    static std::uint64_t nextHooks = 1;
    // A fresh id for every wiring. If a second field wires the same node, its id replaces the
    // first one's, and the first field can tell that the hooks are no longer its own.
    hooks_ = nextHooks++;
    focus_->hooksOwner = hooks_;
    // The result goes out through a pointer and starts as false, so a key that handleKey() doesn't
    // get to see counts as unhandled.
    auto key = guard([this](const KeyEvent& e, bool* handled) { *handled = handleKey(e); });
    focus_->onKey = [key](const KeyEvent& e) mutable {
        bool handled = false;
        key(e, &handled);
        return handled;
    };
    focus_->onText = guard([this](const TextInputEvent& e) { handleText(e.text); });
    focus_->onComposing = guard([this](const TextEditingEvent& e) { handleComposing(e); });
    auto bounds = guard([this](std::optional<Rect>* out) {
        // Reports bounds just for a field painted in the last frame; otherwise the result stays
        // empty.
        if (BuildContext* c = editableKey_.currentContext())
            if (RenderObject* r = c->findRenderObject(); r && r->paintedLastFrame())
                *out = r->windowBounds();
    });
    focus_->bounds = [bounds]() mutable {
        std::optional<Rect> out;
        bounds(&out);
        return out;
    };
}

void TextField::State::unwire() {
    controller_->removeListener(controllerListener_);
    focus_->removeListener(focusListener_);
    // Listeners are this field's own and are removed in any case, but the hooks may belong to
    // another field by now, and clearing them would leave that field deaf to input.
    if (!ownsHooks())
        return;
    focus_->hooksOwner = 0;
    focus_->onKey = nullptr;
    focus_->onText = nullptr;
    focus_->onComposing = nullptr;
    focus_->bounds = nullptr;
}

void TextField::State::didUpdateWidget(const TextField& old) {
    // A widget that stops supplying a controller or node doesn't count as a change; the state goes
    // on with the one it has.
    bool newController = widget().controller && widget().controller != old.controller;
    bool newFocus = widget().focusNode && widget().focusNode != old.focusNode;
    if (newController || newFocus) {
        // Read before the node is replaced, because the old node is the one that has to give up
        // the focus.
        bool hadFocus = focus_->hasFocus();
        unwire();
        if (newController)
            controller_ = widget().controller;
        if (newFocus) {
            if (hadFocus)
                focus_->unfocus();
            focus_ = widget().focusNode;
        }
        wire();
    }
    // Outside the branch because the keyboard type can change while the node stays the same.
    focus_->keyboard = widget().keyboardType;
}

void TextField::State::dispose() {
    blink_.cancel();
    // A field that took the node over keeps its focus.
    if (focus_->hasFocus() && ownsHooks())
        focus_->unfocus();
    // Comes after the focus check, since unwire() resets the hook owner that the check relies on.
    unwire();
    // A node supplied by the widget belongs to the page and is not detached here.
    if (!widget().focusNode)
        focus_->detach();
}

void TextField::State::focusChanged() {
    if (focus_->hasFocus())
        restartBlink();
    else {
        blink_.cancel();
        caretShown_ = false;
        // Losing the focus also ends a drag, so later pointer moves don't extend the selection.
        selecting_ = false;
    }
    setState();
}

// Shows the caret at once and starts a new period, so it stays visible while someone types or
// moves it.
void TextField::State::restartBlink() {
    caretShown_ = true;
    blink_ =
        Timer::periodic(kBlinkPeriod, guard([this] { setState([this] { caretShown_ = !caretShown_; }); }));
}

// The path of every edit to the text made by keys, typing or pasting. The order matters: newlines
// go first, then the length limit, then the widget's formatters, and the controller sees just the
// final result.
void TextField::State::commit(TextEditingValue value) {
    const TextField& w = widget();
    // A copy, because it is compared with the controller's text after setValue() has changed that.
    TextEditingValue before = controller_->value();
    if (w.maxLines == 1)
        std::erase(value.text, '\n');
    // Removing newlines can leave the caret past the end: "a\nb" with the caret at 3 becomes "ab"
    // with the caret at 2.
    value = value.clamped();
    if (w.maxLength)
        value = TextInputFormatter::lengthLimit(*w.maxLength).format(before, value);
    // Formatters run in list order on the previous one's result, while `before` remains the value
    // prior to the edit. Clamping after each gives the next one valid offsets.
    for (auto& f : w.inputFormatters)
        if (f.format)
            value = f.format(before, value).clamped();
    controller_->setValue(value);
    // Compares the outcome, so an edit that a formatter rejected doesn't call onChanged. The
    // controller already holds the new text when the callback runs.
    if (controller_->text() != before.text && w.onChanged)
        w.onChanged(controller_->text());
    if (focus_->hasFocus())
        restartBlink();
}

void TextField::State::replaceSelection(const std::string& text) {
    const TextEditingValue& v = controller_->value();
    int start = v.selectionStart(), end = v.selectionEnd();
    // Also serves as insertion when the selection is empty and as deletion when the text is:
    // "hello" with [1, 3) replaced by "X" becomes "hXlo" with the caret at 2.
    std::string next = v.text.substr(0, std::size_t(start)) + text + v.text.substr(std::size_t(end));
    int caret = start + int(text.size());
    commit({next, caret, caret});
}

// Moves the extent; the base stays when extending, so the selection grows or shrinks from its
// fixed end. It bypasses commit() because the text doesn't change.
void TextField::State::moveCaret(int offset, bool extend) {
    TextEditingValue v = controller_->value();
    v.selectionExtent = offset;
    if (!extend)
        v.selectionBase = offset;
    controller_->setValue(v);
    restartBlink();
}

// Returns whether the key was used up. Read-only fields still use up editing keys, without
// changing anything.
bool TextField::State::handleKey(const KeyEvent& key) {
    if (!key.down)
        return false;
    const TextField& w = widget();
    // Claims the key without acting on it, so that arrows or Backspace can't alter the value
    // underneath a composition; Tab is passed on.
    if (!composing_.empty())
        return key.key != KeyCode::Tab; // the input method is at work
    // References into the controller, which change as soon as a value is set. Compute offsets and
    // strings from them before calling moveCaret() or commit().
    const TextEditingValue& v = controller_->value();
    const std::string& text = v.text;
    bool shift = key.modifiers.shift, control = key.modifiers.control || key.modifiers.meta;
    switch (key.key) {
    case KeyCode::Left:
        // Without shift, an arrow first collapses a selection to its edge instead of moving past
        // it.
        if (!v.collapsed() && !shift)
            moveCaret(v.selectionStart(), false);
        else
            moveCaret(control ? utf8::wordAt(text, utf8::previous(text, v.selectionExtent)).first
                              : utf8::previous(text, v.selectionExtent),
                      shift);
        return true;
    case KeyCode::Right:
        if (!v.collapsed() && !shift)
            moveCaret(v.selectionEnd(), false);
        else
            moveCaret(
                control ? utf8::wordAt(text, v.selectionExtent).second : utf8::next(text, v.selectionExtent),
                shift);
        return true;
    case KeyCode::Home:
    case KeyCode::Up:
        moveCaret(0, shift);
        return true;
    case KeyCode::End:
    case KeyCode::Down:
        moveCaret(int(text.size()), shift);
        return true;
    case KeyCode::Backspace:
        if (w.readOnly)
            return true;
        if (v.collapsed()) {
            // Removes a whole code point, both bytes of "é" for example. At the start nothing is
            // removed, and commit() finds the text unchanged.
            int from = utf8::previous(text, v.selectionExtent);
            commit({text.substr(0, std::size_t(from)) + text.substr(std::size_t(v.selectionExtent)), from,
                    from});
        } else {
            replaceSelection({});
        }
        return true;
    case KeyCode::Delete:
        if (w.readOnly)
            return true;
        if (v.collapsed()) {
            // At the end next() returns the text's size, so nothing is removed.
            int to = utf8::next(text, v.selectionExtent);
            commit({text.substr(0, std::size_t(v.selectionExtent)) + text.substr(std::size_t(to)),
                    v.selectionExtent, v.selectionExtent});
        } else {
            replaceSelection({});
        }
        return true;
    case KeyCode::Enter:
        // Enter inserts a newline in an editable multi-line field; in a single-line or read-only
        // one it submits, with onEditingComplete before onSubmitted.
        if (w.maxLines != 1 && !w.readOnly) {
            replaceSelection("\n");
            return true;
        }
        if (w.onEditingComplete)
            w.onEditingComplete();
        if (w.onSubmitted)
            w.onSubmitted(controller_->text());
        return true;
    case KeyCode::A:
        // A plain letter is left unhandled here; typed characters come in through handleText().
        if (!control)
            return false;
        controller_->setValue({text, 0, int(text.size())});
        return true;
    case KeyCode::C:
    case KeyCode::X:
        if (!control)
            return false;
        // An obscured field keeps its secret off the clipboard.
        if (!v.collapsed() && !w.obscureText) {
            context().window().clipboard().setText(v.selectedText());
            // The clipboard is filled before the selection is removed, and cutting in a read-only
            // field merely copies.
            if (key.key == KeyCode::X && !w.readOnly)
                replaceSelection({});
        }
        return true;
    case KeyCode::V:
        if (!control)
            return false;
        // Pasting takes the normal edit path, so newline removal, the length limit and the
        // formatters apply to it.
        if (!w.readOnly)
            replaceSelection(context().window().clipboard().text());
        return true;
    case KeyCode::Escape:
        focus_->unfocus();
        return true;
    default:
        return false;
    }
}

void TextField::State::handleText(const std::string& text) {
    // Arriving text ends the composition. Clearing it first keeps the preview from being shown
    // beside the inserted text.
    composing_.clear();
    if (widget().readOnly || !widget().enabled)
        return;
    replaceSelection(text);
}

void TextField::State::handleComposing(const TextEditingEvent& e) {
    if (widget().readOnly || !widget().enabled)
        return;
    // The composition replaces the selection as soon as it starts.
    if (composing_.empty() && !e.text.empty() && !controller_->value().collapsed())
        replaceSelection({});
    composing_ = e.text;
    // The cursor is used as a byte offset into the composition, so it has to stay within its size.
    composingCursor_ = std::clamp(e.cursor, 0, int(e.text.size()));
    restartBlink();
    // The controller holds no composition and therefore doesn't announce this change; the rebuild
    // must be requested here.
    setState();
}

int TextField::State::offsetAt(Offset global) const {
    BuildContext* c = editableKey_.currentContext();
    auto* r = c ? dynamic_cast<RenderEditable*>(c->findRenderObject()) : nullptr;
    // Without a render object to ask, the caret goes to the end of the text.
    if (!r)
        return int(controller_->text().size());
    auto local = r->globalToLocal(global);
    return local ? r->valueOffsetAt(*local) : 0;
}

void TextField::State::pointerDown(const PointerEvent& e) {
    if (!widget().enabled)
        return;
    if (widget().onTap)
        widget().onTap();
    // Read before the focus is requested, so the click that focuses the field can't count as the
    // second of a double click.
    bool wasFocused = focus_->hasFocus();
    focus_->requestFocus();
    int at = offsetAt(e.position);
    bool doubleClick =
        wasFocused && e.time - lastDown_ < kDoubleClickTime && (e.position - lastDownAt_).distance() < 6;
    // Stored after the comparison above, which needs the previous press.
    lastDown_ = e.time;
    lastDownAt_ = e.position;
    if (doubleClick) {
        auto [start, end] = utf8::wordAt(controller_->text(), at);
        controller_->setValue({controller_->text(), start, end});
        // Keeps a small movement after the double click from changing the selected word.
        selecting_ = false;
        return;
    }
    moveCaret(at, false);
    // Dragging selects with a mouse; other pointers just place the caret.
    selecting_ = e.kind == PointerKind::Mouse;
}

void TextField::State::pointerMove(const PointerEvent& e) {
    if (selecting_)
        moveCaret(offsetAt(e.position), true);
}

Widget TextField::State::build(BuildContext& context) {
    const TextField& w = widget();
    const InputDecoration& d = w.decoration;
    bool focused = focus_->hasFocus();
    TextStyle style = DefaultTextStyle::of(context).merge(w.style);
    // The hint starts from the field's own style, so it keeps the same font unless the decoration
    // overrides it; grey is the fallback.
    TextStyle hintStyle = style.merge(d.hintStyle.value_or(TextStyle{.color = Color(0xFF9E9E9E)}));
    const TextEditingValue& v = controller_->value();
    EditableConfig config{.text = v.text,
                          .composing = composing_,
                          .composingCursor = composingCursor_,
                          .selectionBase = v.selectionBase,
                          .selectionExtent = v.selectionExtent,
                          .obscure = w.obscureText,
                          .style = style,
                          .hint = d.hintText,
                          .hintStyle = hintStyle,
                          .focused = focused,
                          .caretShown = caretShown_,
                          .cursorColor = w.cursorColor.value_or(Color(0xFF2196F3)),
                          .cursorWidth = w.cursorWidth,
                          .maxLines = w.maxLines,
                          .align = w.textAlign};
    std::vector<Widget> row;
    for (const Widget* part : {&d.prefixIcon, &d.prefix})
        if (*part)
            row.push_back(*part);
    // Takes the width that the prefix and suffix widgets leave over.
    row.emplace_back(Expanded{.child = EditableView{.config = config, .key = editableKey_}});
    for (const Widget* part : {&d.suffix, &d.suffixIcon})
        if (*part)
            row.push_back(*part);
    // A focused field without a focused border keeps the enabled one.
    std::optional<BorderSide> underline = focused && d.focusedBorder ? d.focusedBorder : d.enabledBorder;
    // An error recolours the line but keeps its width, or uses 1 where there was no border.
    if (d.errorText)
        underline = BorderSide{.color = 0xFFF44336, .width = underline ? underline->width : 1};
    BoxDecoration box;
    if (underline)
        box.border = Border{.bottom = *underline};
    std::vector<Widget> column{DecoratedBox{
        .decoration = box,
        .child = Padding{.padding = EdgeInsets::symmetric(0, 12), .child = Row{.children = row}},
    }};
    if (d.errorText)
        column.emplace_back(Padding{
            .padding = {0, 4, 0, 0},
            .child = Text{.data = *d.errorText, .style = {.color = Color(0xFFF44336), .fontSize = 12.0}}});
    // Counts code points as lengthLimit() does, so the figure agrees with the limit.
    if (d.counter && w.maxLength)
        column.emplace_back(Align{
            .alignment = Alignment::centerRight(),
            .child = Text{.data = std::to_string(utf8::count(v.text)) + "/" + std::to_string(*w.maxLength),
                          .style = {.color = Color(0xFF797979), .fontSize = 12.0}}});
    // Wraps the whole column, so a press on the padding around the text places the caret too.
    return Listener{.onPointerDown = guard([this](const PointerEvent& e) { pointerDown(e); }),
                    .onPointerMove = guard([this](const PointerEvent& e) { pointerMove(e); }),
                    .onPointerUp = guard([this](const PointerEvent&) { selecting_ = false; }),
                    .behavior = HitTestBehavior::Opaque,
                    .child = Column{.mainAxisSize = MainAxisSize::Min,
                                    .crossAxisAlignment = CrossAxisAlignment::Stretch,
                                    .children = column}};
}

// Form

bool Form::State::validate() {
    bool ok = true;
    // validate() stands before `&& ok` so that every field runs and shows its error, even after
    // one has failed. Iterating over a copy keeps the loop valid if a field registers or leaves
    // meanwhile.
    for (auto* f : std::set<FormFieldStateBase*>(fields_))
        ok = f->validate() && ok;
    return ok;
}

// Doesn't validate; callers that want checked values call validate() first.
void Form::State::save() {
    for (auto* f : std::set<FormFieldStateBase*>(fields_))
        f->save();
}

void Form::State::reset() {
    for (auto* f : std::set<FormFieldStateBase*>(fields_))
        f->reset();
}

void TextFormField::State::initState() {
    // The initial value fills a private controller; a supplied one keeps its own text.
    controller_ = widget().controller ? widget().controller
                                      : std::make_shared<TextEditingController>(widget().initialValue);
}

// Registers with the enclosing form and moves the registration when that form changes. Without a
// form the field works alone.
void TextFormField::State::didChangeDependencies() {
    Form::State* form = context().findAncestorState<Form::State>();
    if (form == form_)
        return;
    if (form_)
        form_->remove(this);
    form_ = form;
    if (form_)
        form_->add(this);
}

// The form holds a plain pointer to this state, so it must be withdrawn before the state goes
// away.
void TextFormField::State::dispose() {
    if (form_)
        form_->remove(this);
    form_ = nullptr;
}

bool TextFormField::State::validate() {
    std::optional<std::string> error;
    if (widget().validator)
        error = widget().validator(controller_->text());
    // Stores an empty result as well, which clears the message of an earlier failure. A field
    // without a validator passes.
    setState([&] { error_ = error; });
    return !error;
}

void TextFormField::State::save() {
    if (widget().onSaved)
        widget().onSaved(controller_->text());
}

void TextFormField::State::reset() {
    // Sets the controller directly, so onChanged isn't called; a supplied controller is reset to
    // initialValue too.
    controller_->setText(widget().initialValue);
    setState([&] { error_.reset(); });
}

Widget TextFormField::State::build(BuildContext&) {
    const TextFormField& w = widget();
    InputDecoration d = w.decoration;
    // A validation error takes the place of the decoration's own error text, which otherwise
    // stays.
    if (error_)
        d.errorText = error_;
    return TextField{.controller = controller_,
                     .focusNode = w.focusNode,
                     .decoration = d,
                     .keyboardType = w.keyboardType,
                     .style = w.style,
                     .obscureText = w.obscureText,
                     .maxLength = w.maxLength,
                     .inputFormatters = w.inputFormatters,
                     .onChanged = w.onChanged};
}

} // namespace pelmora::ui
