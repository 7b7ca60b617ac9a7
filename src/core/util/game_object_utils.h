// Placing scene objects by the catalogue's vectors.
#pragma once

#include "core/models/catalogue.h"
#include "platform/engine/scene/game_object.h"

namespace pelmora::core {

// Each does nothing for a missing object or vector.
struct GameObjectUtils {
    static void SetAssetPosition(const engine::Ref<engine::GameObject>& gameObject,
                                 const Ref<AssetVector>& vector);
    static void SetAssetLocalPosition(const engine::Ref<engine::GameObject>& gameObject,
                                      const Ref<AssetVector>& vector);
    static void SetAssetLocalScale(const engine::Ref<engine::GameObject>& gameObject,
                                   const Ref<AssetVector>& vector);
};

} // namespace pelmora::core
