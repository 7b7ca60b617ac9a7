/*
 * Cuts the input into overlapping windowed frames, estimates each bin's frequency from its phase
 * advance, moves the bins by the pitch factor and adds the rebuilt frames together. audioFilter()
 * exchanges one input sample for one output sample at a time and calls processFrame() after every
 * stepSize_ samples. Phases and the overlap sum in Buffers link one frame to the next, so frames
 * have to be processed in order. onEnable() replaces that state as a whole under the mutex that
 * audioFilter() holds.
 */
#include "scene/pitch_shifter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace pelmora::scene {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float twoPi = 2 * pi;

} // namespace

namespace {
std::vector<std::pair<int, int>> bitReversalSwaps(int size);
} // namespace

// Holds the signal state that a reset replaces together. The vectors start at zero, so silence
// comes out until the first frame is done. The workspace has two floats per value, real and
// imaginary.
struct PitchShifter::Buffers {
    explicit Buffers(int length)
        : inFifo(length),
          outFifo(length),
          fftWorkspace(2 * length),
          lastPhase(length / 2 + 1),
          sumPhase(length / 2 + 1),
          outputAccumulator(2 * length),
          analysedFrequency(length),
          analysedMagnitude(length),
          synthesisFrequency(length),
          synthesisMagnitude(length) {}

    std::vector<float> inFifo, outFifo, fftWorkspace, lastPhase, sumPhase, outputAccumulator;
    std::vector<float> analysedFrequency, analysedMagnitude, synthesisFrequency, synthesisMagnitude;
};

PitchShifter::PitchShifter() : PitchShifter(Settings{}) {}

PitchShifter::PitchShifter(Settings settings) : settings_(settings), pitchShift_(settings.pitchShift) {
    const int size = settings_.fftFrameSize;
    // A power of two has a single bit set: 2048 & 2047 is 0, while 3000 & 2999 is not. The
    // transform's bit reversal and doubling stages depend on it.
    if (size < 4 || (size & (size - 1)) != 0)
        throw std::invalid_argument("the pitch shifter's frame size must be a power of two");
    // The upper limit keeps the truncated step at one sample or more.
    if (settings_.osamp < 1 || settings_.osamp > size)
        throw std::invalid_argument("the pitch shifter's oversampling must lie in 1..frame size");
    if (settings_.maxFrameLength < size)
        throw std::invalid_argument("the pitch shifter's buffers must hold one frame");
    // Written as a negation so that NaN is refused as well.
    if (!(settings_.sampleRate > 0))
        throw std::invalid_argument("the pitch shifter's sample rate must be positive");
    // The division truncates: 2048 / 10 gives a step of 204 and a latency of 1844. expct_ uses
    // this truncated step, as the phase that bin 1 advances between two frames.
    stepSize_ = size / settings_.osamp;
    inFifoLatency_ = size - stepSize_;
    fftFrameSize2_ = size / 2;
    freqPerBin_ = settings_.sampleRate / static_cast<float>(size);
    expct_ = twoPi * static_cast<float>(stepSize_) / static_cast<float>(size);
    window_.resize(size);
    const float inverseSize = 1.0F / static_cast<float>(size);
    for (int k = 0; k < size; ++k)
        window_[k] = 0.5F - 0.5F * std::cos(twoPi * static_cast<float>(k) * inverseSize);
    swaps_ = bitReversalSwaps(size);
    buffers_ = std::make_unique<Buffers>(settings_.maxFrameLength);
}

PitchShifter::~PitchShifter() = default;

void PitchShifter::onEnable() {
    auto fresh = std::make_unique<Buffers>(settings_.maxFrameLength);
    {
        const std::lock_guard lock(buffersMutex_);
        std::swap(buffers_, fresh);
    }
    // The old buffers are freed here, on the main thread, once no pass can be reading them.
}

