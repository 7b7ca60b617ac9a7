// The footage as the user sees it in a mirror beside what the app drew, written as one PNG.
#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/render/render_device.h"
#include "platform/media/recording_reader.h"

namespace pelmora::mirror {

// The camera frame mirrored and scaled to the drawing's height on the left, the drawing on the
// right, a caption over the footage. Throws std::runtime_error when the file cannot be written.
void writeSideBySide(const testing::RgbPicture& footage, const engine::Picture& drawn,
                     const std::string& caption, const std::filesystem::path& file);

} // namespace pelmora::mirror
