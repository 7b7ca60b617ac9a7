// An overlay: a stack of entries above each other that anyone may add to and take from, such as
// toasts over every page. The navigator keeps its routes' pages in one. An opaque entry hides the
// ones below it; those that maintain their state stay alive offstage.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/widget.h"

namespace pelmora::ui {

class OverlayEntry;

struct Overlay {
    std::vector<std::shared_ptr<OverlayEntry>> initialEntries;
    Key key;
    class State;
    // The nearest overlay above; throws when there is none.
    static State& of(BuildContext& context);
};

using OverlayState = Overlay::State;

class OverlayEntry {
public:
    explicit OverlayEntry(WidgetBuilder builder, bool opaque = false, bool maintainState = false)
        : builder(std::move(builder)), opaque_(opaque), maintainState_(maintainState) {}
    WidgetBuilder builder;

    bool opaque() const { return opaque_; }
    void setOpaque(bool opaque);
    bool maintainState() const { return maintainState_; }
    // Takes the entry out of its overlay; nothing when it is in none.
    void remove();
    void markNeedsBuild();
    bool mounted() const { return overlay_ != nullptr; }

    // Called by the layer.
    void setOverlay(OverlayState* overlay) { overlay_ = overlay; }
    void setRebuild(std::function<void()> rebuild) { rebuild_ = std::move(rebuild); }

private:
    bool opaque_;
    bool maintainState_;
    OverlayState* overlay_ = nullptr;
    std::function<void()> rebuild_;
};

class Overlay::State : public ui::State<Overlay> {
public:
    void initState() override;
    void dispose() override;
    Widget build(BuildContext& context) override;

    // Above `above` (on top when it is empty or not here).
    void insert(std::shared_ptr<OverlayEntry> entry, const std::shared_ptr<OverlayEntry>& above = {});
    void insertAll(const std::vector<std::shared_ptr<OverlayEntry>>& entries,
                   const std::shared_ptr<OverlayEntry>& above = {});
    void remove(OverlayEntry* entry);
    const std::vector<std::shared_ptr<OverlayEntry>>& entries() const { return entries_; }
    void entryChanged() { setState(); }

private:
    std::vector<std::shared_ptr<OverlayEntry>> entries_;
};

} // namespace pelmora::ui
