// A microphone engine with no device behind it. Tests script the input format per read (the
// last one repeats), refuse conversions, fail starts, push captured buffers from their own
// thread, change the configuration from any thread, and read what the engine was asked to do.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/Audio/AudioEngine.h"
#include "Platform/Headless/HeadlessAudioPlayerNode.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::platform::headless {

class HeadlessAudioEngine final : public audio::AudioEngine {
public:
    struct Counts {
        int inputFormatReads = 0;
        int tapInstalls = 0;
        int tapRemovals = 0;
        int prepares = 0;
        int starts = 0; // starts of a stopped engine
        int pauses = 0;
        bool operator==(const Counts&) const = default;
    };

    HeadlessAudioEngine();

    audio::AudioFormat inputFormat() override;
    bool canConvert(const audio::AudioFormat& from, const audio::AudioFormat& to) override;
    void installTap(std::uint32_t bufferSize, const audio::AudioFormat& format, TapBlock block) override;
    void removeTap() override;
    void prepare() override;
    void start() override;
    void pause() override;
    bool isRunning() const override;
    void setConfigurationChangeHandler(std::function<void()> handler) override;
    void setVoiceProcessingEnabled(bool enabled) override;
    void setOtherAudioDucking(OtherAudioDucking ducking) override;
    double outputSampleRate() override;
    std::shared_ptr<audio::AudioPlayerNode> attachPlayer(const audio::AudioFormat& format) override;

    // Switching voice processing on throws a runtime_error with this text while it is set.
    void setVoiceProcessingFailure(std::optional<std::string> message);
    void setOutputSampleRate(double rate);
    bool voiceProcessingEnabled() const;
    std::optional<OtherAudioDucking> otherAudioDucking() const;
    // The players attached, oldest first.
    std::vector<std::shared_ptr<HeadlessAudioPlayerNode>> players() const;

    // The formats the next reads answer, in order; the last one stays (48 kHz mono float at first).
    void scriptInputFormats(std::vector<audio::AudioFormat> formats);
    void setRefusesConversion(bool refuses);
    // Starts throw a runtime_error with this text while it is set.
    void setStartFailure(std::optional<std::string> message);
    // While held, a pause waits (the engine still running) until it is let go, as a slow device's does.
    void holdPauses(bool held);

    // Hands one buffer to the tap now, on the calling thread, as the audio thread would, stamped
    // with when its first frame was captured: by default the runtime clock's now less the
    // buffer's frames at its declared rate (now for a rate that gives no such moment). False
    // when no tap is installed or the engine is not running.
    bool deliver(const audio::PCMBuffer& buffer, std::optional<runtime::TimePoint> firstFrameCaptured = std::nullopt);
    // The device changes: the engine stops when `stopsEngine`, then the handler runs on the
    // calling thread.
    void changeConfiguration(bool stopsEngine);

    Counts counts() const;
    bool hasTap() const;
    std::optional<std::uint32_t> tapBufferSize() const;
    bool hasConfigurationChangeHandler() const;

private:
    mutable std::mutex mutex_;
    std::deque<audio::AudioFormat> inputFormats_;
    bool refusesConversion_ = false;
    std::optional<std::string> startFailure_;
    bool running_ = false;
    bool pausesHeld_ = false;
    std::condition_variable pausesReleased_;
    Counts counts_;
    std::optional<std::uint32_t> tapBufferSize_;
    std::function<void()> configurationChangeHandler_;
    std::optional<std::string> voiceProcessingFailure_;
    bool voiceProcessingEnabled_ = false;
    std::optional<OtherAudioDucking> otherAudioDucking_;
    double outputSampleRate_ = 48000;
    std::vector<std::shared_ptr<HeadlessAudioPlayerNode>> players_;

    // Held while a delivery runs, so that once removeTap() returns no delivery is under way.
    mutable std::mutex tapMutex_;
    TapBlock tap_;
    audio::AudioFormat tapFormat_;
};

class HeadlessAudioEngineFactory final : public audio::AudioEngineFactory {
public:
    std::shared_ptr<audio::AudioEngine> makeEngine() override;

    // Every engine made, oldest first.
    std::vector<std::shared_ptr<HeadlessAudioEngine>> engines() const;
    // The input format of the engines made from now on; none for the engine's own.
    void setInputFormat(std::optional<audio::AudioFormat> format);
    // Voice processing fails with this text on the engines made from now on.
    void setVoiceProcessingFailure(std::optional<std::string> message);
    // Starts fail with this text on the engines made from now on.
    void setStartFailure(std::optional<std::string> message);

private:
    mutable std::mutex mutex_;
    std::optional<audio::AudioFormat> inputFormat_;
    std::optional<std::string> voiceProcessingFailure_;
    std::optional<std::string> startFailure_;
    std::vector<std::shared_ptr<HeadlessAudioEngine>> engines_;
};

} // namespace nuvlo::platform::headless
