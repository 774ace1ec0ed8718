#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <mutex>

#include <gtest/gtest.h>

#include "Float32Samples.h"

#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "App/Meeting/Recorder/SystemAudioChunkSender.h"
#include "App/Meeting/Recorder/SystemAudioMeterState.h"
#include "Support/RuntimeTestEnvironment.h"

namespace nuvlo::meeting {
namespace {

std::vector<std::int16_t> int16Values(const std::string& bytes)
{
    std::vector<std::int16_t> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

// What the socket saw, in order; sends fail while `failing`.
struct RecordingTransport final : SystemAudioChunkTransport {
    std::mutex mutex;
    std::vector<std::string> markers;
    std::vector<std::size_t> chunkSizes;
    bool failing = false;

    void sendMarker(std::string text) override
    {
        std::lock_guard lock(mutex);
        markers.push_back(std::move(text));
    }
    void sendChunk(std::shared_ptr<const std::string> bytes, Completion completion) override
    {
        bool fail = false;
        {
            std::lock_guard lock(mutex);
            chunkSizes.push_back(bytes->size());
            fail = failing;
        }
        completion(fail ? std::make_exception_ptr(std::runtime_error("Socket is not connected")) : nullptr);
    }
};

class SystemAudioChunkSenderTests : public ::testing::Test {
protected:
    SystemAudioChunkSenderTests()
    {
        clock.start();
        sender = SystemAudioChunkSender::make(
            clock, {[this] { ++socketMissing; }, [this](std::string text) { sendFailures.push_back(std::move(text)); }},
            [this] { return uptime; });
        sender->updateGate([this](auto& gate) {
            gate.isRecording = true;
            gate.isStreamTimingReady = true;
            gate.transport = transport;
        });
        // A first replay makes the retention live, as the socket's timing announcement does.
        sender->replayRetainedAudio([](std::optional<double>) {}, transport);
    }

    // Submits `samples` float samples captured until `elapsed` seconds, the clock at `now` (by
    // default a little later, as a busy pool comes to them), and waits for the strand.
    void submit(std::size_t samples, double elapsed, std::optional<double> now = std::nullopt)
    {
        recordingSeconds = now.value_or(elapsed + 0.25);
        sender->submit(std::make_shared<const std::string>(testing::float32SampleBytes(std::vector<float>(samples, 0.1f))),
                       elapsed);
        drain();
    }
    void drain()
    {
        std::promise<void> idle;
        sender->whenIdle([&idle] { idle.set_value(); });
        idle.get_future().wait();
    }

    testing::RuntimeTestEnvironment env;
    double uptime = 50;
    double recordingSeconds = 0;
    RecordingClock clock{[this] { return recordingSeconds; }};
    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
    int socketMissing = 0;
    std::vector<std::string> sendFailures;
    std::shared_ptr<SystemAudioChunkSender> sender;
};

TEST_F(SystemAudioChunkSenderTests, BlocksBecome100MillisecondChunksPlacedBackFromTheirEnd)
{
    submit(5'000, 10.0);  // 10,000 bytes: three whole chunks and 400 bytes
    EXPECT_EQ(transport->chunkSizes, (std::vector<std::size_t>{3'200, 3'200, 3'200, 400}));
    // The first chunk starts 10,000 bytes (0.3125 s) before the block's end.
    ASSERT_EQ(transport->markers.size(), 1u);
    EXPECT_EQ(transport->markers[0], R"({"type":"native_stream_clock","elapsed_seconds":9.6875})");
    EXPECT_EQ(sender->retention().retainedBytes(), 10'000u);
}

TEST_F(SystemAudioChunkSenderTests, EachBlockKeepsItsPlaceOnTheTimelineAndBlocksOfOneCaptureAbut)
{
    struct Block {
        std::size_t samples;
        double end;
        double start;  // of its first chunk
        std::optional<double> now = std::nullopt;
    };
    struct Case {
        const char* name;
        std::vector<Block> blocks;
    };
    std::vector<Case> cases{
        {"a late first block", {{4'800, 1.0, 0.7}}},
        {"longer than the time elapsed", {{4'800, 0.05, 0.0}}},
        {"jitter between cycles", {{1'600, 1.0, 0.9}, {1'600, 1.102, 1.0}, {1'600, 1.195, 1.1}}},
        {"a gap in the capture", {{1'600, 1.0, 0.9}, {1'600, 2.0, 1.9}}},
        {"the converter's tail", {{1'600, 1.096, 0.996}, {1'600, 1.196, 1.096}, {64, 1.2, 1.196}}},
        {"ahead of the clock", {{1'600, 2.0, 1.4, 1.5}}},
        // Captured within a cycle of the last block, it follows it rather than overlap it.
        {"abutting ahead of the clock", {{1'600, 1.0, 0.9}, {1'600, 1.09, 1.0, 1.05}}},
    };
    // A rate estimate still settling: cycles of 100 ms come every 108 ms, and still abut.
    Case settling{"a rate that is still settling", {}};
    for (int block = 0; block < 20; ++block)
        settling.blocks.push_back({1'600, 1.0 + 0.108 * block, 0.9 + 0.1 * block});
    cases.push_back(settling);
    for (const auto& [name, blocks] : cases) {
        sender = SystemAudioChunkSender::make(clock, {}, [this] { return uptime; });
        sender->updateGate([this](auto& gate) {
            gate.isRecording = true;
            gate.isStreamTimingReady = true;
            gate.transport = transport;
        });
        sender->replayRetainedAudio([](std::optional<double>) {}, transport);
        for (const auto& block : blocks) {
            transport->markers.clear();
            sender->marker().reset();
            submit(block.samples, block.end, block.now);
            ASSERT_EQ(transport->markers.size(), 1u) << name;
            EXPECT_EQ(transport->markers[0], LiveSocketMessages::streamClock(block.start)) << name << " at " << block.end;
        }
    }
}

TEST_F(SystemAudioChunkSenderTests, TheGateDecidesWhatIsDroppedWhatIsKeptAndWhatIsSent)
{
    struct Case {
        const char* name;
        bool recording, paused, reconnecting, timingReady, transport;
        std::size_t kept, sent;
        int socketMissingReports;
    };
    const std::vector<Case> cases{
        {"live", true, false, false, true, true, 3'200, 1, 0},
        {"not recording yet", false, false, false, true, true, 0, 0, 0},
        {"paused", true, true, false, true, true, 0, 0, 0},
        {"reconnecting", true, false, true, true, false, 3'200, 0, 0},
        {"timing not announced", true, false, false, false, false, 3'200, 0, 0},
        {"no socket", true, false, false, true, false, 3'200, 0, 1},
    };
    for (const auto& c : cases) {
        sender->retention().reset();
        sender->replayRetainedAudio([](std::optional<double>) {}, transport);
        transport->chunkSizes.clear();
        socketMissing = 0;
        uptime += 10;
        sender->updateGate([&](auto& gate) {
            gate.isRecording = c.recording;
            gate.isCapturePaused = c.paused;
            gate.isReconnectInFlight = c.reconnecting;
            gate.isStreamTimingReady = c.timingReady;
            gate.transport = c.transport ? transport : nullptr;
        });
        submit(1'600, 1.0);
        EXPECT_EQ(sender->retention().retainedBytes(), c.kept) << c.name;
        EXPECT_EQ(transport->chunkSizes.size(), c.sent) << c.name;
        EXPECT_EQ(socketMissing, c.socketMissingReports) << c.name;
    }
}

TEST_F(SystemAudioChunkSenderTests, MissingSocketAndFailedSendsAreReportedAtMostOnceASecond)
{
    sender->updateGate([](auto& gate) { gate.transport = nullptr; });
    submit(1'600 * 3, 1.0);  // three chunks at once: one report
    EXPECT_EQ(socketMissing, 1);
    uptime += 0.5;
    submit(1'600, 1.1);
    EXPECT_EQ(socketMissing, 1);
    uptime += 0.5;
    submit(1'600, 1.2);
    EXPECT_EQ(socketMissing, 2);

    sender->updateGate([this](auto& gate) { gate.transport = transport; });
    sender->replayRetainedAudio([](std::optional<double>) {}, transport);
    transport->failing = true;
    uptime += 5;
    submit(1'600, 1.3);
    uptime += 0.5;
    submit(1'600, 1.4);
    EXPECT_EQ(sendFailures, std::vector<std::string>{"Socket is not connected"});
    uptime += 0.5;
    submit(1'600, 1.5);
    EXPECT_EQ(sendFailures.size(), 2u);
    // Failed chunks stay for the replay after the reconnect.
    EXPECT_EQ(sender->retention().retainedBytes(), 3'200u * 3);
}

TEST(SystemAudioChunkSenderConversion, FloatSamplesBecomeSymmetricTruncatedSixteenBitSamples)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float largest = std::numeric_limits<float>::max();
    const std::vector<std::pair<float, std::int16_t>> cases{
        {2.0f, 32767},     {-1.0f, -32767},   {infinity, 0},      {0.25f, 8191},   {1.5f, 32767},
        {-1.5f, -32767},   {std::nanf(""), 0}, {0.5f, 16383},     {-infinity, 0},  {-0.5f, -16383},
        {0.0f, 0},         {1.0f, 32767},     {largest, 32767},  {-largest, -32767}, {-0.99999994f, -32766},
    };
    // Behind 0 to 7 leading samples, so that every case is converted at every place of a block
    // and in the partial block at the end.
    for (std::size_t leading = 0; leading < 8; ++leading) {
        std::vector<float> samples(leading, 0.75f);
        std::vector<std::int16_t> expected(leading, 24575);
        for (const auto& [sample, value] : cases) {
            samples.push_back(sample);
            expected.push_back(value);
        }
        EXPECT_EQ(int16Values(SystemAudioChunkSender::int16Samples(testing::float32SampleBytes(samples))), expected)
            << leading;
    }
    auto bytes = testing::float32SampleBytes(std::vector<float>(cases.size(), 0.0f));
    // Trailing bytes of a partial sample are ignored; fewer than four give nothing.
    EXPECT_EQ(SystemAudioChunkSender::int16Samples(bytes + "ab").size(), cases.size() * 2);
    EXPECT_TRUE(SystemAudioChunkSender::int16Samples("abc").empty());
}

TEST(SystemAudioMeter, ShowsNothingWhileCalibratingThenOnlyWhatRisesAboveTheBackground)
{
    SystemAudioMeterState meter;
    for (int reading = 0; reading < 30; ++reading)
        EXPECT_EQ(meter.filteredLevel(0.9f), 0.0f) << reading;  // the thirtieth too
    EXPECT_FLOAT_EQ(*meter.noiseGate.baseline, 0.9f);
    EXPECT_TRUE(meter.noiseGate.calibrationLevels.empty());

    const std::vector<std::tuple<float, float, float>> cases{
        // baseline, reading, shown
        {0.02f, 0.04f, 0.0f},
        {0.02f, 0.5f, 0.4737f},
        {0.02f, 1.5f, 1.0f},
        {0.02f, -1.0f, 0.0f},
        {0.02f, std::nanf(""), 0.0f},
        {0.97f, 1.0f, 0.0f},
        {0.99f, 1.0f, 0.0f},
    };
    for (const auto& [baseline, reading, shown] : cases) {
        meter.noiseGate.baseline = baseline;
        EXPECT_NEAR(meter.filteredLevel(reading), shown, 1e-4) << baseline << " " << reading;
    }
    meter.reset();
    EXPECT_FALSE(meter.noiseGate.baseline);
    EXPECT_EQ(meter.filteredLevel(1.0f), 0.0f);
}

TEST(SystemAudioMeter, TheBaselineIsTheMedianOfThirtyReadings)
{
    std::vector<float> readings;
    for (int reading = 0; reading < 30; ++reading)
        readings.push_back(float(reading) / 100);
    EXPECT_FLOAT_EQ(SystemAudioNoiseGate::median(readings), 0.145f);  // the 15th and 16th
    EXPECT_FLOAT_EQ(SystemAudioNoiseGate::median({0.3f, 0.1f, 0.2f}), 0.2f);
}

} // namespace
} // namespace nuvlo::meeting
