/*
 * Implements scene objects, components, transforms and scene handles on top of one shared
 * detail::World. Calls that change lifetime, activity, parenthood, routines or scenes go to that
 * world, while lookups, hierarchy walks and transform maths are done here. A transform stores
 * local position, rotation and scale and caches its world matrix: setters mark the cache stale
 * down the tree, and the next read rebuilds it from the parent. Destroyed objects can stay in the
 * lists until they are freed, so the downward searches skip them.
 */
#include <fmt/format.h>
#include <algorithm>
#include <stdexcept>
#include <typeinfo>

#include "platform/engine/scene/component.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/object.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/transform.h"
#include "platform/engine/scene/world.h"

namespace pelmora::engine {

namespace {
std::uint64_t nextObjectId = 1;
// Shared by all transforms, so no two invalidations give the same version. It is raised before
// use: the first one handed out is 2.
std::uint64_t nextTransformVersion = 1;
} // namespace

// Object

Object::Object(std::string name)
    : name_(std::move(name)),
      id_(nextObjectId++),
      life_(std::make_shared<detail::Life>()),
      constLife_(life_) {}

// Delegates with the name alone, so the copy gets its own id and its own Life: destroying one
// object leaves handles to the other valid.
Object::Object(const Object& other) : Object(other.name_) {}

Object::~Object() = default;

// Component

Component::Component() = default;
// Takes over only the name and the enabled flag. The owner and the awoken, started and notified
// flags keep their defaults, so the copy begins unattached, with its own callbacks still to come.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
Component::~Component() = default;

GameObject& Component::gameObject() const {
    // True in a component's constructor, for instance, as the owner is set only after
    // construction.
    if (!gameObject_)
        throw MissingObjectError("the component is not attached to an object");
    return *gameObject_;
}

Transform& Component::transform() const {
    return gameObject().transform();
}

void Component::setEnabled(bool enabled) {
    detail::World::get().setEnabled(*this, enabled);
}

// An unattached component gives false here instead of throwing, because gameObject_ is tested
// before it is used.
bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && !destroyed() && gameObject_->activeInHierarchy();
}

void Component::startCoroutine(Routine routine) {
    detail::World::get().startRoutine(*this, std::move(routine));
}

void Component::stopAllCoroutines() {
    detail::World::get().stopRoutines(*this);
}

void Component::invoke(std::string name, double seconds, std::function<void()> call) {
    // The 0 is the repeat rate of a single call; invokeRepeating() goes through the same world
    // method with its own rate.
    detail::World::get().invoke(*this, std::move(name), seconds, 0, std::move(call));
}

void Component::invokeRepeating(std::string name, double seconds, double repeatRate,
                                std::function<void()> call) {
    detail::World::get().invoke(*this, std::move(name), seconds, repeatRate, std::move(call));
}

void Component::cancelInvoke(std::string_view name) {
    detail::World::get().cancelInvoke(*this, name, false);
}

void Component::cancelInvoke() {
    // The final true asks for every pending call of this component, so the name is left empty.
    detail::World::get().cancelInvoke(*this, {}, true);
}

bool Component::isInvoking(std::string_view name) const {
    return detail::World::get().isInvoking(*this, name);
}

std::unique_ptr<Component> Component::clone() const {
    // Typeid sees the dynamic type, so the message names the derived class that lacks Cloneable,
    // in the compiler's spelling.
    throw std::logic_error(fmt::format("The component {} cannot be copied", typeid(*this).name()));
}

// GameObject

GameObject::GameObject(std::string name) : Object(std::move(name)) {}
GameObject::~GameObject() = default;

Ref<GameObject> GameObject::create(std::string name) {
    return Ref<GameObject>(&detail::World::get().createObject(std::move(name)));
}

Scene GameObject::scene() const {
    return Scene{sceneHandle_};
}

GameObject* GameObject::parentObject() const {
    return transform_->parent() ? &transform_->parent()->gameObject() : nullptr;
}

// Nothing is cached: each call climbs to the root. With A active, its child B inactive and B's
// child C active, C stops at B and gives false. Only this object is tested for destruction, not
// its parents.
bool GameObject::activeInHierarchy() const {
    for (const GameObject* object = this; object; object = object->parentObject())
        if (!object->activeSelf_)
            return false;
    return !destroyed();
}

void GameObject::setActive(bool active) {
    detail::World::get().setActive(*this, active);
}

