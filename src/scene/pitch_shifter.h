// The voice effect of a recording, a scene component: a phase vocoder that multiplies every
// frequency of the microphone's first channel by a factor, in place, and copies the result into
// the other channels. It does nothing by itself each frame.
//
// The recording manager holds it. Setting the factor and enabling or disabling the component
// happen on the main thread; audioFilter() runs on the microphone's thread, enabled or not, and
// allocates nothing. Each enabling resets the shifter: it builds fresh, silent buffers on the
// main thread and hands them over between two filter passes, so a reset never lands in the
// middle of one. Output trails input by inputLatency() sample frames.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "platform/engine/scene/component.h"

namespace pelmora::scene {

class PitchShifter : public engine::Component {
public:
    struct Settings {
        float pitchShift = 1;
        int maxFrameLength = 16000; // length of the working buffers
        int fftFrameSize = 2048;    // a power of two
        int osamp = 10;             // analysis frames per frame length
        float sampleRate = 48000;   // any positive rate gives the same output
    };

    PitchShifter();
    explicit PitchShifter(Settings settings);
    ~PitchShifter() override;
    PitchShifter(const PitchShifter&) = delete;
    PitchShifter& operator=(const PitchShifter&) = delete;

    float pitchShift() const { return pitchShift_.load(std::memory_order_relaxed); }
    void setPitchShift(float factor) { pitchShift_.store(factor, std::memory_order_relaxed); }

    // One pass over interleaved samples. A trailing partial frame is left as it is.
    void audioFilter(std::span<float> data, int channels);

    int inputLatency() const { return inFifoLatency_; }
    int stepSize() const { return stepSize_; }

    // In-place complex FFT over `size` values stored as interleaved real and imaginary parts.
    // Sign -1 is the forward transform, 1 the inverse, which is not normalised.
    static void shortTimeFourierTransform(std::span<float> buffer, int size, int sign);

protected:
    void onEnable() override;

private:
    struct Buffers;
    void processFrame(Buffers& buffers);
    void transform(std::span<float> buffer, int sign) const;

    Settings settings_;
    std::atomic<float> pitchShift_;
    int stepSize_;
    int inFifoLatency_;
    int fftFrameSize2_;
    float freqPerBin_;
    float expct_;
    std::vector<float> window_;
    std::vector<std::pair<int, int>> swaps_; // the transform's bit-reversal step, worked out once
    int rover_ = 0;                          // carries over resets
    std::unique_ptr<Buffers> buffers_;
    // Held by a filter pass for its whole run and by enable() only to swap the buffers in.
    std::mutex buffersMutex_;
};

} // namespace pelmora::scene
