// Drawing pictures onto pictures.
//
// blit() draws `source` over the whole of `destination` (the screen's picture when null) through
// a material: its "_MainTex" becomes the source. Without a material it is a plain copy. A pass of
// -1 draws every pass of the material in turn. Needs a device. Main thread only.
#pragma once

#include <memory>

#include "platform/engine/render/material.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/render/texture.h"

namespace pelmora::engine {

class Graphics {
public:
    static void blit(Texture& source, RenderTexture* destination);
    static void blit(Texture& source, RenderTexture* destination, Material& material, int pass = -1);
    // Reads a rectangle of a render texture (the active one when null) into the texture at
    // (x, y), as Texture2D pixels; call apply() on the texture afterwards to upload them.
    static void readPixels(Texture2D& into, const RenderTexture* from, RectInt area, int x, int y);
};

} // namespace pelmora::engine
