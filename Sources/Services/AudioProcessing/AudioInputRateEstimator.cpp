#include "Services/AudioProcessing/AudioInputRateEstimator.h"

#include <array>
#include <chrono>
#include <cmath>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::audio {

namespace {

constexpr std::array<double, 9> standardRates{8000, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000};

std::uint64_t runtimeNanoseconds()
{
    const auto now = runtime::Runtime::current().clock().now().time_since_epoch();
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

} // namespace

AudioInputRateEstimator::AudioInputRateEstimator(double windowSeconds, double snapTolerance, int confirmCount,
                                                 Clock now)
    : windowSeconds_(windowSeconds)
    , snapTolerance_(snapTolerance)
    , confirmCount_(confirmCount)
    , now_(now ? std::move(now) : Clock(runtimeNanoseconds))
{
}

void AudioInputRateEstimator::reset(double declaredSampleRate)
{
    estimatedSampleRate_ = declaredSampleRate > 0 ? declaredSampleRate : 48000;
    windowStart_.reset();
    windowFrames_ = 0;
    pendingCandidate_ = 0;
    pendingStreak_ = 0;
}

double AudioInputRateEstimator::observe(std::uint32_t frameCount)
{
    const auto now = now_();
    if (!windowStart_) {
        windowStart_ = now;
        windowFrames_ = frameCount;
        return estimatedSampleRate_;
    }
    windowFrames_ += frameCount;
    const double elapsed = now < *windowStart_ ? 0 : double(now - *windowStart_) / 1e9;
    if (elapsed < windowSeconds_)
        return estimatedSampleRate_;
    evaluate(double(windowFrames_) / elapsed);
    windowStart_ = now;
    windowFrames_ = 0;
    return estimatedSampleRate_;
}

void AudioInputRateEstimator::evaluate(double measuredRate)
{
    auto clear = [this] {
        pendingCandidate_ = 0;
        pendingStreak_ = 0;
    };
    if (!(measuredRate > 0))
        return clear();
    double snapped = standardRates[0];
    double deviation = std::abs(measuredRate - snapped) / snapped;
    for (double rate : standardRates) {
        const double candidate = std::abs(measuredRate - rate) / rate;
        if (candidate < deviation) {
            deviation = candidate;
            snapped = rate;
        }
    }
    if (deviation > snapTolerance_ || snapped == estimatedSampleRate_)
        return clear();
    if (snapped == pendingCandidate_) {
        pendingStreak_ += 1;
        if (pendingStreak_ >= confirmCount_) {
            estimatedSampleRate_ = snapped;
            clear();
        }
        return;
    }
    pendingCandidate_ = snapped;
    pendingStreak_ = 1;
}

} // namespace nuvlo::audio
