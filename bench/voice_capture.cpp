// The voice capture path (channel 0, streaming resampling to 16 kHz, 16-bit samples, level,
// meter, 1280-sample framing, hand-over to a counting sink) on 10 s of 48 kHz mono in
// 2048-frame buffers, beside the same resampler alone on the same buffers. Both run in every
// iteration; "ratio" is the capture path's time over the resampler's (1 means no overhead).
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "App/VoiceMode/VoiceCaptureConverter.h"
#include "App/VoiceMode/VoiceFrameSink.h"
#include "App/VoiceMode/VoiceLevelMeter.h"

namespace {

using namespace nuvlo;
using namespace nuvlo::platform::audio;
using BenchClock = std::chrono::steady_clock;

constexpr std::uint32_t voiceBufferFrames = 2048;
constexpr std::size_t voiceTotalFrames = 10 * 48000;

std::vector<PCMBuffer> tenSecondsOfMono()
{
    const auto format = *AudioFormat::float32(48000, 1);
    std::vector<PCMBuffer> buffers;
    for (std::size_t start = 0; start < voiceTotalFrames; start += voiceBufferFrames) {
        const auto frames = std::uint32_t(std::min<std::size_t>(voiceBufferFrames, voiceTotalFrames - start));
        auto buffer = *PCMBuffer::make(format, frames);
        buffer.setFrameLength(frames);
        for (std::uint32_t f = 0; f < frames; ++f)
            buffer.channel(0)[f] = float(0.3 * std::sin(2 * 3.14159265358979 * 440 * double(start + f) / 48000));
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

void voiceCapturePath(benchmark::State& state)
{
    const auto buffers = tenSecondsOfMono();
    double captureSeconds = 0;
    double resamplerSeconds = 0;
    bool captureFirst = true;
    for (auto _ : state) {
        std::size_t frames = 0;
        std::size_t resampledBytes = 0;
        const auto runCapture = [&] {
            VoiceCaptureConverter converter;
            VoiceLevelMeter meter;
            VoiceFrameSink sink;
            float lastLevel = 0;
            meter.setHandler([&](float level) { lastLevel = level; });
            sink.setHandler([&](std::string frame) { frames += frame.size() == 2561; });
            const auto begin = BenchClock::now();
            for (const auto& buffer : buffers) {
                auto result = converter.process(buffer);
                meter.update(result.level, std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                             BenchClock::now().time_since_epoch())
                                                             .count()));
                for (auto& frame : result.frames)
                    sink.deliver(std::move(frame));
            }
            captureSeconds += std::chrono::duration<double>(BenchClock::now() - begin).count();
            benchmark::DoNotOptimize(lastLevel);
        };
        const auto runResampler = [&] {
            audio::AudioStreamResampler resampler(audio::AudioStreamResampler::Latency::perBuffer);
            const auto begin = BenchClock::now();
            for (const auto& buffer : buffers)
                resampledBytes += resampler.resampledData(buffer).value_or("").size();
            resamplerSeconds += std::chrono::duration<double>(BenchClock::now() - begin).count();
        };
        // Alternating the order keeps warm caches from favouring either side.
        if (captureFirst) {
            runCapture();
            runResampler();
        } else {
            runResampler();
            runCapture();
        }
        captureFirst = !captureFirst;
        // 10 s at 16 kHz is 125 frames of 1280 samples, less what the converter still holds.
        if (frames < 120 || resampledBytes < 120 * 1280 * sizeof(float)) {
            state.SkipWithError(("framed " + std::to_string(frames) + " frames").c_str());
            break;
        }
    }
    const double iterations = double(state.iterations());
    state.counters["capture_ms"] = captureSeconds / iterations * 1000;
    state.counters["resampler_ms"] = resamplerSeconds / iterations * 1000;
    state.counters["ratio"] = captureSeconds / resamplerSeconds;
}

BENCHMARK(voiceCapturePath)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
