#include "App/Meeting/Recorder/NumberedCapture.h"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "App/Meeting/Recorder/SystemAudioChunkSender.h"

namespace nuvlo::testing {

namespace {

// Sample i of a capture: a value that differs from its neighbours, so misplaced audio shows.
std::int16_t numberedSample(std::uint64_t index)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((index * 2654435761u) >> 13));
}

std::vector<float> numberedFloats(std::uint64_t first, std::size_t count)
{
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = float(numberedSample(first + i)) / 32768.0f;
    return samples;
}

} // namespace

bool NumberedCapture::deliverMicrophone(platform::headless::HeadlessAudioEngine& engine, std::uint32_t frames,
                                        std::optional<runtime::TimePoint> firstFrameCaptured)
{
    auto format = platform::audio::AudioFormat::float32(16'000, 1);
    auto buffer = platform::audio::PCMBuffer::make(*format, frames);
    buffer->setFrameLength(frames);
    const auto samples = numberedFloats(nextMicrophoneSample_, frames);
    std::copy(samples.begin(), samples.end(), buffer->channel(0));
    nextMicrophoneSample_ += frames;
    return deliverOnDeviceThread(engine, *buffer, firstFrameCaptured);
}

bool NumberedCapture::deliverOnDeviceThread(platform::headless::HeadlessAudioEngine& engine,
                                            const platform::audio::PCMBuffer& buffer,
                                            std::optional<runtime::TimePoint> firstFrameCaptured)
{
    std::promise<bool> delivered;
    auto outcome = delivered.get_future();
    std::thread audioThread([&] { delivered.set_value(engine.deliver(buffer, firstFrameCaptured)); });
    if (outcome.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fputs("The device's thread never came back from the microphone's tap.\n", stderr);
        std::abort();
    }
    audioThread.join();
    return outcome.get();
}

bool NumberedCapture::deliverSystemCycle(platform::headless::HeadlessProcessAudio& audio, platform::audio::AudioObjectID device,
                                         const platform::audio::AudioStreamBasicDescription& format)
{
    const auto count = std::size_t(format.mSampleRate / 10) * format.mChannelsPerFrame;
    const auto samples = numberedFloats(nextSystemSample_, count);
    nextSystemSample_ += count;
    std::string bytes(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float));
    bool handed = false;
    std::thread deviceThread([&] { handed = audio.deliverCycle(device, {{format.mChannelsPerFrame, std::move(bytes)}}); });
    deviceThread.join();
    return handed;
}

std::string NumberedCapture::microphoneBytes() const
{
    std::string bytes;
    for (std::uint64_t index = 0; index < nextMicrophoneSample_; ++index) {
        const auto value = static_cast<std::uint16_t>(numberedSample(index));
        bytes.push_back(static_cast<char>(value & 0xFF));
        bytes.push_back(static_cast<char>(value >> 8));
    }
    return bytes;
}

std::string NumberedCapture::systemBytes() const
{
    const auto samples = numberedFloats(0, nextSystemSample_);
    return meeting::SystemAudioChunkSender::int16Samples(
        std::string_view(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float)));
}

} // namespace nuvlo::testing
