// The engine's web requests: text, bytes and textures from an address, answered on the main
// thread without blocking a frame. A reply other than 200 fails with the status; a texture that
// does not decode fails with the decoder's reason.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/promise.h"
#include "platform/engine/render/texture.h"

namespace pelmora::engine::web_requests {

Promise<std::string> getText(const std::string& url);
Promise<std::vector<std::byte>> getBytes(const std::string& url);
Promise<std::shared_ptr<Texture2D>> getTexture(const std::string& url);

} // namespace pelmora::engine::web_requests
