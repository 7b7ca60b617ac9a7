#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/base/log.h"
#include "platform/ui/render_object.h"
#include "platform/ui/widget.h"
#include "platform/ui/window.h"

namespace pelmora::ui {

std::string demangledName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    if (auto p = out.rfind("::"); p != std::string::npos && out.find('<') == std::string::npos)
        out = out.substr(p + 2);
    return out;
}

const Key& noKey() {
    static const Key none;
    return none;
}

const Key& Widget::key() const {
    return node_ ? node_->key() : noKey();
}

std::string Key::describe() const {
    switch (id_.index()) {
    case 1:
        return "'" + std::get<1>(id_) + "'";
    case 2:
        return std::to_string(std::get<2>(id_));
    case 3:
        return "global " + std::get<3>(id_)->label;
    default:
        return "none";
    }
}

StateBase* stateOfElement(Element* element) {
    return element ? element->state() : nullptr;
}

BuildContext* contextOfElement(Element* element) {
    return element;
}

Size BuildContext::size() {
    RenderObject* r = findRenderObject();
    return r ? r->size() : Size{};
}

// Element

Element::Element(Widget widget) : widget_(std::move(widget)) {}

Element::~Element() = default;

void Element::mount(Element* parent, Window& window) {
    parent_ = parent;
    window_ = &window;
    depth_ = parent ? parent->depth_ + 1 : 0;
    inherited_ =
        parent ? parent->inherited_ : std::make_shared<std::map<std::type_index, InheritedElementBase*>>();
    mounted_ = true;
    active_ = true;
    if (auto* slot = widget_.key().slot()) {
        if (slot->element && slot->element != this && slot->element->active() &&
            slot->claimed == window.buildGeneration()) {
            log::error("a global key is used by two widgets at once: " + widget_.key().describe() +
                       "; the later one is built without it");
            return;
        }
        slot->element = this;
        slot->claimed = window.buildGeneration();
    }
}

void Element::unmount() {
    for (auto* dependency : dependencies_)
        dependency->removeDependent(this);
    dependencies_.clear();
    if (auto* slot = widget_.key().slot(); slot && slot->element == this)
        slot->element = nullptr;
    mounted_ = false;
    active_ = false;
    if (window_)
        window_->forgetElement(*this);
}

void Element::update(const Widget& widget) {
    auto* oldSlot = widget_.key().slot();
    widget_ = widget;
    if (auto* slot = widget_.key().slot(); slot != oldSlot) {
        if (oldSlot && oldSlot->element == this)
            oldSlot->element = nullptr;
        if (slot)
            slot->element = this;
    }
    if (auto* slot = widget_.key().slot(); slot && slot->element == this)
        slot->claimed = window_->buildGeneration();
}

namespace {

const std::shared_ptr<std::map<std::type_index, InheritedElementBase*>>& noInherited() {
    static const auto none = std::make_shared<std::map<std::type_index, InheritedElementBase*>>();
    return none;
}

bool holdsGlobalKey(Element& element) {
    if (auto* slot = element.widget().key().slot(); slot && slot->element == &element)
        return true;
    bool found = false;
    element.visitChildren([&](Element& child) { found = found || holdsGlobalKey(child); });
    return found;
}

void detachRenderObject(Element& element) {
    if (RenderObject* r = element.renderObject(); r && r->parent())
        r->parent()->detachChild(r);
}

} // namespace

void Element::deactivate() {
    if (!active_)
        return;
    for (auto* dependency : dependencies_)
        dependency->removeDependent(this);
    hadDependencies_ = hadDependencies_ || !dependencies_.empty();
    dependencies_.clear();
    // What lies above may be gone before this element is unmounted.
    inherited_ = noInherited();
    active_ = false;
    visitChildren([](Element& child) { child.deactivate(); });
}

void Element::linkInherited() {
    inherited_ = parent_ ? parent_->inherited_ : noInherited();
}

void Element::activate() {
    depth_ = parent_ ? parent_->depth_ + 1 : 0;
    linkInherited();
    active_ = true;
    visitChildren([](Element& child) { child.activate(); });
    if (std::exchange(hadDependencies_, false))
        didChangeDependencies();
    if (dirty_)
        window_->scheduleBuild(*this);
}

std::unique_ptr<Element> Element::forgetChild(Element&) {
    return nullptr;
}

void Element::deactivateChild(std::unique_ptr<Element> child) {
    if (!child)
        return;
    if (!holdsGlobalKey(*child)) {
        child->unmount();
        return;
    }
    detachRenderObject(*child);
    child->parent_ = nullptr;
    child->deactivate();
    window_->keepInactive(std::move(child));
}

