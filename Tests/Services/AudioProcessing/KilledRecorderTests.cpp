#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "Services/AudioProcessing/SystemOutputTapRecorder.h"
#include "Services/AudioProcessing/TextError.h"
#include "Services/AudioProcessing/WAVBackupFile.h"
#include "Support/AudioCaptureTest.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::audio {
namespace {

using namespace std::chrono_literals;

// Records the system output in this (forked) process and reports every completed cycle.
[[noreturn]] void recordUntilKilled(const std::filesystem::path& file, int reportTo)
{
    {
        testing::PlatformTestEnvironment env;
        auto& audio = *env.platform().processAudio;
        audio.setDefaultOutputDevice("BuiltInSpeakerDevice");
        const auto app = audio.addProcess({.pid = 4000, .bundleID = "org.sample.Player", .isRunningOutput = true});
        audio.setProcessSignal(app, [](std::uint64_t frame, std::uint32_t) { return float(frame % 480) / 480.0f; });
        auto tap = std::make_shared<SystemOutputTap>();
        tap->activate();
        SystemOutputTapRecorder recorder(file, tap);
        recorder.start();
        for (std::uint32_t cycle = 1; cycle < 100000; ++cycle) {
            env.fastForwardBy(10ms);
            if (::write(reportTo, &cycle, sizeof cycle) != sizeof cycle)
                break;
        }
    }
    ::_exit(0);
}

TEST(KilledRecorderTests, BackupReadsBackToTheLastCompletedCycle)
{
    testing::TemporaryDirectory folder;
    const auto file = folder.path() / "SystemAudio-1700000000.wav";
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(reports[0]);
        recordUntilKilled(file, reports[1]);
    }
    ::close(reports[1]);
    std::uint32_t completed = 0;
    while (completed < 40 && ::read(reports[0], &completed, sizeof completed) == sizeof completed) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(reports[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(completed, 40u);

    SF_INFO info{};
    SNDFILE* wav = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_GE(info.frames, sf_count_t(completed) * 480);
    EXPECT_EQ(info.frames % 480, 0);
    std::vector<float> samples(std::size_t(info.frames * 2));
    ASSERT_EQ(sf_readf_float(wav, samples.data(), info.frames), info.frames);
    sf_close(wav);
    for (sf_count_t frame = 0; frame < info.frames; frame += 37)
        ASSERT_EQ(samples[std::size_t(frame * 2)], float(frame % 480) / 480.0f) << frame;
}

struct KilledWriterCase {
    const char* name;
    WAVBackupFile::Encoding encoding;
    double rate;
    std::uint32_t channels;
    std::size_t sampleBytes;
};

class KilledWriterTests : public testing::PlatformTest, public ::testing::WithParamInterface<KilledWriterCase> {
protected:
    static constexpr std::size_t cycles = 12;
    static constexpr std::uint32_t cycleFrames = 480;

    KilledWriterTests()
    {
        source.sampleRate = GetParam().rate;
        for (std::uint32_t c = 0; c < GetParam().channels; ++c) {
            auto& channel = source.channels.emplace_back();
            for (std::size_t f = 0; f < cycles * cycleFrames; ++f)
                channel.push_back(float(std::int16_t((f * 7 + c * 3001) % 60000 - 30000)) / 32768.0f);
        }
    }

    // Records every cycle; a kill only makes the writes fail from its point on.
    void record(const std::filesystem::path& path)
    {
        try {
            WAVBackupFile file(path, GetParam().rate, GetParam().channels, GetParam().encoding);
            for (const auto& buffer : testing::buffersOf(source, cycleFrames))
                append(file, buffer);
        } catch (const TextError&) {
        }
    }

    void append(WAVBackupFile& file, const platform::audio::PCMBuffer& buffer)
    {
        if (GetParam().encoding == WAVBackupFile::Encoding::float32) {
            file.append(buffer);
            return;
        }
        std::vector<std::int16_t> interleaved;
        for (std::uint32_t f = 0; f < buffer.frameLength(); ++f)
            for (std::uint32_t c = 0; c < GetParam().channels; ++c)
                interleaved.push_back(std::int16_t(buffer.channel(c)[f] * 32768.0f));
        file.append(interleaved);
    }

    std::uint64_t sizeOf(const std::filesystem::path& path)
    {
        const auto status = platform.fileSystem->status(path);
        return status ? std::uint64_t(status->size) : 0;
    }

    std::uint32_t riffSize(const std::filesystem::path& path)
    {
        const auto bytes = platform.fileSystem->readFile(path).value();
        std::uint32_t size = 0;
        for (int i = 7; i >= 4; --i)
            size = size << 8 | std::uint8_t(bytes[std::size_t(i)]);
        return size;
    }

    testing::SoundFileContents source;
};

// The kill is simulated at the port's write boundary: from a chosen write on nothing more lands,
// the write it falls in torn at a chosen byte or lost whole, as a recorder killed there leaves it.
TEST_P(KilledWriterTests, RepairRecoversEveryWholeFrameTheFileHoldsAndNoMore)
{
    const auto frameBytes = GetParam().channels * GetParam().sampleBytes;
    const auto complete = env.home() / "complete.wav";
    record(complete);
    const auto dataOffset = sizeOf(complete) - cycles * cycleFrames * frameBytes;
    ASSERT_EQ(testing::readSoundFile(complete).frames(), cycles * cycleFrames);

    std::mt19937 random(75);
    std::uniform_int_distribution<std::size_t> writes(0, 2 * cycles + 2);
    std::uniform_int_distribution<std::size_t> tornBytes(1, cycleFrames * frameBytes - 1);
    std::size_t shortBeforeRepair = 0;
    std::size_t partialFrames = 0;
    for (int point = 0; point < 200; ++point) {
        const auto path = env.home() / fmt::format("killed-{}.wav", point);
        const auto whole = writes(random);
        const auto torn = random() % 2 ? tornBytes(random) : 0;
        platform.fileSystem->killWritesAfter(path, whole, torn);
        record(path);
        platform.fileSystem->removeFaults();
        SCOPED_TRACE(fmt::format("killed after {} writes and {} bytes", whole, torn));

        const auto size = sizeOf(path);
        const auto frames = size > dataOffset ? (size - dataOffset) / frameBytes : 0;
        if (size >= 8) {
            EXPECT_LE(riffSize(path) + 8, size);
        }
        shortBeforeRepair += testing::readSoundFile(path).frames() < frames;
        partialFrames += size > dataOffset && (size - dataOffset) % frameBytes != 0;
        try {
            EXPECT_EQ(WAVBackupFile::repair(path), frames);
        } catch (const TextError& error) {
            EXPECT_LT(size, dataOffset) << error.what();
        }

        const auto recovered = testing::readSoundFile(path);
        ASSERT_EQ(recovered.frames(), frames);
        for (std::uint32_t c = 0; c < GetParam().channels && frames > 0; ++c)
            ASSERT_TRUE(std::equal(recovered.channels[c].begin(), recovered.channels[c].end(),
                                   source.channels[c].begin()));
    }
    // The kills fell between a cycle's data and its header, and in the middle of a frame.
    EXPECT_GT(shortBeforeRepair, 10u);
    EXPECT_GT(partialFrames, 10u);
    std::cout << GetParam().name << ": " << shortBeforeRepair << " of 200 kills left the header short, "
              << partialFrames << " a partial frame\n";
}

INSTANTIATE_TEST_SUITE_P(Encodings, KilledWriterTests,
                         ::testing::Values(KilledWriterCase{"float32", WAVBackupFile::Encoding::float32, 48000, 2, 4},
                                           KilledWriterCase{"pcm16", WAVBackupFile::Encoding::pcm16, 16000, 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace nuvlo::audio
