#include "platform/media/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

namespace pelmora::media {
namespace {

using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

void quiet(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card, the sound library under SDL writes a page of complaints to the
// terminal while SDL looks for a device, though SDL then simply finds none. Its handler is set
// before SDL loads it; the library stays loaded, as SDL keeps it.
void quietTheSoundLibrary() {
    static const bool done = [] {
        if (void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL)) {
            using SetHandler = int (*)(ErrorHandler);
            if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")))
                set(quiet);
        }
        return true;
    }();
    (void)done;
}

} // namespace

SdlAudio::SdlAudio() {
    quietTheSoundLibrary();
    ready_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

SdlAudio::~SdlAudio() {
    if (ready_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace pelmora::media