std::unique_ptr<Element> Element::inflate(const Widget& widget) {
    GlobalKeySlot* key = widget.key().slot();
    Element* found = key ? key->element : nullptr;
    bool duplicate = found && found->active() && key->claimed == window_->buildGeneration();
    for (Element* e = this; found && e; e = e->parent_)
        duplicate = duplicate || e == found;
    if (found && !duplicate && found->window_ == window_ && canUpdate(found->widget(), widget)) {
        std::unique_ptr<Element> taken;
        if (found->parent_) {
            taken = found->parent_->forgetChild(*found);
            if (taken) {
                detachRenderObject(*taken);
                taken->parent_ = nullptr;
                taken->deactivate();
            }
        } else {
            taken = window_->takeInactive(*found);
        }
        if (taken) {
            taken->parent_ = this;
            taken->activate();
            if (taken->widget().sameAs(widget))
                key->claimed = window_->buildGeneration();
            else
                taken->update(widget);
            return taken;
        }
    }
    auto element = widget.createElement();
    element->mount(this, *window_);
    return element;
}

// The flag is cleared before the build, not after it: a child that asks this element to build
// again while it mounts (a page whose initState dispatches to the store that this element
// listens to) must not have that asking wiped out.
void Element::rebuild() {
    if (!mounted_ || !active_ || !dirty_)
        return;
    dirty_ = false;
    performRebuild();
}

void Element::markNeedsBuild() {
    if (!mounted_ || dirty_)
        return;
    if (!active_) {
        dirty_ = true; // built when it is put back
        return;
    }
    dirty_ = true;
    window_->scheduleBuild(*this);
}

void Element::didChangeDependencies() {
    markNeedsBuild();
}

void Element::removeDependent(InheritedElementBase* on) {
    std::erase(dependencies_, on);
}

RenderObjectElementBase* Element::ancestorRenderElement() {
    for (Element* e = parent_; e; e = e->parent_)
        if (auto* r = dynamic_cast<RenderObjectElementBase*>(e))
            return r;
    return nullptr;
}

RenderObject* Element::ancestorRenderObject() {
    auto* e = ancestorRenderElement();
    return e ? e->renderObject() : nullptr;
}

void Element::updateChild(std::unique_ptr<Element>& slot, const Widget& widget) {
    if (!widget) {
        if (slot) {
            deactivateChild(std::move(slot));
            slot.reset();
            if (auto* r = ancestorRenderElement();
                r && dynamic_cast<RenderObjectElementBase*>(this) == nullptr)
                r->renderChildrenChanged();
        }
        return;
    }
    if (slot && slot->widget().sameAs(widget) && !slot->dirty()) {
        if (auto* key = widget.key().slot(); key && key->element == slot.get())
            key->claimed = window_->buildGeneration();
        return;
    }
    if (slot && canUpdate(slot->widget(), widget)) {
        slot->update(widget);
        return;
    }
    if (slot) {
        deactivateChild(std::move(slot));
        slot.reset();
    }
    std::unique_ptr<Element> made = inflate(widget);
    slot = std::move(made);
    if (dynamic_cast<RenderObjectElementBase*>(this) == nullptr)
        if (auto* r = ancestorRenderElement())
            r->renderChildrenChanged();
}

InheritedElementBase* Element::inheritedOfType(std::type_index type, bool depend) {
    auto it = inherited_->find(type);
    if (it == inherited_->end())
        return nullptr;
    if (depend && std::find(dependencies_.begin(), dependencies_.end(), it->second) == dependencies_.end()) {
        dependencies_.push_back(it->second);
        it->second->addDependent(this);
    }
    return it->second;
}

StateBase* Element::ancestorState(const std::function<bool(StateBase*)>& match, bool root) {
    StateBase* found = nullptr;
    for (Element* e = parent_; e; e = e->parent_) {
        if (StateBase* s = e->state(); s && match(s)) {
            found = s;
            if (!root)
                break;
        }
    }
    return found;
}

// ComponentElement

void ComponentElement::mount(Element* parent, Window& window) {
    Element::mount(parent, window);
    dirty_ = true;
    rebuild();
}

void ComponentElement::unmount() {
    if (child_) {
        child_->unmount();
        child_.reset();
    }
    Element::unmount();
}

void ComponentElement::update(const Widget& widget) {
    Element::update(widget);
    dirty_ = true;
    rebuild();
}

void ComponentElement::visitChildren(const std::function<void(Element&)>& visit) {
    if (child_)
        visit(*child_);
}

std::unique_ptr<Element> ComponentElement::forgetChild(Element& child) {
    return child_.get() == &child ? std::move(child_) : nullptr;
}

