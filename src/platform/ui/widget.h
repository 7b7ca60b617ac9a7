// The core of the declarative layer.
//
// A widget is a plain struct, made with designated initialisers, that says what a part of the
// screen should be. `Widget` is the immutable shared handle that any widget converts to. What a
// struct is follows from what it has:
//   - `Widget build(BuildContext&) const`: a stateless widget;
//   - a nested `class State : public ui::State<Self>`: a stateful widget, whose state survives
//     rebuilds and is told of each new configuration;
//   - `bool updateShouldNotify(const Self& old) const` and a `child`: an inherited widget, which
//     descendants read through BuildContext::dependOn<Self>() and are rebuilt when it changes;
//   - `createRenderObject()` and `updateRenderObject(RenderObject&)`: a widget that lays out and
//     paints, with a `child` or `children`.
// Any of them may have a `Key key`.
//
// Elements are the living instances: they hold the states and the render objects and are updated
// in place when a new widget of the same type and key arrives. An element whose widget has a
// global key keeps its state when the widget moves to another parent within one frame: removed
// subtrees that hold such a key wait, inactive, until the frame's layout is done, and the new
// place takes the element (and its render object) over. Main thread only.
#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/base/clock.h"
#include "platform/ui/geometry.h"
#include "platform/ui/key.h"
#include "platform/ui/render_object.h"

namespace pelmora::ui {

class Widget;
class Element;
class StateBase;
class RenderObject;
class Window;
class InheritedElementBase;

class WidgetNode {
public:
    virtual ~WidgetNode() = default;
    virtual std::unique_ptr<Element> createElement(const Widget& self) const = 0;
    virtual std::type_index type() const = 0;
    virtual const Key& key() const = 0;
    virtual const void* value() const = 0;
    virtual std::string typeName() const = 0;
};

template <class T>
concept StatelessWidgetType = requires(const T& t, BuildContext& context) {
    { t.build(context) } -> std::convertible_to<Widget>;
};
template <class T>
concept StatefulWidgetType = requires {
    typename T::State;
}
&&std::derived_from<typename T::State, StateBase>;
template <class T>
concept InheritedWidgetType = requires(const T& t) {
    { t.updateShouldNotify(t) } -> std::convertible_to<bool>;
};
template <class T>
concept RenderWidgetType = requires(const T& t, RenderObject& r) {
    { t.createRenderObject() } -> std::convertible_to<std::unique_ptr<RenderObject>>;
    t.updateRenderObject(r);
};
template <class T>
concept WidgetType =
    StatelessWidgetType<T> || StatefulWidgetType<T> || InheritedWidgetType<T> || RenderWidgetType<T>;

template <class T>
struct WidgetModel;

class Widget {
public:
    Widget() = default;
    // The constraint keeps Widget's own copies and moves out; the check does not read it.
    template <class T>
    requires(!std::same_as<std::decay_t<T>, Widget> && WidgetType<std::decay_t<T>>)
        Widget(T&& widget) // NOLINT(bugprone-forwarding-reference-overload)
        : node_(std::make_shared<WidgetModel<std::decay_t<T>>>(std::forward<T>(widget))) {}

    explicit operator bool() const { return node_ != nullptr; }
    template <class T>
    const T* as() const {
        return node_ && node_->type() == typeid(T) ? static_cast<const T*>(node_->value()) : nullptr;
    }
    template <class T>
    bool is() const {
        return as<T>() != nullptr;
    }
    std::type_index type() const { return node_ ? node_->type() : std::type_index(typeid(void)); }
    const Key& key() const;
    std::string typeName() const { return node_ ? node_->typeName() : "none"; }
    bool sameAs(const Widget& other) const { return node_ == other.node_; }
    const WidgetNode* node() const { return node_.get(); }
    std::unique_ptr<Element> createElement() const { return node_->createElement(*this); }

private:
    std::shared_ptr<const WidgetNode> node_;
};

using WidgetBuilder = std::function<Widget(BuildContext&)>;

// What a build sees of its place in the tree. It is the element itself.
class BuildContext {
public:
    // The nearest inherited widget of type T above, and a promise to rebuild when it changes.
    template <class T>
    const T* dependOn() {
        return inheritedValue<T>(true);
    }
    // The same without the promise.
    template <class T>
    const T* find() {
        return inheritedValue<T>(false);
    }
    // The element of the nearest inherited widget of type T, without a dependency.
    template <class T>
    Element* findInheritedElement();
    template <class S>
    S* findAncestorState() {
        return static_cast<S*>(
            ancestorState([](StateBase* s) { return dynamic_cast<S*>(s) != nullptr; }, false));
    }
    template <class S>
    S* findRootAncestorState() {
        return static_cast<S*>(
            ancestorState([](StateBase* s) { return dynamic_cast<S*>(s) != nullptr; }, true));
    }

