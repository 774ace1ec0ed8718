#include "Platform/Headless/HeadlessAudioEngine.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform::headless {

using namespace platform::audio;

HeadlessAudioEngine::HeadlessAudioEngine()
    : inputFormats_{*AudioFormat::float32(48000, 1)}
{
}

AudioFormat HeadlessAudioEngine::inputFormat()
{
    std::lock_guard lock(mutex_);
    ++counts_.inputFormatReads;
    auto format = inputFormats_.front();
    if (inputFormats_.size() > 1)
        inputFormats_.pop_front();
    return format;
}

bool HeadlessAudioEngine::canConvert(const AudioFormat& from, const AudioFormat& to)
{
    std::lock_guard lock(mutex_);
    return !refusesConversion_ && from.sampleRate > 0 && from.channelCount > 0 && to.sampleRate > 0
           && to.channelCount > 0;
}

void HeadlessAudioEngine::installTap(std::uint32_t bufferSize, const AudioFormat& format, TapBlock block)
{
    {
        std::lock_guard tapLock(tapMutex_);
        if (tap_)
            throw std::logic_error("a tap is already installed on bus 0");
        tap_ = std::move(block);
        tapFormat_ = format;
    }
    std::lock_guard lock(mutex_);
    ++counts_.tapInstalls;
    tapBufferSize_ = bufferSize;
}

void HeadlessAudioEngine::removeTap()
{
    TapBlock removed;
    {
        std::lock_guard tapLock(tapMutex_);
        removed.swap(tap_);
    }
    std::lock_guard lock(mutex_);
    if (removed) {
        ++counts_.tapRemovals;
        tapBufferSize_.reset();
    }
}

void HeadlessAudioEngine::prepare()
{
    std::lock_guard lock(mutex_);
    ++counts_.prepares;
}

void HeadlessAudioEngine::start()
{
    std::lock_guard lock(mutex_);
    if (running_)
        return;
    if (startFailure_)
        throw std::runtime_error(*startFailure_);
    running_ = true;
    ++counts_.starts;
}

void HeadlessAudioEngine::pause()
{
    std::unique_lock lock(mutex_);
    pausesReleased_.wait(lock, [this] { return !pausesHeld_; });
    if (running_)
        ++counts_.pauses;
    running_ = false;
}

void HeadlessAudioEngine::holdPauses(bool held)
{
    {
        std::lock_guard lock(mutex_);
        pausesHeld_ = held;
    }
    pausesReleased_.notify_all();
}

bool HeadlessAudioEngine::isRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

void HeadlessAudioEngine::setConfigurationChangeHandler(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    configurationChangeHandler_ = std::move(handler);
}

void HeadlessAudioEngine::setVoiceProcessingEnabled(bool enabled)
{
    std::lock_guard lock(mutex_);
    if (enabled && voiceProcessingFailure_)
        throw std::runtime_error(*voiceProcessingFailure_);
    voiceProcessingEnabled_ = enabled;
}

void HeadlessAudioEngine::setOtherAudioDucking(OtherAudioDucking ducking)
{
    std::lock_guard lock(mutex_);
    otherAudioDucking_ = ducking;
}

double HeadlessAudioEngine::outputSampleRate()
{
    std::lock_guard lock(mutex_);
    return outputSampleRate_;
}

std::shared_ptr<AudioPlayerNode> HeadlessAudioEngine::attachPlayer(const AudioFormat& format)
{
    auto player = std::make_shared<HeadlessAudioPlayerNode>(format);
    std::lock_guard lock(mutex_);
    players_.push_back(player);
    return player;
}

void HeadlessAudioEngine::setVoiceProcessingFailure(std::optional<std::string> message)
{
    std::lock_guard lock(mutex_);
    voiceProcessingFailure_ = std::move(message);
}

void HeadlessAudioEngine::setOutputSampleRate(double rate)
{
    std::lock_guard lock(mutex_);
    outputSampleRate_ = rate;
}

bool HeadlessAudioEngine::voiceProcessingEnabled() const
{
    std::lock_guard lock(mutex_);
    return voiceProcessingEnabled_;
}