void ComponentElement::performRebuild() {
    Widget built;
    try {
        built = build();
    } catch (const std::exception& e) {
        log::error("building " + widget_.typeName() + " failed: " + e.what());
        built = ErrorBox{.message = e.what()};
    } catch (...) {
        log::error("building " + widget_.typeName() + " failed");
        built = ErrorBox{.message = "unknown failure"};
    }
    dirty_ = false;
    try {
        updateChild(child_, built);
    } catch (const std::exception& e) {
        log::error("building below " + widget_.typeName() + " failed: " + e.what());
        if (child_) {
            child_->unmount();
            child_.reset();
        }
        updateChild(child_, ErrorBox{.message = e.what()});
    }
}

// StateBase

StateBase::StateBase() : alive_(std::make_shared<bool>(false)) {}

StateBase::~StateBase() = default;

void StateBase::attach(StatefulElementBase* element, Widget widget) {
    element_ = element;
    widget_ = std::move(widget);
    *alive_ = true;
}

void StateBase::detach() {
    *alive_ = false;
    element_ = nullptr;
}

void StateBase::setState(const std::function<void()>& change) {
    if (!element_)
        return;
    if (change)
        change();
    element_->markNeedsBuild();
}

BuildContext& StateBase::context() {
    if (!element_)
        throw std::logic_error("a state that is gone has no context");
    return *element_;
}

void StateBase::addPostFrameCallback(std::function<void()> callback) {
    if (!element_)
        return;
    element_->window().addPostFrameCallback(guard(std::move(callback)));
}

// StatefulElementBase

StatefulElementBase::StatefulElementBase(Widget widget, std::unique_ptr<StateBase> state)
    : ComponentElement(std::move(widget)), state_(std::move(state)) {}

void StatefulElementBase::mount(Element* parent, Window& window) {
    // Not ComponentElement's: that one would build before the state is attached and started.
    Element::mount(parent, window); // NOLINT(bugprone-parent-virtual-call)
    state_->attach(this, widget_);
    try {
        state_->initState();
        state_->didChangeDependencies();
    } catch (const std::exception& e) {
        log::error("starting " + widget_.typeName() + " failed: " + e.what());
    }
    dirty_ = true;
    rebuild();
}

void StatefulElementBase::unmount() {
    if (active_) {
        try {
            state_->deactivate();
        } catch (const std::exception& e) {
            log::error("deactivating " + widget_.typeName() + " failed: " + e.what());
        }
    }
    ComponentElement::unmount();
    try {
        state_->dispose();
    } catch (const std::exception& e) {
        log::error("disposing " + widget_.typeName() + " failed: " + e.what());
    }
    state_->detach();
}

void StatefulElementBase::update(const Widget& widget) {
    Widget old = widget_;
    // Not ComponentElement's: the state hears of the new widget before the rebuild.
    Element::update(widget); // NOLINT(bugprone-parent-virtual-call)
    state_->setWidgetHandle(widget);
    try {
        state_->didUpdateWidgetBase(old);
    } catch (const std::exception& e) {
        log::error("updating " + widget_.typeName() + " failed: " + e.what());
    }
    dirty_ = true;
    rebuild();
}

void StatefulElementBase::deactivate() {
    if (!active_)
        return;
    try {
        state_->deactivate();
    } catch (const std::exception& e) {
        log::error("deactivating " + widget_.typeName() + " failed: " + e.what());
    }
    ComponentElement::deactivate();
}

void StatefulElementBase::activate() {
    try {
        state_->activate();
    } catch (const std::exception& e) {
        log::error("activating " + widget_.typeName() + " failed: " + e.what());
    }
    ComponentElement::activate();
}

void StatefulElementBase::didChangeDependencies() {
    dependenciesChanged_ = true;
    markNeedsBuild();
}

void StatefulElementBase::performRebuild() {
    if (dependenciesChanged_) {
        dependenciesChanged_ = false;
        try {
            state_->didChangeDependencies();
        } catch (const std::exception& e) {
            log::error("updating " + widget_.typeName() + " failed: " + e.what());
        }
    }
    ComponentElement::performRebuild();
}

// InheritedElementBase

void InheritedElementBase::mount(Element* parent, Window& window) {
    // Not ComponentElement's: descendants must find this one before the first build.
    Element::mount(parent, window); // NOLINT(bugprone-parent-virtual-call)
    // Descendants see this one in place of any of its type further up.
    auto own = std::make_shared<std::map<std::type_index, InheritedElementBase*>>(*inherited_);
    (*own)[widget_.type()] = this;
    inherited_ = std::move(own);
    dirty_ = true;
    rebuild();
}