void PitchShifter::audioFilter(std::span<float> data, int channels) {
    if (channels < 1)
        return;
    const std::lock_guard lock(buffersMutex_);
    Buffers& buffers = *buffers_;
    const int size = settings_.fftFrameSize;
    // Positions below inFifoLatency_ hold older input kept for the overlap, so new samples are
    // written from there on.
    if (rover_ == 0)
        rover_ = inFifoLatency_;
    const std::size_t frames = data.size() / static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < frames; ++i) {
        // The filter works in place, so the input is saved before output overwrites it. By default
        // rover_ runs from 1844 to 2047 and reads outFifo from 0 to 203.
        float& sample = data[i * channels];
        buffers.inFifo[rover_] = sample;
        sample = buffers.outFifo[rover_ - inFifoLatency_];
        ++rover_;
        if (rover_ >= size) {
            rover_ = inFifoLatency_;
            processFrame(buffers);
        }
    }
    // Channels are copied in rising order, so the shifted first channel travels through to the
    // last.
    for (int c = 0; c + 1 < channels; ++c)
        for (std::size_t i = 0; i < frames; ++i)
            data[i * channels + c + 1] = data[i * channels + c];
}

void PitchShifter::processFrame(Buffers& b) {
    const int size = settings_.fftFrameSize;
    const int half = fftFrameSize2_;
    const float osamp = static_cast<float>(settings_.osamp);
    const float inverseOsamp = 1.0F / osamp;
    const float inverseHalf = 1.0F / static_cast<float>(half);
    const float inversePi = 1.0F / pi;
    // Read once, so that a factor set from another thread never changes within a frame.
    const float factor = pitchShift();

    for (int k = 0; k < size; ++k) {
        b.fftWorkspace[2 * k] = b.inFifo[k] * window_[k];
        b.fftWorkspace[2 * k + 1] = 0;
    }
    transform(b.fftWorkspace, -1);

    for (int k = 0; k <= half; ++k) {
        const float re = b.fftWorkspace[2 * k];
        const float im = b.fftWorkspace[2 * k + 1];
        const float magnitude = 2 * std::sqrt(re * re + im * im);
        const float phase = std::atan2(im, re);
        float d = phase - b.lastPhase[k];
        b.lastPhase[k] = phase;
        d -= static_cast<float>(k) * expct_;
        // Brings the phase deviation into -pi..pi by taking off an even multiple of pi. For 3.5
        // pi, q is 3, becomes 4 and leaves -0.5 pi; for -3.5 pi, q goes from -3 to -4 and leaves
        // 0.5 pi.
        long q = static_cast<long>(d / pi);
        if (q >= 0)
            q += q & 1;
        else
            q -= q & 1;
        d -= pi * static_cast<float>(q);
        d = osamp * d * 0.5F * inversePi;
        b.analysedMagnitude[k] = magnitude;
        b.analysedFrequency[k] = static_cast<float>(k) * freqPerBin_ + d * freqPerBin_;
    }

    std::fill_n(b.synthesisMagnitude.begin(), size, 0.0F);
    std::fill_n(b.synthesisFrequency.begin(), size, 0.0F);
    for (int k = 0; k <= half; ++k) {
        // With factor 0.5, bins 2 and 3 both land in bin 1: their magnitudes add up and the
        // frequency of bin 3 stays. With factor 1.5, bins past half are dropped and some targets,
        // such as bin 2, stay empty.
        const int index = static_cast<int>(static_cast<float>(k) * factor);
        if (index >= 0 && index <= half) {
            b.synthesisMagnitude[index] += b.analysedMagnitude[k];
            b.synthesisFrequency[index] = b.analysedFrequency[k] * factor;
        }
    }

    for (int k = 0; k <= half; ++k) {
        // Undoes the analysis: the distance from the bin's centre, counted in bins, becomes a
        // phase advance per step.
        float t = (b.synthesisFrequency[k] - static_cast<float>(k) * freqPerBin_) / freqPerBin_;
        t = inverseOsamp * (t * twoPi);
        t += static_cast<float>(k) * expct_;
        // Kept within one turn: the plain running sum loses its precision in a long recording.
        const float sum = b.sumPhase[k] + t;
        // A sum of 7 becomes about 0.717, one turn less.
        b.sumPhase[k] = sum - twoPi * std::floor(sum / twoPi + 0.5F);
        b.fftWorkspace[2 * k] = b.synthesisMagnitude[k] * std::cos(b.sumPhase[k]);
        b.fftWorkspace[2 * k + 1] = b.synthesisMagnitude[k] * std::sin(b.sumPhase[k]);
    }
    // Bins above half are cleared because they still hold the forward transform's result. Only the
    // real part of the inverse is used below.
    std::fill(b.fftWorkspace.begin() + size + 2, b.fftWorkspace.begin() + 2 * size, 0.0F);
    transform(b.fftWorkspace, 1);
    for (int k = 0; k < size; ++k)
        b.outputAccumulator[k] += 2 * window_[k] * b.fftWorkspace[2 * k] * inverseHalf * inverseOsamp;

    std::copy_n(b.outputAccumulator.begin(), stepSize_, b.outFifo.begin());
    // The accumulator past the first `size` values stays zero, so each shift brings in stepSize_
    // zeros at the end for the next frame to add to.
    std::copy_n(b.outputAccumulator.begin() + stepSize_, size, b.outputAccumulator.begin());
    std::copy_n(b.inFifo.begin() + stepSize_, inFifoLatency_, b.inFifo.begin());
}

