#include "Support/AudioCaptureTest.h"

#include <cstring>
#include <thread>

#include <sndfile.h>
#include <soxr.h>

#include "Platform/Runtime/Cancellation.h"

namespace nuvlo::testing {

using namespace platform::audio;

std::filesystem::path spokenFixturePath() { return std::filesystem::path(NUVLO_BUILD_DIR) / "fixtures/spoken-48k-stereo.wav"; }

SoundFileContents readSoundFile(const std::filesystem::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> interleaved(std::size_t(info.frames * info.channels));
    const auto read = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    SoundFileContents contents{double(info.samplerate), std::vector<std::vector<float>>(std::size_t(info.channels))};
    for (int c = 0; c < info.channels; ++c)
        for (sf_count_t f = 0; f < read; ++f)
            contents.channels[std::size_t(c)].push_back(interleaved[std::size_t(f * info.channels + c)]);
    return contents;
}

std::vector<PCMBuffer> buffersOf(const SoundFileContents& contents, std::uint32_t frames)
{
    const auto format = *AudioFormat::float32(contents.sampleRate, std::uint32_t(contents.channels.size()));
    std::vector<PCMBuffer> buffers;
    for (std::size_t start = 0; start < contents.frames(); start += frames) {
        const auto length = std::uint32_t(std::min<std::size_t>(frames, contents.frames() - start));
        auto buffer = *PCMBuffer::make(format, length);
        buffer.setFrameLength(length);
        for (std::size_t c = 0; c < contents.channels.size(); ++c)
            std::copy_n(contents.channels[c].begin() + std::ptrdiff_t(start), length, buffer.channel(std::uint32_t(c)));
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

std::vector<PCMBuffer> sineBuffers(double frequency, double amplitude, double rate, std::uint32_t channels,
                                   std::size_t frames, std::uint32_t bufferFrames)
{
    SoundFileContents contents{rate, std::vector<std::vector<float>>(channels, std::vector<float>(frames))};
    for (std::size_t i = 0; i < frames; ++i)
        for (auto& channel : contents.channels)
            channel[i] = float(amplitude * std::sin(2 * 3.14159265358979323846 * frequency * double(i) / rate));
    return buffersOf(contents, bufferFrames);
}

std::vector<float> oneShotConversion(const SoundFileContents& contents)
{
    std::vector<float> mean(contents.frames(), 0.0f);
    for (const auto& channel : contents.channels)
        for (std::size_t i = 0; i < mean.size(); ++i)
            mean[i] += channel[i];
    for (auto& sample : mean)
        sample /= float(contents.channels.size());
    std::vector<float> output(std::size_t(double(mean.size()) * 16000 / contents.sampleRate) + 64);
    std::size_t produced = 0;
    const auto io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_oneshot(contents.sampleRate, 16000, 1, mean.data(), mean.size(), nullptr, output.data(), output.size(),
                 &produced, &io, &quality, nullptr);
    output.resize(produced);
    return output;
}

std::vector<float> floatsOf(const std::string& bytes)
{
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

AudioCaptureTest::AudioCaptureTest() { AudioCaptureService::activeRecordingOwnersByInstance().clear(); }

AudioCaptureTest::~AudioCaptureTest()
{
    env.settle();
    AudioCaptureService::activeRecordingOwnersByInstance().clear();
}

std::shared_ptr<AudioCaptureService> AudioCaptureTest::makeService(bool withSocket)
{
    std::shared_ptr<WebSocketService> socket;
    if (withSocket)
        socket = service().shared_from_this();
    return AudioCaptureService::make(socket, nullptr);
}

std::shared_ptr<platform::headless::HeadlessAudioEngine> AudioCaptureTest::engineOf(std::size_t index) const
{
    return platform->audioEngines->engines().at(index);
}

void AudioCaptureTest::connectQuietly()
{
    WebSocketScript script;
    script.echo = false;
    backend->scriptWebSocket("/ws", script);
    connect();
}

std::unique_ptr<StartedTask<void>> AudioCaptureTest::start(AudioCaptureService& service, std::optional<std::string> flow)
{
    auto task = std::make_unique<StartedTask<void>>(service.startRecording(std::move(flow)));
    env.settle();
    return task;
}

void AudioCaptureTest::deliverFromAudioThread(platform::headless::HeadlessAudioEngine& engine,
                                              const std::vector<PCMBuffer>& buffers)
{
    std::thread audioThread([&engine, &buffers] {
        for (const auto& buffer : buffers)
            engine.deliver(buffer);
    });
    audioThread.join();
    env.settle();
}

std::string AudioCaptureTest::failureText(const StartedTask<void>& task)
{
    try {
        if (task.error())
            std::rethrow_exception(task.error());
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(none)";
}

bool AudioCaptureTest::endedWithCancellation(const StartedTask<void>& task)
{
    return task.failed() && runtime::isCancellation(task.error());
}

} // namespace nuvlo::testing