void InheritedElementBase::linkInherited() {
    Element::linkInherited();
    auto own = std::make_shared<std::map<std::type_index, InheritedElementBase*>>(*inherited_);
    (*own)[widget_.type()] = this;
    inherited_ = std::move(own);
}

void InheritedElementBase::unmount() {
    for (Element* d : dependents_)
        d->removeDependent(this);
    dependents_.clear();
    ComponentElement::unmount();
}

void InheritedElementBase::update(const Widget& widget) {
    Widget old = widget_;
    // Not ComponentElement's: dependents are told before the rebuild.
    Element::update(widget); // NOLINT(bugprone-parent-virtual-call)
    bool notify = false;
    try {
        notify = shouldNotify(old);
    } catch (const std::exception& e) {
        log::error("comparing " + widget_.typeName() + " failed: " + e.what());
    }
    if (notify)
        for (Element* d : std::vector<Element*>(dependents_))
            d->didChangeDependencies();
    dirty_ = true;
    rebuild();
}

void InheritedElementBase::removeDependent(Element* element) {
    std::erase(dependents_, element);
}

// RenderObjectElementBase

RenderObjectElementBase::RenderObjectElementBase(Widget widget) : Element(std::move(widget)) {}

RenderObjectElementBase::~RenderObjectElementBase() = default;

void RenderObjectElementBase::mount(Element* parent, Window& window) {
    Element::mount(parent, window);
    render_ = createRenderObject();
    render_->attach(this, &window);
    updateRenderObject(*render_);
    dirty_ = true;
    rebuild();
    if (auto* r = ancestorRenderElement())
        r->renderChildrenChanged();
}

void RenderObjectElementBase::unmount() {
    for (auto& c : children_)
        if (c)
            c->unmount();
    children_.clear();
    RenderObject* parentRender = ancestorRenderObject();
    if (parentRender)
        parentRender->detachChild(render_.get());
    render_.reset();
    Element::unmount();
}

void RenderObjectElementBase::update(const Widget& widget) {
    Element::update(widget);
    updateRenderObject(*render_);
    dirty_ = true;
    rebuild();
}

void RenderObjectElementBase::visitChildren(const std::function<void(Element&)>& visit) {
    for (auto& c : children_)
        if (c)
            visit(*c);
    for (auto& c : previous_)
        if (c)
            visit(*c);
}

std::unique_ptr<Element> RenderObjectElementBase::forgetChild(Element& child) {
    for (auto* list : {&children_, &previous_})
        for (auto& c : *list)
            if (c.get() == &child)
                return std::move(c);
    return nullptr;
}

void RenderObjectElementBase::performRebuild() {
    updateChildren();
}

void RenderObjectElementBase::updateChildren() {
    std::vector<const Widget*> wanted = childWidgets();
    previous_ = std::move(children_);
    children_.clear();
    auto& old = previous_;
    std::vector<bool> taken(old.size(), false);
    std::size_t nextUnkeyed = 0;
    for (const Widget* w : wanted) {
        std::unique_ptr<Element> slot;
        if (!*w) {
            continue;
        }
        if (w->key()) {
            for (std::size_t i = 0; i < old.size(); ++i)
                if (!taken[i] && old[i] && old[i]->widget().key() == w->key() &&
                    canUpdate(old[i]->widget(), *w)) {
                    slot = std::move(old[i]);
                    taken[i] = true;
                    break;
                }
        } else {
            while (nextUnkeyed < old.size() &&
                   (taken[nextUnkeyed] || !old[nextUnkeyed] || old[nextUnkeyed]->widget().key()))
                ++nextUnkeyed;
            if (nextUnkeyed < old.size() && canUpdate(old[nextUnkeyed]->widget(), *w)) {
                slot = std::move(old[nextUnkeyed]);
                taken[nextUnkeyed] = true;
                ++nextUnkeyed;
            }
        }
        updateChild(slot, *w);
        children_.push_back(std::move(slot));
    }
    std::vector<std::unique_ptr<Element>> left = std::move(previous_);
    previous_.clear();
    for (auto& e : left)
        deactivateChild(std::move(e));
    std::erase(children_, nullptr);
    renderChildrenChanged();
}

void RenderObjectElementBase::renderChildrenChanged() {
    if (!render_)
        return;
    std::vector<RenderObject*> renders;
    for (auto& c : children_)
        if (RenderObject* r = c ? c->renderObject() : nullptr)
            renders.push_back(r);
    if (renders != render_->children()) {
        render_->setChildren(std::move(renders));
        render_->markNeedsLayout();
    }
}

} // namespace pelmora::ui
