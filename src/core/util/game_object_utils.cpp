/*
 * Places, scales and resizes engine objects, doing nothing when the object or vector is null. The
 * position and scale setters write to the object's transform, the size setters to its overlay
 * image. Overloads taking a component look up its game object and hand over to the overload for
 * objects.
 */
#include "core/util/game_object_utils.h"

#include "platform/engine/render/overlay.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::core {
namespace {

engine::Vector3 vectorOf(const AssetVector& vector) {
    return {vector.x, vector.y, vector.z};
}

engine::Ref<engine::OverlayImage> rectangleOf(const engine::Ref<engine::GameObject>& target) {
    // A null target gives null, so the size setters cover a missing object and a missing image
    // with one test.
    return target ? target->getComponent<engine::OverlayImage>() : nullptr;
}

engine::Ref<engine::GameObject> objectOf(const engine::Ref<engine::Component>& target) {
    return target ? engine::Ref<engine::GameObject>(target->gameObject()) : nullptr;
}

} // namespace

void GameObjectUtils::SetAssetPosition(const engine::Ref<engine::GameObject>& gameObject,
                                       const Ref<AssetVector>& vector) {
    // A null vector keeps the present position instead of moving the object to the origin.
    if (gameObject && vector)
        gameObject->transform().setPosition(vectorOf(*vector));
}

void GameObjectUtils::SetAssetLocalPosition(const engine::Ref<engine::GameObject>& gameObject,
                                            const Ref<AssetVector>& vector) {
    if (gameObject && vector)
        gameObject->transform().setLocalPosition(vectorOf(*vector));
}

void GameObjectUtils::SetAssetLocalScale(const engine::Ref<engine::GameObject>& gameObject,
                                         const Ref<AssetVector>& vector) {
    if (gameObject && vector)
        gameObject->transform().setLocalScale(vectorOf(*vector));
}

void GameObjectUtils::SetSize(const engine::Ref<engine::GameObject>& target, float width, float height) {
    if (auto rectangle = rectangleOf(target))
        rectangle->size = {width, height};
}

void GameObjectUtils::SetSize(const engine::Ref<engine::Component>& target, float width, float height) {
    // objectOf returns a game object reference, which selects the other overload; passing the
    // target itself would call this one again.
    SetSize(objectOf(target), width, height);
}

void GameObjectUtils::SetHeight(const engine::Ref<engine::GameObject>& target, float height) {
    // The width in x keeps its value.
    if (auto rectangle = rectangleOf(target))
        rectangle->size.y = height;
}

void GameObjectUtils::SetHeight(const engine::Ref<engine::Component>& target, float height) {
    SetHeight(objectOf(target), height);
}

void GameObjectUtils::SetWidth(const engine::Ref<engine::GameObject>& target, float width) {
    if (auto rectangle = rectangleOf(target))
        rectangle->size.x = width;
}

void GameObjectUtils::SetWidth(const engine::Ref<engine::Component>& target, float width) {
    SetWidth(objectOf(target), width);
}

} // namespace pelmora::core
