// Keyboard focus. A focus node is held by whoever takes keys (a text field); the window's focus
// manager knows which node has focus and sends it keys, committed text and composition. Tab and
// Shift+Tab move between the nodes of the focused node's scope in reading order (top to bottom,
// then left to right). A route's page is a scope of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/input_events.h"
#include "platform/ui/widget.h"

namespace pelmora::ui {

class FocusManager;

// What kind of keyboard a field would like the host to show. Only a hint: no character is refused
// because of it.
enum class TextInputType { Text, Number };

class FocusNode {
public:
    explicit FocusNode(std::string label = {});
    ~FocusNode();
    FocusNode(const FocusNode&) = delete;
    FocusNode& operator=(const FocusNode&) = delete;

    bool hasFocus() const;
    void requestFocus();
    void unfocus();
    bool canRequestFocus = true;
    const std::string& label() const { return label_; }

    std::uint64_t addListener(std::function<void()> listener);
    void removeListener(std::uint64_t id);

    // Set by the widget that takes the keys. A node can pass from one widget to another that
    // mounts before the first goes; `hooksOwner` says which of them set the hooks last.
    std::uint64_t hooksOwner = 0;
    std::function<bool(const KeyEvent&)> onKey;
    std::function<void(const TextInputEvent&)> onText;
    std::function<void(const TextEditingEvent&)> onComposing;
    // Where the node is on the window, for traversal; empty while it is not shown.
    std::function<std::optional<Rect>()> bounds;
    TextInputType keyboard = TextInputType::Text;
    // The scope it belongs to (set when it is attached); 0 is the window's own.
    std::uintptr_t scope = 0;

    // Called by the layer.
    void attach(FocusManager& manager);
    void detach();
    void notify();
    bool attached() const { return manager_ != nullptr; }

private:
    std::string label_;
    FocusManager* manager_ = nullptr;
    std::weak_ptr<bool> managerAlive_;
    std::map<std::uint64_t, std::function<void()>> listeners_;
    std::uint64_t nextListener_ = 1;
};

class FocusManager {
public:
    FocusManager();
    ~FocusManager();
    FocusNode* focused() const { return focused_; }
    void focus(FocusNode* node);
    // Sends a key to the focused node; Tab moves focus when the node leaves it.
    bool handleKey(const KeyEvent& event);
    void handleText(const TextInputEvent& event);
    void handleComposing(const TextEditingEvent& event);
    bool next(bool backwards = false);
    void add(FocusNode& node);
    void remove(FocusNode& node);
    std::weak_ptr<bool> aliveToken() const { return alive_; }
    // The host shows the on-screen keyboard while this is true.
    bool wantsTextInput() const { return focused_ && focused_->onText; }

private:
    FocusNode* focused_ = nullptr;
    std::vector<FocusNode*> nodes_;
    std::shared_ptr<bool> alive_;
};

// Makes the focus nodes below it a scope of their own for Tab.
struct FocusScope {
    Widget child;
    bool updateShouldNotify(const FocusScope&) const { return false; }
};

// The scope that a node under `context` belongs to.
std::uintptr_t focusScopeOf(BuildContext& context);

} // namespace pelmora::ui
