#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "Services/AudioProcessing/SystemOutputTapRecorder.h"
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

} // namespace
} // namespace nuvlo::audio