Component& GameObject::addComponent(std::unique_ptr<Component> component) {
    if (!component)
        throw std::invalid_argument("no component to add");
    if (dynamic_cast<Transform*>(component.get()))
        throw std::invalid_argument("an object has exactly one transform");
    // Taken before the move, which leaves `component` null; the object itself stays at the same
    // address under its new owner.
    Component& added = *component;
    detail::World::get().addComponent(*this, std::move(component));
    return added;
}

std::vector<Ref<Component>> GameObject::components() const {
    std::vector<Ref<Component>> list;
    for (const auto& component : components_)
        if (!component->destroyed())
            list.emplace_back(component.get());
    return list;
}

// Visits parents before children. When inactive objects are left out and this one is inactive,
// nothing is visited at all, not even this object.
void GameObject::visitHierarchy(bool includeInactive,
                                const std::function<bool(const GameObject&)>& visit) const {
    // Held in a std::function because a lambda cannot call itself by name. Its result says whether
    // to go on, and a false passes up through all levels to end the whole walk.
    std::function<bool(const GameObject&)> walk = [&](const GameObject& object) {
        if (object.destroyed() || (!includeInactive && !object.activeInHierarchy()))
            return true;
        if (!visit(object))
            return false;
        // Copied so that a visit may reorder or reparent the children without upsetting this loop.
        const auto children = object.transform_->children_;
        for (Transform* child : children)
            if (!walk(child->gameObject()))
                return false;
        return true;
    };
    walk(*this);
}

// Inactive objects are never returned. A path match that is inactive does not end the search: the
// next root of the same name is tried.
Ref<GameObject> GameObject::find(std::string_view nameOrPath) {
    auto& world = detail::World::get();
    const bool isPath = nameOrPath.find('/') != std::string_view::npos;
    std::string_view path = nameOrPath;
    // "/Canvas/Preview/Close" and "Canvas/Preview/Close" thus find the same object.
    if (isPath && path.front() == '/')
        path.remove_prefix(1);
    for (auto& [handle, scene] : world.scenes()) {
        for (Transform* root : scene.roots) {
            if (isPath) {
                // For "Canvas/Preview/Close" the root must be named "Canvas", and "Preview/Close"
                // is then looked up below it.
                const auto slash = path.find('/');
                if (root->gameObject().name() != path.substr(0, slash))
                    continue;
                Transform* found = root->find(path.substr(slash + 1));
                if (found && found->gameObject().activeInHierarchy())
                    return Ref<GameObject>(&found->gameObject());
                continue;
            }
            Ref<GameObject> found;
            root->gameObject().visitHierarchy(false, [&](const GameObject& object) {
                // The visitor sees const objects, though the engine owns them as mutable ones, so
                // the cast only restores the access a handle gives.
                if (object.name() == nameOrPath)
                    found = Ref<GameObject>(const_cast<GameObject*>(&object));
                return !found;
            });
            if (found)
                return found;
        }
    }
    return {};
}

// Results come scene by scene and depth first; inactive objects and everything below them are left
// out.
std::vector<Ref<GameObject>> GameObject::findGameObjectsWithTag(std::string_view tag) {
    std::vector<Ref<GameObject>> found;
    for (auto& [handle, scene] : detail::World::get().scenes())
        for (Transform* root : scene.roots)
            root->gameObject().visitHierarchy(false, [&](const GameObject& object) {
                if (object.compareTag(tag))
                    found.emplace_back(const_cast<GameObject*>(&object));
                return true;
            });
    return found;
}

// Transform

Transform::~Transform() = default;

std::unique_ptr<Component> Transform::clone() const {
    throw std::logic_error("a transform is copied with its object");
}

// Relies on a rule: below a stale transform everything is stale too, since rebuilding a child's
// matrix first rebuilds its parents'. The walk can therefore stop at the first stale node. Several
// changes between two reads of the matrix count as one, with one new version.
void Transform::invalidate() {
    if (worldDirty_)
        return;
    worldDirty_ = true;
    version_ = ++nextTransformVersion;
    for (Transform* child : children_)
        child->invalidate();
}

std::uint64_t Transform::version() const {
    return version_;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (!worldPositionStays) {
        detail::World::get().setParent(*this, parent);
        return;
    }
    // Read before the parent changes, because all three are worked out through the old parent.
    const Vector3 position = this->position();
    const Quaternion rotation = this->rotation();
    const Vector3 scale = lossyScale();
    detail::World::get().setParent(*this, parent);
    const Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one();
    // A world scale of 2 under a parent scale of 4 gives a local scale of 0.5. On an axis where
    // the parent's scale is 0 the world scale is kept, which avoids dividing by zero.
    const auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y),
                   divide(scale.z, parentScale.z)};
    // Needed because localScale_ was written directly, without its setter.
    invalidate();
    setPositionAndRotation(position, rotation);
}

