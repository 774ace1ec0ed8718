// The tap recorder's cycle path (extract, meter, WAV backup, rate estimate, 16 kHz conversion)
// beside the bare libraries doing the same work on the same cycles: streaming libsoxr plus
// libsndfile appends with the header kept up to date. Also the cost of that header upkeep
// against plain appends.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>
#include <soxr.h>
#include <sndfile.h>

#include "Services/AudioProcessing/TapRecorderCore.h"
#include "Support/PlatformTestEnvironment.h"

namespace {

using namespace nuvlo;
using namespace nuvlo::platform::audio;

constexpr std::size_t framesPerCycle = 480;

std::vector<float> interleavedCycle()
{
    std::vector<float> samples(framesPerCycle * 2);
    for (std::size_t f = 0; f < framesPerCycle; ++f)
        samples[2 * f] = samples[2 * f + 1] = float(0.25 * std::sin(2 * 3.14159265 * 440 * double(f) / 48000));
    return samples;
}

void recorderCyclePath(benchmark::State& state)
{
    nuvlo::testing::PlatformTestEnvironment env;
    const auto format = *AudioFormat::fromStreamDescription(AudioStreamBasicDescription::float32(48000, 2, true));
    auto core = std::make_shared<audio::TapRecorderCore>("bench", audio::TapRecorderCore::Behaviour{"Player", "bench", true});
    std::size_t delivered = 0;
    core->onAudioDataAvailable = [&delivered](const std::string& bytes) { delivered += bytes.size(); };
    core->begin(format, std::make_unique<audio::WAVBackupFile>(env.home() / "bench.wav", 48000, 2));
    core->setRecording(true);
    auto block = core->ioBlock(format);
    auto samples = interleavedCycle();
    AudioBufferList input{{AudioBuffer{2, std::uint32_t(samples.size() * sizeof(float)), samples.data()}}};
    AudioBufferList output;
    const AudioTimeStamp time{};
    std::size_t cycles = 0;
    for (auto _ : state) {
        // Called here directly: nothing else touches the recorder's queue state meanwhile.
        block(time, input, time, output, time);
        if (++cycles % 1000 == 0)
            env.runUntilIdle();
    }
    core->finish();
    env.runUntilIdle();
    benchmark::DoNotOptimize(delivered);
    state.SetItemsProcessed(std::int64_t(cycles));
}
BENCHMARK(recorderCyclePath)->Unit(benchmark::kMicrosecond);

void rawSoxrPlusSndfile(benchmark::State& state)
{
    nuvlo::testing::TemporaryDirectory folder;
    const auto path = folder.path() / "raw.wav";
    SF_INFO info{48000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, 0, 0};
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    const auto io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_t converter = soxr_create(48000, 16000, 1, nullptr, &io, &quality, nullptr);
    auto samples = interleavedCycle();
    std::vector<float> mono(framesPerCycle), out(framesPerCycle);
    for (auto _ : state) {
        sf_writef_float(file, samples.data(), framesPerCycle);
        for (std::size_t f = 0; f < framesPerCycle; ++f)
            mono[f] = (samples[2 * f] + samples[2 * f + 1]) / 2;
        std::size_t done = 0, produced = 0;
        soxr_process(converter, mono.data(), framesPerCycle, &done, out.data(), out.size(), &produced);
        benchmark::DoNotOptimize(produced);
    }
    soxr_delete(converter);
    sf_close(file);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(rawSoxrPlusSndfile)->Unit(benchmark::kMicrosecond);

void wavAppend(benchmark::State& state)
{
    nuvlo::testing::TemporaryDirectory folder;
    const auto path = folder.path() / "append.wav";
    SF_INFO info{48000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, 0, 0};
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, state.range(0) ? SF_TRUE : SF_FALSE);
    auto samples = interleavedCycle();
    for (auto _ : state)
        sf_writef_float(file, samples.data(), framesPerCycle);
    sf_close(file);
    state.SetLabel(state.range(0) ? "header kept up to date" : "plain appends");
}
BENCHMARK(wavAppend)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
