#include "Services/AudioProcessing/TapRecorderCore.h"

#include <algorithm>
#include <future>

#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"
#include "Services/AudioProcessing/AudioLevelNormalizer.h"
#include "Services/AudioProcessing/RawAudioBufferListExtractor.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::audio {

using namespace platform::audio;

namespace {

constexpr float meterSmoothingFactor = 0.15f;
constexpr float maxAudioLevelJump = 0.3f;
constexpr int meterUpdateDivider = 3;
constexpr int maxPCMBufferCreationFailures = 5;

float calculateAudioLevel(const PCMBuffer& buffer)
{
    const auto frames = buffer.frameLength();
    const auto channels = buffer.format().channelCount;
    float sum = 0;
    for (std::uint32_t c = 0; c < channels; ++c) {
        const float* samples = buffer.channel(c);
        for (std::uint32_t f = 0; f < frames; ++f)
            sum += samples[f] * samples[f];
    }
    return AudioLevelNormalizer::normalizedLevel(sum, long(frames) * long(channels));
}

} // namespace

TapRecorderCore::TapRecorderCore(std::string queueLabel, Behaviour behaviour)
    : queueLabel_(std::move(queueLabel))
    , behaviour_(std::move(behaviour))
    , queue_(boost::asio::make_strand(runtime::Runtime::current().backgroundExecutor()))
{
}

void TapRecorderCore::syncOnQueue(std::function<void()> work)
{
    if (queue_.running_in_this_thread()) {
        work();
        return;
    }
    std::packaged_task<void()> task(std::move(work));
    auto done = task.get_future();
    boost::asio::post(queue_, [&task] { task(); });
    done.get();
}

void TapRecorderCore::begin(const AudioFormat& format, std::unique_ptr<WAVBackupFile> backup)
{
    boost::asio::post(queue_, [self = shared_from_this(), rate = format.sampleRate, backup = std::move(backup)]() mutable {
        self->takesCycles_ = true;
        self->rateEstimator_.reset(rate);
        self->backup_ = std::move(backup);
        self->pcmBufferCreationFailureCount_ = 0;
        self->hasReportedPCMBufferCreationFailure_ = false;
        self->convertedSeconds_ = 0;
        self->handedOnSeconds_ = 0;
    });
    unfinished_.store(true);
}

AudioDeviceIOBlock TapRecorderCore::ioBlock(const AudioFormat& format)
{
    return [weak = weak_from_this(), format](const AudioTimeStamp&, const AudioBufferList& input,
                                             const AudioTimeStamp& inputTime, AudioBufferList&, const AudioTimeStamp&) {
        // A cycle handed over before the stop is still recorded: the stop's end comes after it.
        auto self = weak.lock();
        if (!self || !self->takesCycles_)
            return;
        self->handleCycle(format, input, double(inputTime.mHostTime) * 1e-9);
    };
}

void TapRecorderCore::handleCycle(const AudioFormat& format, const AudioBufferList& input, double capturedFrom)
{
    const auto interleaved = RawAudioBufferListExtractor::extractInto(format, input, cycleBuffer_);
    if (!interleaved) {
        handleUnreadableCycle();
        return;
    }
    if (pcmBufferCreationFailureCount_ > 0) {
        pcmBufferCreationFailureCount_ = 0;
        hasReportedPCMBufferCreationFailure_ = false;
    }
    const auto& buffer = *cycleBuffer_;
    meter(buffer);
    if (backup_) {
        // The tap's own interleaved floats are the backup's frames when the shapes agree.
        const bool asTheyAre = !interleaved->empty() && backup_->channelCount() == buffer.format().channelCount;
        if (auto error = asTheyAre ? backup_->append(*interleaved) : backup_->append(buffer); error && behaviour_.logContext)
            DevLogger::shared().error("Failed to write audio buffer: " + *error, *behaviour_.logContext);
    }
    if (onAudioDataAvailable || !behaviour_.convertOnlyForConsumer)
        deliver(buffer, capturedFrom);
}

