// The scene's ambient light and skybox.
//
// Ambient light adds to every lit surface by its normal: Skybox takes the skybox material's
// "_SkyColor", "_EquatorColor" and "_GroundColor" (as the Skybox/Gradient shader has them) times
// ambientIntensity; Trilight blends the three ambient colours by the normal's height; Flat gives
// ambientLight times ambientIntensity everywhere. Colours are sRGB. Main thread only.
#pragma once

#include <memory>

#include "platform/engine/math/color.h"
#include "platform/engine/render/material.h"

namespace pelmora::engine {

enum class AmbientMode { Skybox, Trilight, Flat };

class RenderSettings {
public:
    static AmbientMode ambientMode;
    static Color ambientSkyColor;
    static Color ambientEquatorColor;
    static Color ambientGroundColor;
    static Color ambientLight;
    static float ambientIntensity;
    // Drawn behind cameras that clear to the skybox; a Skybox/Gradient material by default.
    static std::shared_ptr<Material> skybox;

    // The settings of a new scene.
    static void reset();
};

} // namespace pelmora::engine
