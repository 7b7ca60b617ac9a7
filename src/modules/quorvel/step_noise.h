// How much a signal moves from one frame to the next when it is merely noisy: the median size of
// its recent steps. Most steps of a face are noise even while it talks, so a real movement hardly
// raises it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace pelmora::quorvel {

class StepNoise {
public:
    void add(float value) {
        if (started_) {
            steps_[next_] = std::abs(value - last_);
            next_ = (next_ + 1) % kSteps;
            count_ = std::min(count_ + 1, kSteps);
        }
        started_ = true;
        last_ = value;
    }

    float median() const {
        if (count_ == 0) {
            return 0;
        }
        std::array<float, kSteps> sorted = steps_;
        auto* const end = sorted.begin() + static_cast<std::ptrdiff_t>(count_);
        auto* const middle = sorted.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
        std::nth_element(sorted.begin(), middle, end);
        return *middle;
    }

private:
    static constexpr std::size_t kSteps = 45; // a second and a half of frames

    std::array<float, kSteps> steps_{};
    std::size_t next_ = 0;
    std::size_t count_ = 0;
    float last_ = 0;
    bool started_ = false;
};

} // namespace pelmora::quorvel
