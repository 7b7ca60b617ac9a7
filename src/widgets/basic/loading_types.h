/*
 * Lists the motions, colours and sizes a loading picture can take.
 */
#pragma once

namespace pelmora::widgets {

enum class AnimatingType { forward, repeat, stop, reset };
enum class LoadingColor { white, black };
enum class LoadingSize { normal, small, xSmall };

} // namespace pelmora::widgets
