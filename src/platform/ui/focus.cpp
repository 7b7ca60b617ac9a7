/*
 * Moves keyboard focus between nodes and sends input to the focused one. A node joins the current
 * window's manager when it first asks for focus, unless it was attached before; the manager then
 * swaps the focused pointer and notifies the old node and the new one. Each side holds a plain
 * pointer to the other: a node leaves its manager when destroyed, and checks a weak token before
 * it touches a manager that may be gone.
 */
#include "platform/ui/focus.h"

#include <algorithm>

#include "platform/ui/window.h"

namespace pelmora::ui {

FocusNode::FocusNode(std::string label) : label_(std::move(label)) {}

// Detaching a focused node notifies its listeners, so they can run while the node is being
// destroyed.
FocusNode::~FocusNode() {
    detach();
}

bool FocusNode::hasFocus() const {
    // The token is tested before the pointer is followed, since manager_ keeps its old value after
    // the manager is gone.
    return manager_ && !managerAlive_.expired() && manager_->focused() == this;
}

void FocusNode::requestFocus() {
    if (!canRequestFocus)
        return;
    if (!manager_ || managerAlive_.expired()) {
        Window* w = Window::current();
        if (!w)
            return;
        attach(w->focus());
    }
    manager_->focus(this);
}

void FocusNode::unfocus() {
    if (hasFocus())
        manager_->focus(nullptr);
}

std::uint64_t FocusNode::addListener(std::function<void()> listener) {
    listeners_[nextListener_] = std::move(listener);
    return nextListener_++;
}

void FocusNode::removeListener(std::uint64_t id) {
    listeners_.erase(id);
}

void FocusNode::notify() {
    // Listeners may add or remove others while they run, so the loop walks a copy. One removed on
    // the way is skipped, and one added waits for the next notify.
    auto copy = listeners_;
    for (auto& [id, l] : copy)
        if (listeners_.contains(id))
            l();
}

void FocusNode::attach(FocusManager& manager) {
    if (manager_ == &manager && !managerAlive_.expired())
        return;
    // A node belongs to one manager at a time, and gives up any focus it held in the former one.
    detach();
    manager_ = &manager;
    managerAlive_ = manager.aliveToken();
    manager.add(*this);
}

void FocusNode::detach() {
    if (manager_ && !managerAlive_.expired())
        manager_->remove(*this);
    manager_ = nullptr;
}

// Nodes test whether the token has expired, not the bool it points to.
FocusManager::FocusManager() : alive_(std::make_shared<bool>(true)) {}

FocusManager::~FocusManager() {
    *alive_ = false;
}

void FocusManager::add(FocusNode& node) {
    if (std::find(nodes_.begin(), nodes_.end(), &node) == nodes_.end())
        nodes_.push_back(&node);
}

void FocusManager::remove(FocusNode& node) {
    std::erase(nodes_, &node);
    if (focused_ == &node) {
        // Cleared before notifying, so that listeners calling hasFocus already get false.
        focused_ = nullptr;
        node.notify();
    }
}

void FocusManager::focus(FocusNode* node) {
    if (node == focused_)
        return;
    FocusNode* before = focused_;
    // Changed before either node is notified, so that both see the new state.
    focused_ = node;
    if (before)
        before->notify();
    if (node)
        node->notify();
}

bool FocusManager::handleKey(const KeyEvent& event) {
    // The node has the first say, so a field can keep Tab for itself by returning true.
    if (focused_ && focused_->onKey && focused_->onKey(event))
        return true;
    if (event.down && event.key == KeyCode::Tab && !event.modifiers.control && !event.modifiers.alt)
        return next(event.modifiers.shift);
    return false;
}

void FocusManager::handleText(const TextInputEvent& event) {
    if (focused_ && focused_->onText)
        focused_->onText(event);
}

void FocusManager::handleComposing(const TextEditingEvent& event) {
    if (focused_ && focused_->onComposing)
        focused_->onComposing(event);
}

bool FocusManager::next(bool backwards) {
    std::uintptr_t scope = focused_ ? focused_->scope : 0;
    struct Candidate {
        FocusNode* node;
        Rect rect;
    };
    std::vector<Candidate> candidates;
    for (FocusNode* n : nodes_) {
        if (!n->canRequestFocus || !n->bounds)
            continue;
        // With nothing focused there is no scope to stay in, and nodes of every scope are
        // candidates.
        if (focused_ && n->scope != scope)
            continue;
        if (auto r = n->bounds())
            candidates.push_back({n, *r});
    }
    if (candidates.empty())
        return false;
    // Reading order: rows first, a row being nodes whose tops are within a few pixels.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (std::abs(a.rect.top - b.rect.top) > 4)
            return a.rect.top < b.rect.top;
        return a.rect.left < b.rect.left;
    });
    auto at = std::find_if(candidates.begin(), candidates.end(), [&](auto& c) { return c.node == focused_; });
    std::size_t index;
    // The focused node may be missing here, for instance when its bounds are empty; traversal then
    // starts from the first or last candidate.
    if (at == candidates.end())
        index = backwards ? candidates.size() - 1 : 0;
    else {
        std::size_t here = std::size_t(at - candidates.begin());
        // Adding the size before taking 1 keeps the unsigned index from dropping below zero:
        // backwards from 0 of 3 gives (0 + 3 - 1) % 3 = 2.
        index =
            backwards ? (here + candidates.size() - 1) % candidates.size() : (here + 1) % candidates.size();
    }
    focus(candidates[index].node);
    return true;
}

std::uintptr_t focusScopeOf(BuildContext& context) {
    // The element of the nearest scope widget names it.
    return reinterpret_cast<std::uintptr_t>(context.findInheritedElement<FocusScope>());
}

} // namespace pelmora::ui
