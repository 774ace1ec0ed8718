// The audio end of a voice session: the microphone (with echo cancellation whenever it can be
// switched on) converted and framed for the socket with its level, and the assistant's speech
// played as it arrives, with a report when each speech starts and when all of it has been heard.
// Main thread only; the capture path runs on the engine's audio thread and touches only its
// run's converter, the meter and the sink.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "App/VoiceMode/VoiceFrameSink.h"
#include "App/VoiceMode/VoiceLevelMeter.h"
#include "Platform/Audio/PCMBuffer.h"

namespace nuvlo::platform::audio {
class AudioEngine;
class AudioPlayerNode;
} // namespace nuvlo::platform::audio

namespace nuvlo::audio {
class ValidationSyntheticAudioCaptureSource;
}

namespace nuvlo {

class VoiceCaptureConverter;

class VoiceAudioEngine : public std::enable_shared_from_this<VoiceAudioEngine> {
public:
    class EngineError : public std::runtime_error {
    public:
        enum class Kind { engineFailed, microphoneDenied };
        static EngineError engineFailed(const std::string& message) { return {Kind::engineFailed, message}; }
        static EngineError microphoneDenied();
        Kind kind() const { return kind_; }

    private:
        EngineError(Kind kind, const std::string& text)
            : std::runtime_error(text)
            , kind_(kind)
        {
        }
        Kind kind_;
    };

    static constexpr std::uint32_t tapBufferFrames = 2048;
    static constexpr double playbackSampleRate = 24000;

    VoiceAudioEngine();
    ~VoiceAudioEngine();

    std::function<void(std::uint32_t speechID)> onPlaybackStarted;
    std::function<void(std::uint32_t speechID)> onPlaybackIdle;
    std::function<void()> onConfigurationChange;

    VoiceLevelMeter& levelMeter() { return *levelMeter_; }
    VoiceFrameSink& frameSink() { return *frameSink_; }
    bool isRunning() const { return isRunning_; }
    bool echoCancellationActive() const { return echoCancellationActive_; }
    // Speeches with a playback record now, in no set order.
    std::vector<std::uint32_t> activeSpeechIDs() const;

    // At once when running; fails with EngineError.
    boost::asio::awaitable<void> start();
    void stop();

    void enqueuePlayback(std::uint32_t speechID, const std::string& pcm);
    void speechEnded(std::uint32_t speechID);
    void stopPlayback();

private:
    struct PlaybackProgress {
        int scheduled = 0;
        int finished = 0;
        bool ended = false;
    };

    // With a fixture, the fixture takes the microphone's place.
    void startEngine(bool echoCancellation, std::shared_ptr<audio::ValidationSyntheticAudioCaptureSource> fixture = nullptr);
    void chunkFinished(std::uint32_t speechID, std::uint64_t generation);
    void evaluateIdleness(std::uint32_t speechID);

    std::shared_ptr<VoiceLevelMeter> levelMeter_ = std::make_shared<VoiceLevelMeter>();
    std::shared_ptr<VoiceFrameSink> frameSink_ = std::make_shared<VoiceFrameSink>();
    bool isRunning_ = false;
    bool echoCancellationActive_ = false;
    std::shared_ptr<platform::audio::AudioEngine> engine_;
    std::shared_ptr<platform::audio::AudioPlayerNode> player_;
    bool tapInstalled_ = false;
    std::shared_ptr<audio::ValidationSyntheticAudioCaptureSource> synthetic_;
    std::uint64_t playbackGeneration_ = 0;
    std::map<std::uint32_t, PlaybackProgress> playback_;
    platform::audio::AudioFormat playbackFormat_;
};

} // namespace nuvlo
