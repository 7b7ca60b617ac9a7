// Where an object is: its place in the hierarchy and its position, rotation and scale, relative
// to its parent (local) or to the world.
//
// Every game object has exactly one, made with it; it is never destroyed alone. World values go
// through the parent chain; the world matrix is cached until something above it moves.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/vector.h"
#include "platform/engine/scene/component.h"

namespace pelmora::engine {

enum class Space { World, Self };

class Transform final : public Component {
public:
    ~Transform() override;

    // Hierarchy. Reparenting into one's own descendants is refused with std::invalid_argument.
    Transform* parent() const { return parent_; }
    // With worldPositionStays the object keeps its place in the world; otherwise it keeps its
    // local values and moves with the new parent.
    void setParent(Transform* parent, bool worldPositionStays = true);
    std::size_t childCount() const { return children_.size(); }
    Transform& child(std::size_t index) const; // throws std::out_of_range
    std::vector<Ref<Transform>> children() const;
    Transform& root();
    bool isChildOf(const Transform& ancestor) const; // true for itself too
    // A direct child by name, or a path of names below this one ("Head/Jaw"); null when none.
    Transform* find(std::string_view path) const;
    // The first descendant, depth first, whose name is `name`.
    Transform* findDeep(std::string_view name) const;
    std::string path() const; // names from the root, joined by '/'

    // The order among siblings (or among the roots of a scene).
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();

    // Local values.
    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 position);
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion rotation);
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 scale);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vector3 angles) { setLocalRotation(Quaternion::euler(angles)); }

    // World values.
    Vector3 position() const;
    void setPosition(Vector3 position);
    Quaternion rotation() const;
    void setRotation(Quaternion rotation);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 angles) { setRotation(Quaternion::euler(angles)); }
    Vector3 lossyScale() const;
    void setPositionAndRotation(Vector3 position, Quaternion rotation);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    Vector3 transformPoint(Vector3 point) const;
    Vector3 inverseTransformPoint(Vector3 point) const;
    // Directions are turned only; vectors are turned and scaled.
    Vector3 transformDirection(Vector3 direction) const { return rotation() * direction; }

    void translate(Vector3 translation, Space relativeTo = Space::Self);
    void rotate(Vector3 eulerAngles, Space relativeTo = Space::Self);
    void rotateAround(Vector3 point, Vector3 axis, float angle);
    // Turns the forward axis towards the point, with the up axis as near `worldUp` as it can be.
    void lookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());

    // Bumped whenever the world matrix of this transform may have changed.
    std::uint64_t version() const;

    // A transform is copied by instantiate() itself, never through clone().
    std::unique_ptr<Component> clone() const override;

private:
    friend class GameObject;
    friend class detail::World;
    Transform() = default;
    void invalidate();

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    mutable Matrix4x4 world_;
    mutable bool worldDirty_ = true;
    mutable std::uint64_t version_ = 1;
};

} // namespace pelmora::engine
