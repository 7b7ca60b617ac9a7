// The order in which a picture's rows lie in memory. Pictures read back from the GPU, and the
// engine's textures, run from the bottom up.
#pragma once

namespace pelmora::media {

enum class RowOrder { TopDown, BottomUp };

} // namespace pelmora::media
