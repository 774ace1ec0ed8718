// Measures how many frames a stream really delivers per second and snaps the measurement to a
// standard rate, so a source that declares one rate and delivers another is still converted right.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace nuvlo::audio {

class AudioInputRateEstimator {
public:
    using Clock = std::function<std::uint64_t()>; // monotonic nanoseconds

    // The clock defaults to the runtime's.
    explicit AudioInputRateEstimator(double windowSeconds = 1.0, double snapTolerance = 0.12, int confirmCount = 2,
                                     Clock now = {});

    void reset(double declaredSampleRate);
    double observe(std::uint32_t frameCount);
    double estimatedSampleRate() const { return estimatedSampleRate_; }

private:
    void evaluate(double measuredRate);

    double windowSeconds_;
    double snapTolerance_;
    int confirmCount_;
    Clock now_;
    double estimatedSampleRate_ = 48000;
    std::optional<std::uint64_t> windowStart_;
    std::uint64_t windowFrames_ = 0;
    double pendingCandidate_ = 0;
    int pendingStreak_ = 0;
};

} // namespace nuvlo::audio