    virtual Window& window() = 0;
    virtual RenderObject* findRenderObject() = 0;
    // The size of the nearest render object, as laid out last.
    Size size();
    virtual bool mounted() const = 0;
    virtual Element& element() = 0;

protected:
    ~BuildContext() = default;
    virtual InheritedElementBase* inheritedOfType(std::type_index type, bool depend) = 0;
    virtual StateBase* ancestorState(const std::function<bool(StateBase*)>& match, bool root) = 0;

private:
    template <class T>
    const T* inheritedValue(bool depend);
};

class Element : public BuildContext {
public:
    explicit Element(Widget widget);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const Widget& widget() const { return widget_; }
    Element* parent() const { return parent_; }
    int depth() const { return depth_; }
    bool dirty() const { return dirty_; }
    // Mounted and in the tree (not waiting, removed, for the end of the frame).
    bool active() const { return active_; }

    virtual void mount(Element* parent, Window& window);
    virtual void unmount();
    virtual void update(const Widget& widget);
    // Taken out of the tree (the element stays whole) and put back in, under a new parent.
    virtual void deactivate();
    virtual void activate();
    // Gives up a child element that moves elsewhere; none when `child` is not one of its own.
    virtual std::unique_ptr<Element> forgetChild(Element& child);
    // Builds again if marked dirty.
    void rebuild();
    void markNeedsBuild();
    virtual void visitChildren(const std::function<void(Element&)>& visit) = 0;
    virtual void didChangeDependencies();

    // The render object of this element or of its first descendant that has one.
    virtual RenderObject* renderObject() = 0;
    // The nearest render object above this element's own.
    RenderObject* ancestorRenderObject();
    class RenderObjectElementBase* ancestorRenderElement();
    virtual StateBase* state() { return nullptr; }

    static bool canUpdate(const Widget& a, const Widget& b) {
        return a.type() == b.type() && a.key() == b.key();
    }

    // BuildContext
    Window& window() override { return *window_; }
    RenderObject* findRenderObject() override { return renderObject(); }
    bool mounted() const override { return mounted_; }
    Element& element() override { return *this; }

    void removeDependent(InheritedElementBase* on);

protected:
    virtual void performRebuild() = 0;
    // Puts `widget` into `slot`, updating, replacing or removing the element that is there.
    void updateChild(std::unique_ptr<Element>& slot, const Widget& widget);
    // A new element for `widget`, or the one its global key already holds, moved here.
    std::unique_ptr<Element> inflate(const Widget& widget);
    // Removes `child`: at once, or at the end of the frame when a global key in it may move.
    void deactivateChild(std::unique_ptr<Element> child);
    virtual void linkInherited();
    InheritedElementBase* inheritedOfType(std::type_index type, bool depend) override;
    StateBase* ancestorState(const std::function<bool(StateBase*)>& match, bool root) override;