std::optional<AudioEngine::OtherAudioDucking> HeadlessAudioEngine::otherAudioDucking() const
{
    std::lock_guard lock(mutex_);
    return otherAudioDucking_;
}

std::vector<std::shared_ptr<HeadlessAudioPlayerNode>> HeadlessAudioEngine::players() const
{
    std::lock_guard lock(mutex_);
    return players_;
}

void HeadlessAudioEngine::scriptInputFormats(std::vector<AudioFormat> formats)
{
    if (formats.empty())
        throw std::invalid_argument("at least one input format");
    std::lock_guard lock(mutex_);
    inputFormats_.assign(formats.begin(), formats.end());
}

void HeadlessAudioEngine::setRefusesConversion(bool refuses)
{
    std::lock_guard lock(mutex_);
    refusesConversion_ = refuses;
}

void HeadlessAudioEngine::setStartFailure(std::optional<std::string> message)
{
    std::lock_guard lock(mutex_);
    startFailure_ = std::move(message);
}

namespace {

// When the first of the buffer's frames was captured, had it just been captured whole.
runtime::TimePoint capturedAsDelivered(const PCMBuffer& buffer)
{
    const auto now = runtime::Runtime::current().clock().now();
    const double seconds = double(buffer.frameLength()) / buffer.format().sampleRate;
    const double since = std::chrono::duration<double>(now.time_since_epoch()).count();
    if (!(seconds >= 0 && seconds <= since))
        return now;
    return now - std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(seconds));
}

} // namespace

bool HeadlessAudioEngine::deliver(const PCMBuffer& buffer, std::optional<runtime::TimePoint> firstFrameCaptured)
{
    if (!isRunning())
        return false;
    const auto captured = firstFrameCaptured.value_or(capturedAsDelivered(buffer));
    const AudioTimeStamp when{
        0, std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(captured.time_since_epoch()).count())};
    std::lock_guard tapLock(tapMutex_);
    if (!tap_)
        return false;
    tap_(buffer, tapFormat_, when);
    return true;
}

void HeadlessAudioEngine::changeConfiguration(bool stopsEngine)
{
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (stopsEngine)
            running_ = false;
        handler = configurationChangeHandler_;
    }
    if (handler)
        handler();
}

HeadlessAudioEngine::Counts HeadlessAudioEngine::counts() const
{
    std::lock_guard lock(mutex_);
    return counts_;
}

bool HeadlessAudioEngine::hasTap() const
{
    std::lock_guard tapLock(tapMutex_);
    return static_cast<bool>(tap_);
}

std::optional<std::uint32_t> HeadlessAudioEngine::tapBufferSize() const
{
    std::lock_guard lock(mutex_);
    return tapBufferSize_;
}

bool HeadlessAudioEngine::hasConfigurationChangeHandler() const
{
    std::lock_guard lock(mutex_);
    return static_cast<bool>(configurationChangeHandler_);
}

std::shared_ptr<AudioEngine> HeadlessAudioEngineFactory::makeEngine()
{
    auto engine = std::make_shared<HeadlessAudioEngine>();
    std::lock_guard lock(mutex_);
    if (inputFormat_)
        engine->scriptInputFormats({*inputFormat_});
    engine->setVoiceProcessingFailure(voiceProcessingFailure_);
    engine->setStartFailure(startFailure_);
    engines_.push_back(engine);
    return engine;
}

void HeadlessAudioEngineFactory::setInputFormat(std::optional<AudioFormat> format)
{
    std::lock_guard lock(mutex_);
    inputFormat_ = std::move(format);
}

void HeadlessAudioEngineFactory::setVoiceProcessingFailure(std::optional<std::string> message)
{
    std::lock_guard lock(mutex_);
    voiceProcessingFailure_ = std::move(message);
}

void HeadlessAudioEngineFactory::setStartFailure(std::optional<std::string> message)
{
    std::lock_guard lock(mutex_);
    startFailure_ = std::move(message);
}

std::vector<std::shared_ptr<HeadlessAudioEngine>> HeadlessAudioEngineFactory::engines() const
{
    std::lock_guard lock(mutex_);
    return engines_;
}

} // namespace nuvlo::platform::headless