void TapRecorderCore::handleUnreadableCycle()
{
    if (!behaviour_.failureReportName)
        return;
    pcmBufferCreationFailureCount_ += 1;
    if (pcmBufferCreationFailureCount_ < maxPCMBufferCreationFailures || hasReportedPCMBufferCreationFailure_)
        return;
    hasReportedPCMBufferCreationFailure_ = true;
    const auto message = "Could not read audio buffers from " + *behaviour_.failureReportName + ".";
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak = weak_from_this(), message] {
        if (auto self = weak.lock(); self && self->onRecordingFailure)
            self->onRecordingFailure(message);
    });
}

void TapRecorderCore::meter(const PCMBuffer& buffer)
{
    const float raw = calculateAudioLevel(buffer);
    const float step = std::clamp(raw - previousLevel_, -maxAudioLevelJump, maxAudioLevelJump);
    const float level = previousLevel_ * (1 - meterSmoothingFactor) + (previousLevel_ + step) * meterSmoothingFactor;
    previousLevel_ = level;
    meterUpdateCounter_ = (meterUpdateCounter_ + 1) % meterUpdateDivider;
    if (meterUpdateCounter_ == 0)
        publishLevel(level);
}

void TapRecorderCore::publishLevel(float level)
{
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak = weak_from_this(), level] {
        if (auto self = weak.lock())
            self->audioLevel_.set(level);
    });
}

void TapRecorderCore::deliver(const PCMBuffer& buffer, double capturedFrom)
{
    const double estimate = rateEstimator_.observe(buffer.frameLength());
    std::optional<std::string> data;
    double rate = buffer.format().sampleRate;
    if (estimate != rate) {
        if (auto relabeled = buffer.relabeled(estimate)) {
            data = resampler_.resampledData(*relabeled);
            rate = estimate;
        } else {
            data = resampler_.resampledData(buffer);
        }
    } else {
        data = resampler_.resampledData(buffer);
    }
    lastCapturedUntil_ = capturedFrom + double(buffer.frameLength()) / rate;
    convertedSeconds_ += double(buffer.frameLength()) / rate;
    if (data)
        handOn(*data, lastCapturedUntil_);
}

void TapRecorderCore::handOn(const std::string& block, double capturedUntil)
{
    if (block.empty())
        return;
    // The block's last sample is what the converter holds back older than the cycle's last frame.
    handedOnSeconds_ += double(block.size() / sizeof(float)) / resampler_.outputFormat().sampleRate;
    if (onAudioDataAvailable)
        onAudioDataAvailable(block, capturedUntil - std::max(0.0, convertedSeconds_ - handedOnSeconds_));
}

void TapRecorderCore::endOnQueue()
{
    takesCycles_ = false;
    backup_.reset();
    // The next recording starts a fresh stream rather than after this one's tail.
    handOn(resampler_.drain(), lastCapturedUntil_);
    previousLevel_ = 0;
    publishLevel(0);
}

void TapRecorderCore::end()
{
    if (isRecording_.exchange(false))
        boost::asio::post(queue_, [self = shared_from_this()] { self->endOnQueue(); });
}

void TapRecorderCore::finish(const std::function<void()>& stopTap)
{
    if (isRecording_.exchange(false)) {
        // The tap's own invalidation finds the recording ended already: its end comes after the
        // tap's last cycle.
        stopTap();
        boost::asio::post(queue_, [self = shared_from_this()] { self->endOnQueue(); });
    }
    if (unfinished_.exchange(false))
        syncOnQueue([] {});
}

void TapRecorderCore::detach()
{
    onRecordingFailure = nullptr;
    isRecording_.store(false);
    syncOnQueue([this] {
        onAudioDataAvailable = nullptr;
        endOnQueue();
    });
}

} // namespace nuvlo::audio