    Widget widget_;
    Element* parent_ = nullptr;
    Window* window_ = nullptr;
    int depth_ = 0;
    bool dirty_ = true;
    bool mounted_ = false;
    bool active_ = false;
    bool hadDependencies_ = false;
    std::shared_ptr<std::map<std::type_index, InheritedElementBase*>> inherited_;
    std::vector<InheritedElementBase*> dependencies_;
};

// An element that builds one child widget.
class ComponentElement : public Element {
public:
    using Element::Element;
    void mount(Element* parent, Window& window) override;
    void unmount() override;
    void update(const Widget& widget) override;
    void visitChildren(const std::function<void(Element&)>& visit) override;
    std::unique_ptr<Element> forgetChild(Element& child) override;
    RenderObject* renderObject() override { return child_ ? child_->renderObject() : nullptr; }

protected:
    virtual Widget build() = 0;
    void performRebuild() override;
    std::unique_ptr<Element> child_;
};

template <class T>
class StatelessElement final : public ComponentElement {
public:
    using ComponentElement::ComponentElement;

protected:
    Widget build() override { return widget_.as<T>()->build(*this); }
};

class StateBase {
public:
    StateBase();
    virtual ~StateBase();
    StateBase(const StateBase&) = delete;
    StateBase& operator=(const StateBase&) = delete;

    virtual void initState() {}
    virtual void didChangeDependencies() {}
    // Taken out of the tree: it may come back within this frame (a global key moved it), else it
    // is disposed at the frame's end.
    virtual void deactivate() {}
    // Back in the tree, at a new place.
    virtual void activate() {}
    virtual void dispose() {}
    virtual Widget build(BuildContext& context) = 0;
    // A state in a lazy list that answers true is kept when its row scrolls away.
    virtual bool wantKeepAlive() const { return false; }

    // Runs `change` and rebuilds. Does nothing once the state is gone.
    void setState(const std::function<void()>& change = {});
    bool mounted() const { return element_ != nullptr; }
    BuildContext& context();

    // `callback`, made harmless: once this state is gone, calling it does nothing.
    template <class F>
    auto guard(F callback) {
        return [alive = std::weak_ptr<bool>(alive_), callback = std::move(callback)](auto&&... args) mutable {
            if (auto a = alive.lock(); a && *a)
                callback(std::forward<decltype(args)>(args)...);
        };
    }
    // Runs once after the next frame is painted, if the state still lives.
    void addPostFrameCallback(std::function<void()> callback);

    // Called by the layer.
    void attach(class StatefulElementBase* element, Widget widget);
    void detach();
    virtual void didUpdateWidgetBase(const Widget& old) = 0;
    const Widget& widgetHandle() const { return widget_; }
    void setWidgetHandle(Widget widget) { widget_ = std::move(widget); }

private:
    class StatefulElementBase* element_ = nullptr;
    Widget widget_;
    std::shared_ptr<bool> alive_;
};

template <class W>
class State : public StateBase {
public:
    const W& widget() const { return *widgetHandle().template as<W>(); }
    virtual void didUpdateWidget(const W& /*old*/) {}
    void didUpdateWidgetBase(const Widget& old) override { didUpdateWidget(*old.as<W>()); }
};

class StatefulElementBase : public ComponentElement {
public:
    StatefulElementBase(Widget widget, std::unique_ptr<StateBase> state);
    void mount(Element* parent, Window& window) override;
    void unmount() override;
    void update(const Widget& widget) override;
    void deactivate() override;
    void activate() override;
    void didChangeDependencies() override;
    StateBase* state() override { return state_.get(); }

protected:
    Widget build() override { return state_->build(*this); }
    std::unique_ptr<StateBase> state_;
    bool dependenciesChanged_ = false;
    void performRebuild() override;
};

class InheritedElementBase : public ComponentElement {
public:
    using ComponentElement::ComponentElement;
    void mount(Element* parent, Window& window) override;
    void unmount() override;
    void update(const Widget& widget) override;
    void addDependent(Element* element) { dependents_.push_back(element); }
    void removeDependent(Element* element);

protected:
    void linkInherited() override;
    virtual bool shouldNotify(const Widget& old) const = 0;
    virtual const Widget& childWidget() const = 0;
    Widget build() override { return childWidget(); }
    std::vector<Element*> dependents_;
};

template <class T>
class InheritedElement final : public InheritedElementBase {
public:
    using InheritedElementBase::InheritedElementBase;

protected:
    bool shouldNotify(const Widget& old) const override {
        return widget_.as<T>()->updateShouldNotify(*old.as<T>());
    }
    const Widget& childWidget() const override { return widget_.as<T>()->child; }
};

// An element that owns a render object and lays out the render objects of its children.
class RenderObjectElementBase : public Element {
public:
    explicit RenderObjectElementBase(Widget widget);
    ~RenderObjectElementBase() override;
    void mount(Element* parent, Window& window) override;
    void unmount() override;
    void update(const Widget& widget) override;
    void visitChildren(const std::function<void(Element&)>& visit) override;
    std::unique_ptr<Element> forgetChild(Element& child) override;
    RenderObject* renderObject() override { return render_.get(); }
    // A child element put in another render object below this one.
    virtual void renderChildrenChanged();

protected:
    virtual std::unique_ptr<RenderObject> createRenderObject() = 0;
    virtual void updateRenderObject(RenderObject& render) = 0;
    virtual std::vector<const Widget*> childWidgets() const = 0;
    void performRebuild() override;
    void updateChildren();

