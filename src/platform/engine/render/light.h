// The scene's directional light: it shines along its transform's +z. The renderer uses the first
// active and enabled one. Main thread only.
#pragma once

#include "platform/engine/math/color.h"
#include "platform/engine/scene/component.h"

namespace pelmora::engine {

enum class LightType { Directional };

class Light final : public Cloneable<Light> {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1;
};

} // namespace pelmora::engine
