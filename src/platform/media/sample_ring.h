// A ring of interleaved float samples from one producer thread to one consumer thread, each
// buffer stamped with a time. Neither side locks or allocates; a push that does not fit fails.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace pelmora::media {

class SampleRing {
public:
    SampleRing(std::size_t sampleCapacity, std::size_t bufferCapacity)
        : samples_(sampleCapacity), marks_(bufferCapacity) {}

    // Producer.
    bool push(std::span<const float> samples, std::int64_t timestamp) {
        const std::uint64_t readSamples = sampleRead_.load(std::memory_order_acquire);
        const std::uint64_t writeMark = markWrite_.load(std::memory_order_relaxed);
        if (samples_.size() - (sampleWrite_ - readSamples) < samples.size() ||
            writeMark - markRead_.load(std::memory_order_acquire) >= marks_.size())
            return false;
        for (float sample : samples)
            samples_[sampleWrite_++ % samples_.size()] = sample;
        marks_[writeMark % marks_.size()] = {sampleWrite_, timestamp};
        markWrite_.store(writeMark + 1, std::memory_order_release);
        return true;
    }

    // Consumer: copies the oldest buffer into `scratch` and hands it to take(samples, timestamp).
    // Returns false when the ring is empty.
    template <class Take>
    bool pop(std::vector<float>& scratch, Take&& take) {
        const std::uint64_t readMark = markRead_.load(std::memory_order_relaxed);
        if (readMark == markWrite_.load(std::memory_order_acquire))
            return false;
        const Mark mark = marks_[readMark % marks_.size()];
        const std::uint64_t begin = sampleRead_.load(std::memory_order_relaxed);
        scratch.resize(mark.end - begin);
        for (std::uint64_t i = begin; i < mark.end; ++i)
            scratch[i - begin] = samples_[i % samples_.size()];
        sampleRead_.store(mark.end, std::memory_order_release);
        markRead_.store(readMark + 1, std::memory_order_release);
        take(std::span<const float>(scratch), mark.timestamp);
        return true;
    }

private:
    struct Mark {
        std::uint64_t end = 0;
        std::int64_t timestamp = 0;
    };
    std::vector<float> samples_;
    std::vector<Mark> marks_;
    std::uint64_t sampleWrite_ = 0; // producer's own
    std::atomic<std::uint64_t> sampleRead_{0};
    std::atomic<std::uint64_t> markWrite_{0};
    std::atomic<std::uint64_t> markRead_{0};
};

} // namespace pelmora::media
