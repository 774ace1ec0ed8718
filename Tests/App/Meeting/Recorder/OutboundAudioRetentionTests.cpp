#include <gtest/gtest.h>

#include <limits>

#include "App/Meeting/Recorder/OutboundAudioRetention.h"
#include "Support/OutsideNumbers.h"

namespace nuvlo::meeting {
namespace {

using Chunk = OutboundAudioRetention::Chunk;

// A retention on a hand-moved clock, with what its callbacks saw.
struct RetentionBench {
    double now = 100;
    OutboundAudioRetention retention{OutboundAudioRetention::defaultMaxBytes, [this] { return now; }};
    std::vector<Chunk> sent;
    std::vector<std::optional<double>> timings;
    int wentLive = 0;
    bool canSend = true;

    void submit(std::size_t bytes, double start)
    {
        retention.submit(std::make_shared<const std::string>(bytes, 'a'), start, [this] { return canSend; },
                         [this](const Chunk& chunk) { sent.push_back(chunk); });
    }
    OutboundAudioRetention::ReplayResult replay()
    {
        return retention.replay([this](std::optional<double> at) { timings.push_back(at); },
                                [this](const Chunk& chunk) { sent.push_back(chunk); }, [this] { ++wentLive; });
    }
    // Eleven chunks of 3,200 bytes (positions 0 to 35,200) sent live on a connection based at 0.
    void sendElevenLive()
    {
        replay();
        for (int i = 0; i <= 10; ++i)
            submit(3'200, i * 0.1);
    }
};

TEST(OutboundAudioRetentionTests, AcknowledgementsReleaseWholeChunksUpToWhatWasSent)
{
    struct Case {
        std::uint64_t acknowledged;
        std::size_t retained;
    };
    for (const auto& [acknowledged, retained] : std::vector<Case>{
             {6'400, 10 * 3'200},    // exactly two chunks
             {6'000, 11 * 3'200},    // the second is not whole yet
             {1'000'000, 3'200},     // capped at what was sent: the unsent last chunk stays
         }) {
        RetentionBench bench;
        bench.sendElevenLive();
        bench.canSend = false;
        bench.submit(3'200, 1.1);  // retained, not sent
        bench.retention.acknowledge(acknowledged);
        EXPECT_EQ(bench.retention.retainedBytes(), retained) << acknowledged;
    }
}

TEST(OutboundAudioRetentionTests, ReplayStartsTheNewConnectionAtTheFirstRetainedChunk)
{
    RetentionBench bench;
    bench.replay();
    for (int i = 0; i < 40; ++i)
        bench.submit(3'200, i * 0.1);  // positions 0 to 128,000
    bench.retention.acknowledge(96'000);
    bench.sent.clear();

    const auto result = bench.replay();
    // The announcement is the first retained chunk's start, the chunks follow in order.
    ASSERT_EQ(bench.timings.size(), 2u);
    EXPECT_EQ(bench.timings[1], 3.0);
    ASSERT_EQ(bench.sent.size(), 10u);
    EXPECT_EQ(bench.sent.front().absoluteStart, 96'000u);
    EXPECT_EQ(result, (OutboundAudioRetention::ReplayResult{10, 32'000, 0, false}));
    EXPECT_EQ(bench.wentLive, 2);
    // The new connection counts from 96,000: 3,200 of it releases up to 99,200.
    bench.retention.acknowledge(3'200);
    EXPECT_EQ(bench.retention.retainedBytes(), 9u * 3'200);
}

TEST(OutboundAudioRetentionTests, AReplayWithNothingRetainedLeavesThePlaceToTheChunkThatFollows)
{
    RetentionBench bench;
    bench.sendElevenLive();
    bench.retention.acknowledge(35'200);
    bench.sent.clear();
    bench.now = 200;

    EXPECT_EQ(bench.replay(), (OutboundAudioRetention::ReplayResult{0, 0, 0, false}));
    EXPECT_EQ(bench.timings.back(), std::nullopt);
    EXPECT_TRUE(bench.sent.empty());
    EXPECT_EQ(bench.retention.acknowledgementWaitSeconds(), std::nullopt);
    // Based at the total: the next chunk is byte 35,200 of the stream and byte 0 of the connection.
    bench.submit(3'200, 7.25);
    EXPECT_EQ(bench.sent.back().absoluteStart, 35'200u);
    bench.retention.acknowledge(3'200);
    EXPECT_EQ(bench.retention.retainedBytes(), 0u);
}

TEST(OutboundAudioRetentionTests, ARefusedSendStopsLiveSendingUntilTheNextReplay)
{
    RetentionBench bench;
    bench.replay();
    bench.submit(3'200, 0);
    bench.retention.acknowledge(0);
    EXPECT_TRUE(bench.retention.acknowledgementWaitSeconds().has_value());

    bench.canSend = false;
    bench.submit(3'200, 0.1);
    EXPECT_FALSE(bench.retention.isLive());
    EXPECT_EQ(bench.retention.acknowledgementWaitSeconds(), std::nullopt);
    bench.canSend = true;
    bench.submit(3'200, 0.2);  // retained only, without asking
    EXPECT_EQ(bench.sent.size(), 1u);
    EXPECT_EQ(bench.retention.retainedBytes(), 3u * 3'200);

    bench.replay();
    EXPECT_EQ(bench.sent.size(), 4u);
    EXPECT_TRUE(bench.retention.isLive());
}

TEST(OutboundAudioRetentionTests, ANeverAcknowledgingConnectionKeepsTenSecondsAndLosesThemAtTheReplay)
{
    RetentionBench bench;
    bench.replay();
    for (int i = 0; i < 300; ++i)
        bench.submit(3'200, i * 0.1);
    EXPECT_EQ(bench.retention.retainedBytes(), 320'000u);
    // Nothing acknowledged: the watchdog never sees a wait.
    bench.now += 600;
    EXPECT_EQ(bench.retention.acknowledgementWaitSeconds(), std::nullopt);

    bench.sent.clear();
    const auto result = bench.replay();
    EXPECT_TRUE(result.droppedUnconfirmed);
    EXPECT_EQ(result.replayedChunks, 0u);
    EXPECT_EQ(result.discardedBytes, 200u * 3'200);
    EXPECT_EQ(bench.timings.back(), std::nullopt);
    EXPECT_TRUE(bench.sent.empty());
    EXPECT_EQ(bench.retention.retainedBytes(), 0u);
}

TEST(OutboundAudioRetentionTests, AfterConfirmationTheBudgetDropsTheOldestWholeChunks)
{
    OutboundAudioRetention retention(10'000, [] { return 0.0; });
    std::vector<Chunk> sent;
    const auto send = [&sent](const Chunk& chunk) { sent.push_back(chunk); };
    retention.replay([](std::optional<double>) {}, send, [] {});
    retention.submit(std::make_shared<const std::string>(4'000, 'a'), 0, [] { return true; }, send);
    retention.acknowledge(0);
    for (int i = 1; i <= 3; ++i)
        retention.submit(std::make_shared<const std::string>(4'000, 'a'), i, [] { return true; }, send);
    EXPECT_EQ(retention.retainedBytes(), 8'000u);
    // A chunk above the whole budget goes too, but is still sent.
    retention.submit(std::make_shared<const std::string>(12'000, 'b'), 4, [] { return true; }, send);
    EXPECT_EQ(retention.retainedBytes(), 0u);
    EXPECT_EQ(sent.back().data->size(), 12'000u);
    const auto result = retention.replay([](std::optional<double>) {}, send, [] {});
    EXPECT_EQ(result.discardedBytes, 16'000u + 12'000u);
    EXPECT_FALSE(result.droppedUnconfirmed);
}

TEST(OutboundAudioRetentionTests, EveryAcknowledgementRestartsTheWaitAndResetForgetsEverything)
{
    RetentionBench bench;
    bench.sendElevenLive();
    bench.retention.acknowledge(3'200);
    bench.now += 12;
    EXPECT_DOUBLE_EQ(*bench.retention.acknowledgementWaitSeconds(), 12);
    bench.retention.acknowledge(6'400);
    EXPECT_DOUBLE_EQ(*bench.retention.acknowledgementWaitSeconds(), 0);
    bench.retention.acknowledge(35'200);
    EXPECT_EQ(bench.retention.acknowledgementWaitSeconds(), std::nullopt);

    bench.retention.reset();
    EXPECT_EQ(bench.retention.retainedBytes(), 0u);
    EXPECT_FALSE(bench.retention.isLive());
    bench.sent.clear();
    bench.submit(3'200, 0);
    EXPECT_TRUE(bench.sent.empty());
    EXPECT_EQ(bench.replay().replayedChunks, 1u);
    EXPECT_EQ(bench.sent.back().absoluteStart, 0u);
}

TEST(OutboundAudioRetentionTests, AcknowledgementMessages)
{
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    for (const auto& [text, bytes] : std::vector<Case>{
             {R"({"type":"audio_ack","bytes_received":64000})", 64'000},
             {R"({"bytes_received": 12.9, "type": "audio_ack"})", 12},
             {R"({"type":"audio_ack","bytes_received":-1})", std::nullopt},
             {R"({"type":"audio_ack"})", std::nullopt},
             {R"({"type":"audio_ack","bytes_received":"64000"})", std::nullopt},
             {R"({"type":"audio_acknowledged","note":"\"audio_ack\"","bytes_received":5})", std::nullopt},
             {R"(audio_ack {"type":audio_ack})", std::nullopt},
             {R"(["audio_ack"])", std::nullopt},
             {R"({"type":"audio_ack","bytes_received":18446744073709551615})", 18'446'744'073'709'551'615u},
         })
        EXPECT_EQ(OutboundAudioRetention::acknowledgedBytes(text), bytes) << text;
    // Any count is cut to whole bytes; one beyond the count's range acknowledges everything.
    for (const auto& number : testing::outsideNumbers()) {
        const auto positive = number.text[0] != '-';
        const auto expected = number.unsigned64Truncated
            ? number.unsigned64Truncated
            : (positive ? std::optional(std::numeric_limits<std::uint64_t>::max()) : std::nullopt);
        EXPECT_EQ(OutboundAudioRetention::acknowledgedBytes(std::string(R"({"type":"audio_ack","bytes_received":)") + number.text + "}"),
                  expected)
            << number.text;
    }
}

} // namespace
} // namespace nuvlo::meeting