Transform& Transform::child(std::size_t index) const {
    if (index >= children_.size())
        throw std::out_of_range(
            fmt::format("child {} of \"{}\", which has {}", index, gameObject().name(), children_.size()));
    return *children_[index];
}

// Not filtered: a destroyed child that is still listed gives a handle that tests false.
std::vector<Ref<Transform>> Transform::children() const {
    return {children_.begin(), children_.end()};
}

Transform& Transform::root() {
    Transform* top = this;
    while (top->parent_)
        top = top->parent_;
    return *top;
}

// A transform counts as a child of itself, since the climb starts at this node.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* node = this; node; node = node->parent_)
        if (node == &ancestor)
            return true;
    return false;
}

// Takes one name per turn and looks only at direct children, so "Preview/Close" needs a child
// "Preview" that has a child "Close". The first living child of a name wins; if the rest of the
// path fails below it, a later sibling of the same name is not tried. Inactive objects are found
// too.
Transform* Transform::find(std::string_view path) const {
    const Transform* node = this;
    while (!path.empty() && node) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : node->children_)
            if (!child->destroyed() && child->gameObject().name() == name) {
                next = child;
                break;
            }
        node = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    // An empty path never leaves this node and gives null, not the transform itself.
    return const_cast<Transform*>(node == this ? nullptr : node);
}

// Searches the whole subtree below this node in depth-first order: a match under the first child
// is found before the second child is looked at. A destroyed child is skipped with all its
// descendants.
Transform* Transform::findDeep(std::string_view name) const {
    for (Transform* child : children_) {
        if (child->destroyed())
            continue;
        if (child->gameObject().name() == name)
            return child;
        if (Transform* found = child->findDeep(name))
            return found;
    }
    return nullptr;
}

// Grows from the leaf upwards: "Close", then "Preview/Close", then "Canvas/Preview/Close".
std::string Transform::path() const {
    std::string result = gameObject().name();
    for (const Transform* node = parent_; node; node = node->parent_)
        result = node->gameObject().name() + "/" + result;
    return result;
}

// Roots have no parent list, so their order comes from the scene they belong to. The result is -1
// when the transform is not in its list.
int Transform::siblingIndex() const {
    const auto& siblings =
        parent_ ? parent_->children_ : detail::World::get().rootsOf(gameObject().sceneHandle_);
    const auto found = std::find(siblings.begin(), siblings.end(), this);
    return found == siblings.end() ? -1 : static_cast<int>(found - siblings.begin());
}

// The index counts positions after this transform has been taken out. Moving A to 2 in A, B, C, D
// leaves B, C, D and gives B, C, A, D. An index of 9 is cut to 3, the end; a negative one becomes
// 0.
void Transform::setSiblingIndex(int index) {
    auto& siblings = parent_ ? parent_->children_ : detail::World::get().rootsOf(gameObject().sceneHandle_);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::setAsLastSibling() {
    // Larger than any real number of siblings; setSiblingIndex() cuts it to the end of the list.
    setSiblingIndex(1 << 30);
}

void Transform::setLocalPosition(Vector3 position) {
    localPosition_ = position;
    invalidate();
}

void Transform::setLocalRotation(Quaternion rotation) {
    // Keeps rounding errors from building up over many small turns, which would otherwise distort
    // the matrix.
    localRotation_ = rotation.normalized();
    invalidate();
}

void Transform::setLocalScale(Vector3 scale) {
    localScale_ = scale;
    invalidate();
}

// Rebuilds only when stale, climbing until it meets a parent whose matrix is still current. The
// reference points at the cache, so copy it to keep a value across later changes.
const Matrix4x4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        const Matrix4x4 local = Matrix4x4::trs(localPosition_, localRotation_, localScale_);
        // The local matrix stands on the right, so it applies to a point first and the parent's
        // follows.
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const {
    return localToWorldMatrix().translation();
}

void Transform::setPosition(Vector3 position) {
    // Converts to the parent's space: with an unrotated parent at (10, 0, 0) of scale 2, the world
    // position (14, 0, 0) is stored as (2, 0, 0).
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(position) : position);
}

// Multiplies the rotations up to the root on each call instead of taking them from the matrix,
// where scale is mixed in.
Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quaternion rotation) {
    // Undoes the parent's turn first: under a parent turned 90 degrees about an axis, a wanted 120
    // degrees about it is stored as 30.
    setLocalRotation(parent_ ? Quaternion::inverse(parent_->rotation()) * rotation : rotation);
}

