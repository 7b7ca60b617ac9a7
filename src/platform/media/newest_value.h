// A triple buffer between one writer and one reader: the reader always gets the newest value that
// was published, never a queue of old ones, and neither side waits on the other for more than an
// index swap. The slots are reused, so values that own storage (a frame's pixels) stop allocating
// once each slot has been filled.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace pelmora::media {

template <typename Value>
class NewestValue {
public:
    // The writer's slot, which only the writer touches until it publishes it.
    Value& back() { return slots_[writing_]; }

    void publish() {
        {
            std::scoped_lock lock(mutex_);
            std::swap(writing_, ready_);
            fresh_ = true;
        }
        published_.notify_one();
    }

    // The newest published value not yet taken, or null. It stays the reader's until its next take.
    Value* take() {
        std::scoped_lock lock(mutex_);
        return takeLocked();
    }

    Value* waitAndTake(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        published_.wait_for(lock, timeout, [this] { return fresh_; });
        return takeLocked();
    }

    // Forgets a published value that was not taken.
    void discard() {
        std::scoped_lock lock(mutex_);
        fresh_ = false;
    }

private:
    Value* takeLocked() {
        if (!fresh_)
            return nullptr;
        std::swap(reading_, ready_);
        fresh_ = false;
        return &slots_[reading_];
    }

    std::array<Value, 3> slots_{};
    int writing_ = 0;
    int ready_ = 1;
    int reading_ = 2;
    bool fresh_ = false;
    std::mutex mutex_;
    std::condition_variable published_;
};

} // namespace pelmora::media