namespace {

// The pairs that the transform's bit-reversal step swaps, for a transform of `size` values.
std::vector<std::pair<int, int>> bitReversalSwaps(int size) {
    std::vector<std::pair<int, int>> swaps;
    const int length = 2 * size;
    // Indices count floats, so a value starts at each even index. For size 4, i = 2 gives j = 4
    // and the pair (2, 4) is kept; i = 4 gives j = 2 and is skipped, as a second swap would undo
    // the first.
    for (int i = 2; i < length - 2; i += 2) {
        int j = 0;
        for (int bit = 2; bit < length; bit <<= 1) {
            if ((i & bit) != 0)
                ++j;
            j <<= 1;
        }
        if (i < j)
            swaps.emplace_back(i, j);
    }
    return swaps;
}

void butterflies(std::span<float> buffer, int size, int sign) {
    const int length = 2 * size;
    // The base-2 logarithm, rounded because the float quotient may fall just short of a whole
    // number: 2048 gives 11 stages.
    const int stages = static_cast<int>(std::lround(std::log(static_cast<float>(size)) / 0.6931472F));
    for (int stage = 0, le = 2; stage < stages; ++stage) {
        le <<= 1;
        const int le2 = le >> 1;
        float ur = 1;
        float ui = 0;
        const float arg = pi / static_cast<float>(le2 >> 1);
        const float wr = std::cos(arg);
        const float wi = static_cast<float>(sign) * std::sin(arg);
        for (int j = 0; j < le2; j += 2) {
            for (int i = j; i < length; i += le) {
                float& p1r = buffer[i];
                float& p1i = buffer[i + 1];
                float& p2r = buffer[i + le2];
                float& p2i = buffer[i + le2 + 1];
                const float tr = p2r * ur - p2i * ui;
                const float ti = p2r * ui + p2i * ur;
                // The second value is written first, since it needs the first one before tr and ti
                // are added.
                p2r = p1r - tr;
                p2i = p1i - ti;
                p1r += tr;
                p1i += ti;
            }
            const float next = ur * wr - ui * wi;
            ui = ur * wi + ui * wr;
            ur = next;
        }
    }
}

void swapPairs(std::span<float> buffer, const std::vector<std::pair<int, int>>& swaps) {
    for (const auto& [i, j] : swaps) {
        std::swap(buffer[i], buffer[j]);
        std::swap(buffer[i + 1], buffer[j + 1]);
    }
}

} // namespace

// Works out the swaps on each call, so it takes a power of two other than the frame size, but it
// allocates. The audio path uses transform() with the stored table.
void PitchShifter::shortTimeFourierTransform(std::span<float> buffer, int size, int sign) {
    swapPairs(buffer, bitReversalSwaps(size));
    butterflies(buffer, size, sign);
}

void PitchShifter::transform(std::span<float> buffer, int sign) const {
    swapPairs(buffer, swaps_);
    butterflies(buffer, settings_.fftFrameSize, sign);
}

} // namespace pelmora::scene
