// SDL's sound subsystem, held while an object of this class lives; the microphone and the video
// player's sound output share it. Any thread.
#pragma once

namespace pelmora::media {

class SdlAudio {
public:
    SdlAudio();
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    // False when there is no sound driver at all.
    explicit operator bool() const { return ready_; }

private:
    bool ready_ = false;
};

} // namespace pelmora::media
