// The audio source that the video player's scene object carries beside the player. The player
// sends its sound straight to the output device, so this one is never connected; it is made and
// destroyed with the player.
//
// Main thread only.
#pragma once

#include "platform/engine/scene/component.h"

namespace pelmora::widgets {

class AudioSource : public engine::Component {};

} // namespace pelmora::widgets