    std::unique_ptr<RenderObject> render_;
    // A child may be empty for a while: one that moved away, until the next rebuild.
    std::vector<std::unique_ptr<Element>> children_;
    // The children being matched to new widgets during updateChildren().
    std::vector<std::unique_ptr<Element>> previous_;
};

template <class T>
class RenderWidgetElement : public RenderObjectElementBase {
public:
    using RenderObjectElementBase::RenderObjectElementBase;

protected:
    std::unique_ptr<RenderObject> createRenderObject() override {
        return widget_.as<T>()->createRenderObject();
    }
    void updateRenderObject(RenderObject& render) override { widget_.as<T>()->updateRenderObject(render); }
    std::vector<const Widget*> childWidgets() const override {
        const T& w = *widget_.as<T>();
        std::vector<const Widget*> out;
        if constexpr (requires { w.children; }) {
            for (auto& c : w.children)
                out.push_back(&c);
        } else if constexpr (requires { w.child; }) {
            out.push_back(&w.child);
        }
        return out;
    }
};

// A widget type may choose its own element by declaring `using ElementType = …`.
template <class T>
std::unique_ptr<Element> makeElement(const Widget& self) {
    if constexpr (requires { typename T::ElementType; })
        return std::make_unique<typename T::ElementType>(self);
    else if constexpr (RenderWidgetType<T>)
        return std::make_unique<RenderWidgetElement<T>>(self);
    else if constexpr (StatefulWidgetType<T>)
        return std::make_unique<StatefulElementBase>(self, std::make_unique<typename T::State>());
    else if constexpr (InheritedWidgetType<T>)
        return std::make_unique<InheritedElement<T>>(self);
    else
        return std::make_unique<StatelessElement<T>>(self);
}

std::string demangledName(const std::type_info& type);
const Key& noKey();

template <class T>
struct WidgetModel final : WidgetNode {
    explicit WidgetModel(T v) : widget(std::move(v)) {}
    std::unique_ptr<Element> createElement(const Widget& self) const override { return makeElement<T>(self); }
    std::type_index type() const override { return typeid(T); }
    const Key& key() const override {
        if constexpr (requires { widget.key; })
            return widget.key;
        else
            return noKey();
    }
    const void* value() const override { return &widget; }
    std::string typeName() const override { return demangledName(typeid(T)); }
    T widget;
};

template <class T>
const T* BuildContext::inheritedValue(bool depend) {
    InheritedElementBase* found = inheritedOfType(typeid(T), depend);
    return found ? found->widget().template as<T>() : nullptr;
}

template <class T>
Element* BuildContext::findInheritedElement() {
    return inheritedOfType(typeid(T), false);
}

// Shown in place of a widget whose build failed; the rest of the page goes on.
struct ErrorBox {
    std::string message;
    std::unique_ptr<RenderObject> createRenderObject() const;
    void updateRenderObject(RenderObject& render) const;
};

} // namespace pelmora::ui
