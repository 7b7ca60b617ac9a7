// The microphone: SDL's capture device, or a sound file played at real-time pace in its place
// (the app's --microphone FILE). Either way, buffers of interleaved float samples arrive through
// one callback on the microphone's own thread; the callback may change them in place.
//
// A machine without a microphone, or without any sound driver, is not an error: open() returns
// nothing and the app records pictures without sound.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelmora::media {

class MicrophoneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MicrophoneOptions {
    std::string device;         // a name from microphoneNames(); empty for the default one
    std::filesystem::path file; // when set, its sound stands in for a microphone
    int sampleRate = 48000;     // asked of a device, which may give another
    int bufferFrames = 1024;
};

// The capture devices SDL knows, the default first when it says which; empty when none.
std::vector<std::string> microphoneNames();

class Microphone {
public:
    using Callback = std::function<void(std::span<float> interleaved, int channels)>;

    // Nothing when there is no such device. Throws MicrophoneError for a file without sound.
    static std::unique_ptr<Microphone> open(const MicrophoneOptions& options = {});

    virtual ~Microphone() = default;
    virtual const std::string& name() const = 0;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;

    // Main thread. Starting a started microphone replaces nothing; stopping twice is harmless.
    // Once stop() returns, the callback is not running and will not run again.
    virtual void start(Callback callback) = 0;
    virtual void stop() = 0;
};

} // namespace pelmora::media
