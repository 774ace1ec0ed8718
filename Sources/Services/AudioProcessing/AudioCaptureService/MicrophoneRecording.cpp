#include "Services/AudioProcessing/AudioCaptureService/MicrophoneRecording.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "Platform/ProcessInfo.h"
#include "Services/AudioProcessing/AudioStreamResampler.h"
#include "Services/AudioProcessing/PlatformNumberText.h"

namespace nuvlo::audio {

using namespace platform::audio;

MicrophoneRecording::MicrophoneRecording(AudioFormat targetFormat, std::shared_ptr<runtime::Clock> clock,
                                         std::shared_ptr<platform::ProcessInfo> processInfo, Handoffs handoffs)
    : targetFormat_(targetFormat)
    , clock_(std::move(clock))
    , processInfo_(std::move(processInfo))
    , handoffs_(std::move(handoffs))
{
}

MicrophoneRecording::~MicrophoneRecording() = default;

void MicrophoneRecording::begin()
{
    std::lock_guard lock(mutex_);
    // A minute of room up front: its pages are only touched as samples arrive, and the room
    // stays for the next recording, so a recording of up to a minute never moves its samples.
    data_.clear();
    data_.reserve(reservedBytes);
    resampler_ = std::make_unique<AudioStreamResampler>();
    firstBufferPending_ = true;
}

void MicrophoneRecording::setRecording(bool recording)
{
    std::lock_guard lock(mutex_);
    appending_ = recording;
    isRecording_.store(recording);
}

void MicrophoneRecording::finish()
{
    std::lock_guard lock(mutex_);
    appending_ = false;
    isRecording_.store(false);
    if (resampler_)
        data_ += resampler_->drain();
    resampler_.reset();
}

void MicrophoneRecording::clear()
{
    std::lock_guard lock(mutex_);
    data_.clear();
}

std::string MicrophoneRecording::data() const
{
    std::lock_guard lock(mutex_);
    return data_;
}

bool MicrophoneRecording::hasAudio() const
{
    std::lock_guard lock(mutex_);
    return !data_.empty() || (resampler_ && resampler_->delay() > 0);
}

float MicrophoneRecording::calculateAudioLevel(const PCMBuffer& buffer)
{
    const auto frames = buffer.frameLength();
    if (frames == 0 || buffer.format().channelCount == 0)
        return 0;
    const float* samples = buffer.channel(0);
    float sum = 0;
    for (std::uint32_t i = 0; i < frames; ++i)
        sum += samples[i] * samples[i];
    const float rms = std::sqrt(sum / float(frames));
    const float decibels = 20 * std::log10(rms);
    // A NaN level reads full scale, as the meter's clamp makes it.
    const float mapped = std::isnan(decibels) ? 1.0f : std::min((decibels + 50) / 50, 1.0f);
    return mapped < 0 ? 0 : mapped;
}

void MicrophoneRecording::process(const PCMBuffer& buffer, const AudioFormat& sourceFormat)
{
    if (!isRecording_.load())
        return;
    publishLevelIfDue(buffer);
    {
        std::lock_guard lock(mutex_);
        if (!appending_ || !resampler_)
            return;
        if (!checkConversion(buffer, sourceFormat))
            return;
        if (!resampler_->appendResampledData(buffer, data_)) {
            if (!resampler_->failureDescription().empty())
                print("Conversion error: " + resampler_->failureDescription());
            else
                print("Invalid conversion status or channel data");
            return;
        }
        // Only a start-up waiting for its first buffer listens, so later buffers need not post.
        // The converter holds back its first few milliseconds: the signal follows the first
        // accepted buffer, whether or not samples came out of it yet.
        if (!firstBufferPending_)
            return;
        firstBufferPending_ = false;
    }
    handoffs_.signalBuffer();
}

void MicrophoneRecording::publishLevelIfDue(const PCMBuffer& buffer)
{
    // Metered only when the throttle lets the level out: the rest would be thrown away.
    const double now = std::chrono::duration<double>(clock_->wallNow().time_since_epoch()).count();
    if (now - lastAudioLevelUpdate_.load() < audioLevelUpdateInterval)
        return;
    lastAudioLevelUpdate_.store(now);
    handoffs_.publishLevel(calculateAudioLevel(buffer));
}

bool MicrophoneRecording::checkConversion(const PCMBuffer& buffer, const AudioFormat& sourceFormat)
{
    // The converter is prepared only for a buffer that passes every check: preparing it for a
    // new format drains the running one, and a refused buffer must leave its filter as it was.
    constexpr auto converterFailure = "Failed to create audio converter";
    if (!AudioStreamResampler::accepts(buffer.format())) {
        print(converterFailure);
        return false;
    }
    const double ratio = sourceFormat.sampleRate / targetFormat_.sampleRate;
    if (!(ratio > 0.1 && ratio < 10)) {
        print("Unreasonable sample rate conversion ratio: " + platformDoubleText(ratio));
        print("Source rate: " + platformDoubleText(sourceFormat.sampleRate) + " Hz");
        print("Target rate: " + platformDoubleText(targetFormat_.sampleRate) + " Hz");
        return false;
    }
    if (std::trunc(double(buffer.frameLength()) / ratio) > double(std::numeric_limits<std::uint32_t>::max()))
        return false;
    const auto& output = resampler_->outputFormat();
    if (output.sampleRate != 16000 || output.channelCount != 1) {
        print("Output buffer has incorrect format:");
        print("- Sample rate: " + platformDoubleText(output.sampleRate) + " Hz");
        print("- Channels: " + std::to_string(output.channelCount));
        return false;
    }
    if (!resampler_->prepare(buffer.format())) {
        print(converterFailure);
        return false;
    }
    return true;
}

void MicrophoneRecording::print(const std::string& line) const
{
    if (processInfo_)
        processInfo_->standardOutput().write(line + "\n");
}

} // namespace nuvlo::audio
