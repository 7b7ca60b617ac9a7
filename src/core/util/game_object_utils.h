// Placing scene objects by the catalogue's vectors, and sizing their screen rectangles.
#pragma once

#include "core/models/catalogue.h"
#include "platform/engine/scene/component.h"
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

    // The size in pixels of the object's screen rectangle (its overlay image): both values, the
    // height alone or the width alone, the other kept. A component stands for its object. Nothing
    // happens for a missing object or one without a rectangle.
    static void SetSize(const engine::Ref<engine::GameObject>& target, float width, float height);
    static void SetSize(const engine::Ref<engine::Component>& target, float width, float height);
    static void SetHeight(const engine::Ref<engine::GameObject>& target, float height);
    static void SetHeight(const engine::Ref<engine::Component>& target, float height);
    static void SetWidth(const engine::Ref<engine::GameObject>& target, float width);
    static void SetWidth(const engine::Ref<engine::Component>& target, float width);
};

} // namespace pelmora::core