Vector3 Transform::lossyScale() const {
    return localToWorldMatrix().lossyScale();
}

// Both values are converted through the parent alone, so setting one does not disturb the other.
void Transform::setPositionAndRotation(Vector3 position, Quaternion rotation) {
    setRotation(rotation);
    setPosition(position);
}

Vector3 Transform::transformPoint(Vector3 point) const {
    return localToWorldMatrix().multiplyPoint3x4(point);
}

Vector3 Transform::inverseTransformPoint(Vector3 point) const {
    return worldToLocalMatrix().multiplyPoint3x4(point);
}

void Transform::translate(Vector3 translation, Space relativeTo) {
    setPosition(position() + (relativeTo == Space::Self ? transformDirection(translation) : translation));
}

void Transform::rotate(Vector3 angles, Space relativeTo) {
    const Quaternion turn = Quaternion::euler(angles);
    // The side of the product decides the axes: on the right the turn is about the object's own
    // axes, on the left about the world's.
    if (relativeTo == Space::Self)
        setLocalRotation(localRotation_ * turn);
    else
        setRotation(turn * rotation());
}

// Turns the offset from the point, then the object itself by the same amount, so it keeps the same
// side to the point. Half a turn about the y axis at (5, 0, 0) takes (7, 0, 0) to (3, 0, 0): the
// offset 2 becomes -2.
void Transform::rotateAround(Vector3 point, Vector3 axis, float angle) {
    const Quaternion turn = Quaternion::angleAxis(angle, axis);
    setPosition(point + turn * (position() - point));
    setRotation(turn * rotation());
}

void Transform::lookAt(Vector3 worldPosition, Vector3 worldUp) {
    const Vector3 direction = worldPosition - position();
    // A target at the transform's own position gives no direction, so the rotation is left as it
    // is.
    if (direction.sqrMagnitude() > 0)
        setRotation(Quaternion::lookRotation(direction, worldUp));
}

// Free functions

namespace detail {
std::vector<Component*> allComponents() {
    return World::get().livingComponents();
}
} // namespace detail

void destroy(Object& object, double delaySeconds) {
    detail::World::get().destroyLater(object, delaySeconds);
}

void destroyImmediate(Object& object) {
    detail::World::get().destroyNow(object);
}

void dontDestroyOnLoad(GameObject& object) {
    detail::World::get().dontDestroyOnLoad(object);
}

Ref<GameObject> instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    return detail::World::get().instantiate(original, parent, worldPositionStays);
}

Ref<GameObject> instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                            Transform* parent) {
    // No world pose needs keeping here, as the next line sets it. Position and rotation are in
    // world space even when a parent is given.
    auto copy = detail::World::get().instantiate(original, parent, false);
    copy->transform().setPositionAndRotation(position, rotation);
    return copy;
}

// Scenes

bool Scene::isValid() const {
    // A Scene holds just a number that is looked up anew on each call, so a copy kept after its
    // scene has gone gives false here and an empty name below.
    return detail::World::get().scenes().contains(handle);
}

bool Scene::isLoaded() const {
    return isValid();
}

std::string Scene::name() const {
    auto& scenes = detail::World::get().scenes();
    const auto found = scenes.find(handle);
    return found == scenes.end() ? std::string() : found->second.name;
}

// Inactive roots are included; a handle without a scene gives an empty list.
std::vector<Ref<GameObject>> Scene::rootGameObjects() const {
    std::vector<Ref<GameObject>> roots;
    auto& scenes = detail::World::get().scenes();
    const auto found = scenes.find(handle);
    if (found != scenes.end())
        for (Transform* root : found->second.roots)
            roots.emplace_back(&root->gameObject());
    return roots;
}

namespace scene_manager {

void registerScene(std::string name, Builder build) {
    detail::World::get().registerScene(std::move(name), std::move(build));
}

void loadScene(std::string_view name) {
    detail::World::get().loadScene(name);
}

Scene activeScene() {
    return Scene{detail::World::get().activeScene()};
}

Scene keptScene() {
    return Scene{detail::World::kKeptScene};
}

std::uint64_t addLoadedListener(std::function<void(Scene)> listener) {
    return detail::World::get().addLoadedListener(
        [listener = std::move(listener)](int handle) { listener(Scene{handle}); });
}

void removeLoadedListener(std::uint64_t id) {
    detail::World::get().removeLoadedListener(id);
}

} // namespace scene_manager

} // namespace pelmora::engine
