// The microphone capture service on the headless engine, against the stand-in's /ws (no echo),
// in virtual time. Tests push captured buffers from a thread of their own, as the audio thread
// would, and wait for it before they settle.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Audio/PCMBuffer.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Support/EventSocketTest.h"
#include "Support/StartedTask.h"

namespace nuvlo::testing {

// A sound file's frames as deinterleaved float channels.
struct SoundFileContents {
    double sampleRate = 0;
    std::vector<std::vector<float>> channels;
    std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// The spoken 48 kHz stereo recording the build makes.
std::filesystem::path spokenFixturePath();
SoundFileContents readSoundFile(const std::filesystem::path& path);
// `contents` cut into buffers of at most `frames` frames.
std::vector<platform::audio::PCMBuffer> buffersOf(const SoundFileContents& contents, std::uint32_t frames);
// A sine of `frames` frames at `rate` in every channel, cut into buffers.
std::vector<platform::audio::PCMBuffer> sineBuffers(double frequency, double amplitude, double rate,
                                                    std::uint32_t channels, std::size_t frames,
                                                    std::uint32_t bufferFrames);
// libsoxr's one conversion of the channel mean of `contents` to 16 kHz, at its highest quality.
std::vector<float> oneShotConversion(const SoundFileContents& contents);
std::vector<float> floatsOf(const std::string& bytes);

class AudioCaptureTest : public EventSocketTest {
protected:
    AudioCaptureTest();
    ~AudioCaptureTest() override;

    // A service on the socket (when `withSocket`) with its own headless engine.
    std::shared_ptr<AudioCaptureService> makeService(bool withSocket = true);
    std::shared_ptr<platform::headless::HeadlessAudioEngine> engineOf(std::size_t index = 0) const;
    // Connects with a /ws peer that sends nothing back.
    void connectQuietly();

    // Starts on the main executor and settles: a healthy start then waits for its first buffer.
    std::unique_ptr<StartedTask<void>> start(AudioCaptureService& service, std::optional<std::string> flow);
    // Hands the buffers to the engine's tap from another thread, then settles.
    void deliverFromAudioThread(platform::headless::HeadlessAudioEngine& engine,
                                const std::vector<platform::audio::PCMBuffer>& buffers);
    // The description of the task's failure, or "(none)".
    static std::string failureText(const StartedTask<void>& task);
    static bool endedWithCancellation(const StartedTask<void>& task);
};

} // namespace nuvlo::testing
