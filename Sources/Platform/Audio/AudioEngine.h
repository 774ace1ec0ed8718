// The microphone's audio engine: the input node's bus-0 format, a tap on that bus that delivers
// captured buffers on the engine's audio thread, and the engine's own life (prepare, start,
// pause). The engine calls are made from one serial queue at a time; the configuration-change
// handler may be called on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/Audio/AudioBufferList.h"
#include "Platform/Audio/AudioPlayerNode.h"
#include "Platform/Audio/PCMBuffer.h"

namespace nuvlo::platform::audio {

class AudioEngine {
public:
    // One captured buffer, the format the tap was installed with and when the buffer's first
    // frame was captured (its host time); on the audio thread.
    using TapBlock = std::function<void(const PCMBuffer&, const AudioFormat&, const AudioTimeStamp&)>;

    virtual ~AudioEngine() = default;

    // The input node's format on bus 0; a rate of 0 or no channels while the device has none.
    virtual AudioFormat inputFormat() = 0;
    // Whether a converter from `from` to `to` can be made.
    virtual bool canConvert(const AudioFormat& from, const AudioFormat& to) = 0;

    // At most one tap: installing replaces nothing, so callers remove the old one first.
    virtual void installTap(std::uint32_t bufferSize, const AudioFormat& format, TapBlock block) = 0;
    // Harmless when no tap is installed. Once it returns, no new delivery starts.
    virtual void removeTap() = 0;

    virtual void prepare() = 0;
    // Throws the engine's error when it cannot start.
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual bool isRunning() const = 0;

    // Called, on any thread, each time the engine's audio configuration changes (the engine may
    // have stopped). One handler; an empty one removes it.
    virtual void setConfigurationChangeHandler(std::function<void()> handler) = 0;

    // Voice processing (echo cancellation) on the input node; throws the system's error when it
    // cannot be switched on.
    virtual void setVoiceProcessingEnabled(bool enabled) = 0;
    // How much other applications' audio is lowered while voice processing runs (system 14 or later).
    enum class DuckingLevel { defaultLevel, minimum, mid, maximum };
    struct OtherAudioDucking {
        bool advancedDucking = false;
        DuckingLevel level = DuckingLevel::defaultLevel;
        bool operator==(const OtherAudioDucking&) const = default;
    };
    virtual void setOtherAudioDucking(OtherAudioDucking ducking) = 0;
    // The rate the output node takes in.
    virtual double outputSampleRate() = 0;
    // A player attached to the engine and connected to its main mixer in `format`.
    virtual std::shared_ptr<AudioPlayerNode> attachPlayer(const AudioFormat& format) = 0;
};

class AudioEngineFactory {
public:
    virtual ~AudioEngineFactory() = default;
    virtual std::shared_ptr<AudioEngine> makeEngine() = 0;
};

} // namespace nuvlo::platform::audio
