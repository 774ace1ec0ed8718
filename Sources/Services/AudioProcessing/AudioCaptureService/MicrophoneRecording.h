// The recording that the main thread and the audio thread share: the recording flag, the
// samples and the one streaming converter of the recording, behind one lock. Each captured
// buffer is metered, converted to 16 kHz mono float and appended here; the level and the
// first-buffer signal go to the main thread through hand-offs that only post.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/Audio/PCMBuffer.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::platform {
class ProcessInfo;
}

namespace nuvlo::audio {

class AudioStreamResampler;

class MicrophoneRecording {
public:
    struct Handoffs {
        // Both are called on the thread of the buffer and must not block.
        std::function<void(float level)> publishLevel;
        std::function<void()> signalBuffer;
    };

    static constexpr double audioLevelUpdateInterval = 0.1;
    static constexpr std::size_t reservedBytes = 60 * 16000 * sizeof(float);

    MicrophoneRecording(platform::audio::AudioFormat targetFormat, std::shared_ptr<runtime::Clock> clock,
                        std::shared_ptr<platform::ProcessInfo> processInfo, Handoffs handoffs);
    ~MicrophoneRecording();

    // Main thread. A new recording: no samples, a fresh converter; not yet recording.
    void begin();
    void setRecording(bool recording);
    // Stops appending and flushes the converter's tail into the samples.
    void finish();
    void clear();
    std::string data() const;
    // Samples taken in, or input the converter still holds back.
    bool hasAudio() const;
    bool isRecording() const { return isRecording_.load(); }

    // Any thread, one buffer at a time.
    void process(const platform::audio::PCMBuffer& buffer, const platform::audio::AudioFormat& sourceFormat);

    // Level of channel 0 on a decibel scale from −50 dBFS (0) to full scale (1).
    static float calculateAudioLevel(const platform::audio::PCMBuffer& buffer);

private:
    void publishLevelIfDue(const platform::audio::PCMBuffer& buffer);
    // False, with its lines written, when the buffer cannot be converted.
    bool checkConversion(const platform::audio::PCMBuffer& buffer, const platform::audio::AudioFormat& sourceFormat);
    void print(const std::string& line) const;

    const platform::audio::AudioFormat targetFormat_;
    const std::shared_ptr<runtime::Clock> clock_;
    const std::shared_ptr<platform::ProcessInfo> processInfo_;
    const Handoffs handoffs_;
    std::atomic<bool> isRecording_{false};
    std::atomic<double> lastAudioLevelUpdate_{0};

    mutable std::mutex mutex_;
    bool appending_ = false;
    bool firstBufferPending_ = false;
    std::string data_;
    std::unique_ptr<AudioStreamResampler> resampler_;
};

} // namespace nuvlo::audio
