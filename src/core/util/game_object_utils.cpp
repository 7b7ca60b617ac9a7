#include "core/util/game_object_utils.h"

#include "platform/engine/scene/transform.h"

namespace pelmora::core {
namespace {

engine::Vector3 vectorOf(const AssetVector& vector) {
    return {vector.x, vector.y, vector.z};
}

} // namespace

void GameObjectUtils::SetAssetPosition(const engine::Ref<engine::GameObject>& gameObject,
                                       const Ref<AssetVector>& vector) {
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

} // namespace pelmora::core
