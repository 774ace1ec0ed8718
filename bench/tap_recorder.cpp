// The tap recorder's cycle path (extract, meter, WAV backup, rate estimate, 16 kHz conversion)
// beside the bare libraries doing the same work on the same cycles: streaming libsoxr in the
// recorder's low-latency configuration plus libsndfile appends with the header kept up to date.
// Also the cost of that header upkeep against plain appends. Each one checks that it did the
// work (the bytes on disk, the samples converted) and fails otherwise: a floor that writes to
// no file measures nothing.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <soxr.h>
#include <sndfile.h>

#include "Services/AudioProcessing/TapRecorderCore.h"
#include "Support/PlatformTestEnvironment.h"
#include "FixedIterations.h"

namespace {

using namespace nuvlo;
using namespace nuvlo::platform::audio;

constexpr std::size_t framesPerCycle = 480;
constexpr std::size_t convertedPerCycle = framesPerCycle / 3;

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
    core->onAudioDataAvailable = [&delivered](const std::string& bytes, double) { delivered += bytes.size(); };
    core->begin(format, std::make_unique<audio::WAVBackupFile>(env.home() / "bench.wav", 48000, 2));
    core->setRecording(true);
    env.settle();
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
    core->finish([] {});
    env.settle();
    state.SetItemsProcessed(std::int64_t(cycles));
    const auto written = std::filesystem::file_size(env.home() / "bench.wav");
    // The stop hands on the converter's tail, so the consumer has every cycle's samples exactly.
    const auto converted = cycles * convertedPerCycle * sizeof(float);
    if (written < cycles * samples.size() * sizeof(float))
        state.SkipWithError(("the backup holds only " + std::to_string(written) + " bytes").c_str());
    else if (delivered != converted)
        state.SkipWithError(("the consumer got " + std::to_string(delivered) + " bytes").c_str());
    state.counters["bytes_written"] = double(written);
    state.counters["samples_delivered"] = double(delivered / sizeof(float));
}
BENCHMARK(recorderCyclePath)->Unit(benchmark::kMicrosecond)->Apply(nuvlo::bench::iterationsFromEnvironment);

// A 48 kHz stereo float WAV file, or nothing with the benchmark failed.
SNDFILE* openFloorFile(benchmark::State& state, const std::filesystem::path& path, bool updateHeader)
{
    SF_INFO info{
        .frames = 0, .samplerate = 48000, .channels = 2, .format = SF_FORMAT_WAV | SF_FORMAT_FLOAT, .sections = 0, .seekable = 0};
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        state.SkipWithError((std::string("sf_open: ") + sf_strerror(nullptr)).c_str());
        return nullptr;
    }
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, updateHeader ? SF_TRUE : SF_FALSE);
    return file;
}

// Closes the file and fails the benchmark unless every cycle's frames reached the disk.
void closeFloorFile(benchmark::State& state, SNDFILE* file, const std::filesystem::path& path, sf_count_t framesWritten)
{
    sf_close(file);
    const auto expected = std::uintmax_t(state.iterations()) * framesPerCycle * 2 * sizeof(float);
    const auto written = std::filesystem::file_size(path);
    if (framesWritten != sf_count_t(state.iterations() * framesPerCycle) || written < expected)
        state.SkipWithError(("wrote " + std::to_string(written) + " bytes of " + std::to_string(expected)).c_str());
    state.counters["bytes_written"] = double(written);
}

void rawSoxrPlusSndfile(benchmark::State& state)
{
    nuvlo::testing::TemporaryDirectory folder;
    const auto path = folder.path() / "raw.wav";
    SNDFILE* file = openFloorFile(state, path, true);
    if (!file)
        return;
    const auto io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto quality = soxr_quality_spec(SOXR_VHQ, SOXR_VR);
    soxr_error_t error = nullptr;
    soxr_t converter = soxr_create(48000, 16000, 1, &error, &io, &quality, nullptr);
    if (error) {
        sf_close(file);
        state.SkipWithError(error);
        return;
    }
    auto samples = interleavedCycle();
    std::vector<float> mono(framesPerCycle), out(framesPerCycle);
    sf_count_t framesWritten = 0;
    std::size_t produced = 0;
    for (auto _ : state) {
        framesWritten += sf_writef_float(file, samples.data(), framesPerCycle);
        for (std::size_t f = 0; f < framesPerCycle; ++f)
            mono[f] = (samples[2 * f] + samples[2 * f + 1]) / 2;
        std::size_t done = 0, cycleOutput = 0;
        soxr_process(converter, mono.data(), framesPerCycle, &done, out.data(), out.size(), &cycleOutput);
        produced += cycleOutput;
    }
    std::size_t tail = 0;
    soxr_process(converter, nullptr, 0, nullptr, out.data(), out.size(), &tail);
    produced += tail;
    soxr_delete(converter);
    closeFloorFile(state, file, path, framesWritten);
    if (!state.error_occurred() && produced != std::size_t(state.iterations()) * convertedPerCycle)
        state.SkipWithError(("the converter produced " + std::to_string(produced) + " samples").c_str());
    state.SetItemsProcessed(state.iterations());
    state.counters["samples_produced"] = double(produced);
}
BENCHMARK(rawSoxrPlusSndfile)->Unit(benchmark::kMicrosecond)->Apply(nuvlo::bench::iterationsFromEnvironment);

void wavAppend(benchmark::State& state)
{
    nuvlo::testing::TemporaryDirectory folder;
    const auto path = folder.path() / "append.wav";
    SNDFILE* file = openFloorFile(state, path, state.range(0) != 0);
    if (!file)
        return;
    auto samples = interleavedCycle();
    sf_count_t framesWritten = 0;
    for (auto _ : state)
        framesWritten += sf_writef_float(file, samples.data(), framesPerCycle);
    closeFloorFile(state, file, path, framesWritten);
    state.SetLabel(state.range(0) ? "header kept up to date" : "plain appends");
}
BENCHMARK(wavAppend)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
