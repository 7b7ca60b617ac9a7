// Learns one person's resting face while they are tracked, with no set-up step.
//
// It starts from the first frame and afterwards follows slow changes. A face may already talk or
// blink when it is first seen, so a measure that expressions move one way rests towards the other
// side of what it shows (the mouth at its most shut, the eyes at their most open), not in its middle.
// After the first two seconds a measure only counts as resting when it lies near the present resting
// value, so an expression held for a while (a smile, shut eyes, an open mouth) is not learned as the
// resting face; only one held far longer than any expression is. Resting values stay within a
// person's range of the canonical face's.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "modules/quorvel/face_features.h"

namespace pelmora::quorvel {

class RestingFace {
public:
    explicit RestingFace(const FaceFeatures& prior);

    void observe(const FaceFeatures& present, std::uint64_t timestampMicroseconds);
    // Takes the present face as the resting one, as if it had been seen at rest all along.
    void takeAsResting(const FaceFeatures& present, std::uint64_t timestampMicroseconds);

    const FaceFeatures& resting() const { return resting_; }

private:
    struct History {
        std::vector<float> samples; // a ring
        std::size_t next = 0;
        std::optional<std::uint64_t> lastAccepted;
    };

    void accept(int feature, float value, std::uint64_t timestampMicroseconds, bool settling);
    float bounded(int feature, float value) const;

    FaceFeatures prior_;
    FaceFeatures resting_;
    std::vector<History> histories_;
    std::optional<std::uint64_t> firstSample_;
    std::optional<std::uint64_t> lastSample_;
};

} // namespace pelmora::quorvel
