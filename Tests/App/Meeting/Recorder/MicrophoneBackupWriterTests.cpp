// The microphone backup's writer as the process ends: the workers stop while blocks are still
// queued for the file.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "App/Meeting/Recorder/MicrophoneBackupWriter.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/VirtualClock.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/WAVFixture.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;

// Ten milliseconds of 16 kHz mono 16-bit audio, its samples numbered from `first`.
std::shared_ptr<const std::string> numberedBlock(std::uint16_t first)
{
    std::string bytes;
    for (std::uint16_t sample = first; sample < first + 160; ++sample) {
        bytes += char(sample & 0xff);
        bytes += char(sample >> 8);
    }
    return std::make_shared<const std::string>(std::move(bytes));
}

class MicrophoneBackupWriterTests : public testing::PlatformTest {};

// A slow disk or a long analysis holds the pool as the quit stops the workers: the blocks queued
// behind it, and the flush of a stop pressed just before, are written before the pool goes.
TEST_F(MicrophoneBackupWriterTests, BlocksQueuedAsTheWorkersStopAreAllWritten)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds busy;
    };
    const std::vector<Case> cases{{"an idle pool", 0ms}, {"a pool held busy", 300ms}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto path = env.home() / fmt::format("{}.wav", row.name);
        constexpr std::uint16_t blocks = 40;
        bool flushed = false;
        {
            runtime::Runtime ending(std::make_shared<runtime::VirtualClock>(), 2);
            ending.install();
            auto writer = MicrophoneBackupWriter::make(path);
            for (int thread = 0; thread < 2; ++thread)
                boost::asio::post(ending.backgroundExecutor(), [busy = row.busy] { std::this_thread::sleep_for(busy); });
            for (std::uint16_t block = 0; block < blocks; ++block)
                writer->write(numberedBlock(block * 160), [] {});
            writer->whenFlushed([&flushed] { flushed = true; });
            writer.reset();
            ending.shutdownWorkers();
            ending.uninstall();
        }
        EXPECT_TRUE(flushed);
        std::vector<std::uint16_t> expected(blocks * 160);
        for (std::size_t index = 0; index < expected.size(); ++index)
            expected[index] = std::uint16_t(index);
        const auto samples = testing::wavShortSamples(path);
        EXPECT_EQ(std::vector<std::uint16_t>(samples.begin(), samples.end()), expected);
    }
}

} // namespace
} // namespace nuvlo::meeting
