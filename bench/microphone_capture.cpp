// The microphone service's buffer processing (level, checks, streaming conversion, append under
// the recording lock) on 60 s of 48 kHz stereo in 1024-frame buffers, beside the bare work it
// wraps: the channel mean plus streaming libsoxr on the same buffers. Both run in every
// iteration; "ratio" is the bare time over the service's (1 means no overhead). Both must yield
// the minute's 960,000 samples, or the benchmark fails.
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <soxr.h>

#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StartedTask.h"

namespace {

using namespace nuvlo;
using namespace nuvlo::platform::audio;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t bufferFrames = 1024;
constexpr std::size_t totalFrames = 60 * 48000;
constexpr std::size_t convertedSamples = totalFrames / 3;

std::vector<PCMBuffer> minuteOfStereo()
{
    const auto format = *AudioFormat::float32(48000, 2);
    std::vector<PCMBuffer> buffers;
    for (std::size_t start = 0; start < totalFrames; start += bufferFrames) {
        const auto frames = std::uint32_t(std::min<std::size_t>(bufferFrames, totalFrames - start));
        auto buffer = *PCMBuffer::make(format, frames);
        buffer.setFrameLength(frames);
        for (std::uint32_t f = 0; f < frames; ++f) {
            const double t = double(start + f) / 48000;
            buffer.channel(0)[f] = float(0.3 * std::sin(2 * 3.14159265358979 * 440 * t));
            buffer.channel(1)[f] = float(0.2 * std::sin(2 * 3.14159265358979 * 660 * t));
        }
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

std::size_t bareConversion(const std::vector<PCMBuffer>& buffers)
{
    const auto io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_t converter = soxr_create(48000, 16000, 1, nullptr, &io, &quality, nullptr);
    std::vector<float> mono(bufferFrames);
    std::vector<float> output(bufferFrames);
    std::size_t produced = 0;
    for (const auto& buffer : buffers) {
        const auto frames = buffer.frameLength();
        for (std::uint32_t f = 0; f < frames; ++f)
            mono[f] = (buffer.channel(0)[f] + buffer.channel(1)[f]) / 2;
        std::size_t done = 0;
        soxr_process(converter, mono.data(), frames, nullptr, output.data(), output.size(), &done);
        produced += done;
    }
    std::size_t done = 0;
    do {
        soxr_process(converter, nullptr, 0, nullptr, output.data(), output.size(), &done);
        produced += done;
    } while (done == output.size());
    soxr_delete(converter);
    return produced;
}

void microphoneBufferProcessing(benchmark::State& state)
{
    nuvlo::testing::PlatformTestEnvironment env;
    const auto buffers = minuteOfStereo();
    double serviceSeconds = 0;
    double bareSeconds = 0;
    bool serviceFirst = true;
    // One service records again and again, as a feature's does.
    auto capture = AudioCaptureService::make(nullptr, nullptr);
    for (auto _ : state) {
        nuvlo::testing::StartedTask<void> started(capture->startRecording("agentTask"));
        env.settle();

        const auto runService = [&] {
            const auto begin = Clock::now();
            for (const auto& buffer : buffers)
                capture->processAudioBuffer(buffer, buffer.format());
            serviceSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
        };
        std::size_t bareProduced = 0;
        const auto runBare = [&] {
            const auto begin = Clock::now();
            bareProduced = bareConversion(buffers);
            bareSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
        };
        // Alternating the order keeps warm caches from favouring either side.
        if (serviceFirst) {
            runService();
            runBare();
        } else {
            runBare();
            runService();
        }
        serviceFirst = !serviceFirst;
        env.settle();
        capture->stopRecording(false, std::nullopt, std::nullopt);
        const auto serviceProduced = capture->recordingData().size() / sizeof(float);
        env.settle();
        if (bareProduced != convertedSamples || serviceProduced != convertedSamples) {
            state.SkipWithError(("produced " + std::to_string(bareProduced) + " bare and " + std::to_string(serviceProduced)
                                 + " service samples")
                                    .c_str());
            break;
        }
    }
    capture.reset();
    env.settle();
    const double iterations = double(state.iterations());
    state.counters["service_ms"] = serviceSeconds / iterations * 1000;
    state.counters["bare_ms"] = bareSeconds / iterations * 1000;
    state.counters["ratio"] = bareSeconds / serviceSeconds;
}

BENCHMARK(microphoneBufferProcessing)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
