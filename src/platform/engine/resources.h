// Assets that ship with the app, below the resources folder (app_paths): text assets, raw bytes,
// pictures as textures and named render textures. A path has no extension ("model-quorvel",
// "Textures/VideoPlayer"); the file may have one of those each kind looks for.
//
// Missing assets give null; a damaged one is logged and gives null too. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/render/render_texture.h"
#include "platform/engine/render/texture.h"

namespace pelmora::engine::resources {

// The file itself, or with .txt, .bytes or .json.
std::optional<std::string> loadText(std::string_view path);
std::optional<std::vector<std::byte>> loadBytes(std::string_view path);
// A .png or .jpg file as an sRGB texture with mipmaps.
std::shared_ptr<Texture2D> loadTexture(std::string_view path);
// The same render texture for every call with the path. Its size and depth come from "<path>.json"
// ({"width": 1280, "height": 720, "depth": 0}); without one it is 1280 × 720 without depth.
std::shared_ptr<RenderTexture> loadRenderTexture(std::string_view path);

// Forgets the render textures handed out, so that the next load makes new ones; for tests.
void clear();

} // namespace pelmora::engine::resources
