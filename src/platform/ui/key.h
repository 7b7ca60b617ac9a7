// Keys tell the layer which element a widget updates: a value key matches by value among
// siblings, a global key is unique in the whole tree and reaches the element's state from anywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace pelmora::ui {

class Element;
class StateBase;
class BuildContext;

struct GlobalKeySlot {
    Element* element = nullptr;
    std::string label;
    // The window's build generation in which the element was last put in place.
    std::uint64_t claimed = 0;
};

class Key {
public:
    Key() = default;
    Key(std::string value) : id_(std::move(value)) {}
    Key(const char* value) : id_(std::string(value)) {}
    static Key number(std::int64_t value) {
        Key k;
        k.id_ = value;
        return k;
    }
    explicit Key(std::shared_ptr<GlobalKeySlot> slot) : id_(std::move(slot)) {}

    explicit operator bool() const { return id_.index() != 0; }
    bool isGlobal() const { return id_.index() == 3; }
    GlobalKeySlot* slot() const { return isGlobal() ? std::get<3>(id_).get() : nullptr; }
    bool operator==(const Key& o) const { return id_ == o.id_; }
    std::string describe() const;

private:
    std::variant<std::monostate, std::string, std::int64_t, std::shared_ptr<GlobalKeySlot>> id_;
};

StateBase* stateOfElement(Element* element);
BuildContext* contextOfElement(Element* element);

// A key that one widget in the tree holds at a time. `S` is the type of that widget's state.
template <class S = StateBase>
class GlobalKey {
public:
    explicit GlobalKey(std::string label = {}) : slot_(std::make_shared<GlobalKeySlot>()) {
        slot_->label = std::move(label);
    }
    operator Key() const { return Key(slot_); }
    S* currentState() const { return dynamic_cast<S*>(stateOfElement(slot_->element)); }
    BuildContext* currentContext() const { return contextOfElement(slot_->element); }
    bool operator==(const GlobalKey& o) const { return slot_ == o.slot_; }

private:
    std::shared_ptr<GlobalKeySlot> slot_;
};

} // namespace pelmora::ui
