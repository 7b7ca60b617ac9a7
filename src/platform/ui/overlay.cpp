/*
 * Keeps a list of entries, bottom first, and builds it into a stack that shows the entries down to
 * the topmost opaque one. While an entry is in the list it points back to its overlay, so its own
 * calls can remove it or refresh the list. An entry that gets built is shown through a view that
 * hands it a rebuild hook, which lets it be rebuilt without the others.
 */
#include "platform/ui/overlay.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ui/effects.h"
#include "platform/ui/stack.h"

namespace pelmora::ui {

void OverlayEntry::setOpaque(bool opaque) {
    if (opaque_ == opaque)
        return;
    opaque_ = opaque;
    // Opacity decides which entries below are built at all, so the whole overlay rebuilds rather
    // than this entry alone.
    if (overlay_)
        overlay_->entryChanged();
}

void OverlayEntry::remove() {
    // Erasing may release the last reference to this entry, so no member may be touched after the
    // call.
    if (overlay_)
        overlay_->remove(this);
}

void OverlayEntry::markNeedsBuild() {
    if (rebuild_)
        rebuild_();
}

namespace {

// One entry of the overlay; its state lives as long as the entry stays in the overlay.
struct EntryView {
    std::shared_ptr<OverlayEntry> entry;
    Key key;
    class State : public ui::State<EntryView> {
    public:
        void initState() override { attach(); }
        void didUpdateWidget(const EntryView& old) override {
            if (old.entry != widget().entry)
                attach();
        }
        void dispose() override {
            if (widget().entry)
                widget().entry->setRebuild(nullptr);
        }
        Widget build(BuildContext& context) override {
            auto& e = widget().entry;
            return e && e->builder ? e->builder(context) : Widget{};
        }

    private:
        void attach() {
            widget().entry->setRebuild(guard([this] { setState(); }));
        }
    };
};

} // namespace

Overlay::State& Overlay::of(BuildContext& context) {
    auto* s = context.findAncestorState<Overlay::State>();
    if (!s)
        throw std::logic_error("no overlay above this widget");
    return *s;
}

void Overlay::State::initState() {
    for (auto& e : widget().initialEntries)
        insert(e);
}

void Overlay::State::dispose() {
    for (auto& e : entries_)
        e->setOverlay(nullptr);
    entries_.clear();
}

void Overlay::State::insert(std::shared_ptr<OverlayEntry> entry, const std::shared_ptr<OverlayEntry>& above) {
    insertAll({std::move(entry)}, above);
}

void Overlay::State::insertAll(const std::vector<std::shared_ptr<OverlayEntry>>& entries,
                               const std::shared_ptr<OverlayEntry>& above) {
    auto at = above ? std::find(entries_.begin(), entries_.end(), above) : entries_.end();
    if (at != entries_.end())
        ++at;
    for (auto& e : entries) {
        if (!e)
            continue;
        if (e->mounted())
            e->remove();
        e->setOverlay(this);
        // Stepping past each new entry keeps the batch in its given order: X and Y put above A in
        // [A, B] give [A, X, Y, B].
        at = entries_.insert(at, e) + 1;
    }
    setState();
}

void Overlay::State::remove(OverlayEntry* entry) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.get() == entry; });
    if (it == entries_.end())
        return;
    (*it)->setOverlay(nullptr);
    (*it)->setRebuild(nullptr);
    entries_.erase(it);
    setState();
}

Widget Overlay::State::build(BuildContext&) {
    std::vector<Widget> onstage, offstage;
    bool covered = false;
    // Goes from the top down, so an opaque entry is itself shown and only those under it are
    // hidden. With A (maintains state), B, C (opaque) and D from the bottom up, C and D are
    // onstage, A is offstage and B is not built.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        auto& e = *it;
        Widget view =
            EntryView{.entry = e, .key = Key::number(std::int64_t(reinterpret_cast<std::intptr_t>(e.get())))};
        if (!covered) {
            onstage.insert(onstage.begin(), view);
            covered = e->opaque();
        } else if (e->maintainState()) {
            offstage.insert(offstage.begin(), view);
        }
    }
    // Hidden entries go first, in an offstage stack, so that showing them again keeps their state.
    std::vector<Widget> children;
    auto place = [&](const Widget& w, bool hidden) {
        // Shown and hidden entries get the same wrappers and key, so a change of cover only flips
        // the flag and the view's state survives.
        Positioned p = Positioned::fill(Offstage{.offstage = hidden, .child = w});
        p.key = w.key();
        children.emplace_back(p);
    };
    for (auto& w : offstage)
        place(w, true);
    for (auto& w : onstage)
        place(w, false);
    return Stack{.fit = StackFit::Expand, .children = children};
}

} // namespace pelmora::ui
