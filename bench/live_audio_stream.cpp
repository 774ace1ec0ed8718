// The meeting recorder's outbound path beside a raw Beast client, against the same loopback peer
// that acknowledges every fifth audio frame. Compare bytes_per_second of:
//   RecorderStream (20 minutes of 100 ms chunks through the retention's submit, the clock's
//   markers and the WebSocket task's non-awaiting send, acknowledgements released as they come)
//   RawBeastStream (the same frames written by a synchronous Beast client).
// Both wait until the peer has counted every byte and fail when it falls short, so a floor that
// does less work cannot pass for a fast one. RetentionCost/<chunks> shows the retention alone
// growing linearly with the length of the stream. SystemAudioSender runs, in each iteration, the
// system-audio chunk sender on 60 s of 16 kHz float blocks (conversion, chunking, retention,
// markers, the WebSocket task's send) and then its floor, a plain conversion loop plus the raw
// Beast client writing the same chunks and markers; "ratio" is the floor's time over the sender's.
// Both times end when the peer has counted every byte, so they include the peer's reading of what
// is still in the socket; "written_ratio" compares them when the last chunk was written instead.
// MicrophoneCapture runs, in each iteration, the microphone's capture-to-send path on 60 s of
// 48 kHz stereo in 1,600-frame buffers (rate estimate, streaming conversion, level and silence,
// the backup's append, the retention's submit, the WebSocket task's send) and then its floor: raw
// streaming libsoxr at the same quality, raw libsndfile appends with the same settings and a raw
// Beast client sending the same bytes in the same frames; "ratio" as above.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <fmt/format.h>
#include <sndfile.h>
#include <soxr.h>

#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/MicrophoneBackupWriter.h"
#include "App/Meeting/Recorder/MicrophoneBlockConverter.h"
#include "App/Meeting/Recorder/OutboundAudioRetention.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "App/Meeting/Recorder/StreamClockMarker.h"
#include "App/Meeting/Recorder/SystemAudioChunkSender.h"
#include "Platform/Network/WebSocketTask.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/StartedTask.h"
#include "FixedIterations.h"
#include "HandlersUntil.h"

namespace {

using namespace nuvlo;
namespace asio = boost::asio;
namespace beast = boost::beast;
using meeting::OutboundAudioRetention;

constexpr std::size_t kChunkBytes = 3'200;             // 100 ms of 16 kHz mono 16-bit audio
constexpr std::size_t kChunks = 20 * 60 * 10;          // 20 minutes
constexpr std::uint64_t kStreamBytes = kChunkBytes * kChunks;

// A peer that counts the audio bytes of each connection and acknowledges every fifth frame.
struct AckingPeer {
    AckingPeer()
    {
        nuvlo::testing::WebSocketScript script;
        script.frames.push_back({false, R"({"lines":[],"remaining_time_transcription":0,"remaining_time_diarization":0})", {}});
        script.connectionPeer = [this](const nuvlo::testing::RecordedRequest&) {
            auto counted = std::make_shared<std::pair<std::uint64_t, std::uint64_t>>();  // bytes, frames
            return [this, counted](const nuvlo::testing::RecordedFrame& frame) {
                nuvlo::testing::WebSocketScript::PeerAnswer answer;
                if (!frame.binary)
                    return answer;
                counted->first += frame.data.size();
                if ((bytes += frame.data.size()) >= awaited)
                    asio::post(env.runtime().mainContext(), [] {});
                if (++counted->second % 5 == 0)
                    answer.frames.push_back(
                        {false, fmt::format(R"({{"type":"audio_ack","bytes_received":{}}})", counted->first), {}});
                return answer;
            };
        };
        standIn.keepRecentRecords(4);
        standIn.scriptWebSocket("/whisper-live/asr", script);
    }

    // The platform's file system writes the microphone's backup.
    nuvlo::testing::PlatformTestEnvironment env;
    nuvlo::testing::StandInBackend standIn;
    std::atomic<std::uint64_t> bytes{0};
    // Reaching this count wakes the main executor, which untilPeerHas runs meanwhile.
    std::atomic<std::uint64_t> awaited{UINT64_MAX};
};

std::vector<std::shared_ptr<const std::string>> numberedChunks()
{
    std::vector<std::shared_ptr<const std::string>> chunks;
    for (std::size_t index = 0; index < kChunks; ++index)
        chunks.push_back(std::make_shared<const std::string>(kChunkBytes, char(index)));
    return chunks;
}

asio::awaitable<void> acknowledgeAll(std::shared_ptr<net::WebSocketTask> task, OutboundAudioRetention& retention)
{
    while (true) {
        auto receive = task->receive();
        const auto message = co_await std::move(receive);
        if (const auto bytes = OutboundAudioRetention::acknowledgedBytes(message.data))
            retention.acknowledge(*bytes);
    }
}

// A connection of the WebSocket task on the live path, its first message taken.
std::shared_ptr<net::WebSocketTask> openTask(AckingPeer& peer)
{
    auto task = net::WebSocketTask::create(peer.standIn.wsURL("/whisper-live/asr"));
    nuvlo::testing::StartedTask<void> open(task->connect());
    bench::runHandlersUntil(peer.env, [&] { return open.done(); });
    nuvlo::testing::StartedTask<net::WebSocketMessage> first(task->receive());
    bench::runHandlersUntil(peer.env, [&] { return first.done(); });
    return task;
}

// A synchronous Beast client on the live path, closed when it goes.
struct RawClient {
    explicit RawClient(AckingPeer& peer)
    {
        asio::ip::tcp::resolver resolver(context);
        asio::connect(ws.next_layer(), resolver.resolve("127.0.0.1", std::to_string(peer.standIn.port())));
        ws.next_layer().set_option(asio::ip::tcp::no_delay(true));
        ws.handshake("127.0.0.1", "/whisper-live/asr");
    }
    ~RawClient()
    {
        beast::error_code ignored;
        ws.next_layer().close(ignored);
    }
    void text(const std::string& message)
    {
        ws.text(true);
        ws.write(asio::buffer(message));
    }
    void binary(asio::const_buffer bytes)
    {
        ws.binary(true);
        ws.write(bytes);
    }

    asio::io_context context;
    beast::websocket::stream<asio::ip::tcp::socket> ws{context};
};

// Waits until the peer has counted `expected` bytes beyond `before`; the milliseconds since
// `started`. `complete` tells whether it got exactly those.
double untilPeerHas(AckingPeer& peer, std::uint64_t before, std::uint64_t expected,
                    std::chrono::steady_clock::time_point started, bool& complete)
{
    peer.awaited = before + expected;
    bench::runHandlersUntil(peer.env, [&] { return peer.bytes.load() - before >= expected; }, std::chrono::seconds(60));
    peer.awaited = UINT64_MAX;
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    complete = peer.bytes.load() - before == expected;
    return took;
}

// Runs the path, then its floor, in each iteration (each returns its milliseconds and says
// whether it was complete) and reports both means and the floor's time over the path's.
template <class Path, class Floor>
void reportRatio(benchmark::State& state, const std::string& pathCounter, Path path, Floor floor)
{
    double pathTotal = 0;
    double floorTotal = 0;
    for (auto _ : state) {
        bool pathComplete = false;
        bool floorComplete = false;
        pathTotal += path(pathComplete);
        floorTotal += floor(floorComplete);
        if (!pathComplete || !floorComplete)
            state.SkipWithError("the peer did not get the whole stream");
    }
    state.counters[pathCounter] = pathTotal / double(state.iterations());
    state.counters["floor_ms"] = floorTotal / double(state.iterations());
    state.counters["ratio"] = floorTotal / pathTotal;
}

void RecorderStream(benchmark::State& state)
{
    AckingPeer peer;
    const auto chunks = numberedChunks();
    OutboundAudioRetention retention;
    meeting::StreamClockMarker marker;
    for (auto _ : state) {
        const auto before = peer.bytes.load();
        auto task = openTask(peer);
        retention.reset();
        marker.reset();
        const auto send = [&](const OutboundAudioRetention::Chunk& chunk) {
            if (marker.claim(chunk.startElapsed, double(chunk.data->size()) / OutboundAudioRetention::bytesPerSecond)
                != meeting::StreamClockMarker::Announcement::none)
                task->send(net::WebSocketMessage::Kind::text,
                           std::make_shared<const std::string>(meeting::LiveSocketMessages::streamClock(chunk.startElapsed)));
            task->send(net::WebSocketMessage::Kind::binary, chunk.data);
        };
        const auto timing = [&](std::optional<double> at) {
            task->send(net::WebSocketMessage::Kind::text,
                       std::make_shared<const std::string>(meeting::LiveSocketMessages::streamTiming(at.value_or(0))));
        };
        retention.replay(timing, send, [] {});
        nuvlo::testing::StartedTask<void> acks(acknowledgeAll(task, retention));
        for (std::size_t index = 0; index < kChunks; ++index) {
            retention.submit(chunks[index], double(index) / 10, [] { return true; }, send);
            if (index % 50 == 0)
                peer.env.runUntilIdle();
        }
        bool complete = false;
        untilPeerHas(peer, before, kStreamBytes, std::chrono::steady_clock::now(), complete);
        if (!complete)
            state.SkipWithError("the peer did not get the whole stream");
        task->cancel();
        bench::runHandlersUntil(peer.env, [&] { return acks.done(); });
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kStreamBytes));
}

void RawBeastStream(benchmark::State& state)
{
    AckingPeer peer;
    const auto chunks = numberedChunks();
    for (auto _ : state) {
        const auto before = peer.bytes.load();
        RawClient client(peer);
        client.text(meeting::LiveSocketMessages::streamTiming(0));
        for (std::size_t index = 0; index < kChunks; ++index) {
            if (index % 20 == 0)
                client.text(meeting::LiveSocketMessages::streamClock(double(index) / 10));
            client.binary(asio::buffer(*chunks[index]));
        }
        bool complete = false;
        untilPeerHas(peer, before, kStreamBytes, std::chrono::steady_clock::now(), complete);
        if (!complete)
            state.SkipWithError("the peer did not get the whole stream");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kStreamBytes));
}

constexpr std::size_t kSystemBlocks = 600;  // 60 s of 100 ms blocks
constexpr std::size_t kSystemBlockSamples = 1'600;
constexpr std::uint64_t kSystemStreamBytes = kSystemBlocks * kSystemBlockSamples * 2;

std::vector<std::string> floatBlocks()
{
    std::vector<std::string> blocks;
    for (std::size_t block = 0; block < kSystemBlocks; ++block) {
        std::vector<float> samples(kSystemBlockSamples);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::sin(float(block * kSystemBlockSamples + i) * 0.01f);
        blocks.emplace_back(reinterpret_cast<const char*>(samples.data()), samples.size() * 4);
    }
    return blocks;
}

// The live transport, noting when the last chunk's write completed.
struct WriteClockTransport final : meeting::SystemAudioChunkTransport {
    explicit WriteClockTransport(std::shared_ptr<meeting::SystemAudioChunkTransport> live)
        : live(std::move(live))
    {
    }
    void sendMarker(std::string text) override { live->sendMarker(std::move(text)); }
    void sendChunk(std::shared_ptr<const std::string> bytes, Completion completion) override
    {
        live->sendChunk(std::move(bytes), [this, completion = std::move(completion)](std::exception_ptr failure) {
            lastWritten = std::chrono::steady_clock::now().time_since_epoch().count();
            completion(std::move(failure));
        });
    }

    std::shared_ptr<meeting::SystemAudioChunkTransport> live;
    std::atomic<std::chrono::steady_clock::rep> lastWritten{0};
};

double millisecondsSince(std::chrono::steady_clock::time_point started, std::chrono::steady_clock::rep at)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::duration(at) - started.time_since_epoch()).count();
}

// Both: until the peer counted every byte; `written`: until the last chunk was written.
double senderMilliseconds(AckingPeer& peer, const std::vector<std::string>& blocks, double& written, bool& complete)
{
    const auto before = peer.bytes.load();
    double elapsed = 0;
    meeting::RecordingClock clock([&elapsed] { return elapsed; });
    clock.start();
    auto sender = meeting::SystemAudioChunkSender::make(clock, {});
    auto task = openTask(peer);
    const auto transport = std::make_shared<WriteClockTransport>(meeting::SystemAudioChunkTransport::over(task));
    sender->updateGate([&](auto& gate) {
        gate.isRecording = true;
        gate.isStreamTimingReady = true;
        gate.transport = transport;
    });
    nuvlo::testing::StartedTask<void> acks(acknowledgeAll(task, sender->retention()));
    const auto started = std::chrono::steady_clock::now();
    sender->replayRetainedAudio(
        [&](std::optional<double> at) { transport->sendMarker(meeting::LiveSocketMessages::streamTiming(at.value_or(0))); },
        transport);
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        elapsed = double(index + 1) / 10;
        sender->submit(std::make_shared<const std::string>(blocks[index]), elapsed);
    }
    const auto took = untilPeerHas(peer, before, kSystemStreamBytes, started, complete);
    written = millisecondsSince(started, transport->lastWritten.load());
    task->cancel();
    bench::runHandlersUntil(peer.env, [&] { return acks.done(); });
    return took;
}

double floorMilliseconds(AckingPeer& peer, const std::vector<std::string>& blocks, double& written, bool& complete)
{
    const auto before = peer.bytes.load();
    RawClient client(peer);
    const auto started = std::chrono::steady_clock::now();
    client.text(meeting::LiveSocketMessages::streamTiming(0));
    std::size_t chunk = 0;
    std::vector<std::int16_t> pcm(kSystemBlockSamples);
    for (const auto& block : blocks) {
        const auto* samples = reinterpret_cast<const float*>(block.data());
        for (std::size_t i = 0; i < kSystemBlockSamples; ++i)
            pcm[i] = std::isfinite(samples[i]) ? std::int16_t(std::max(-1.0f, std::min(samples[i], 1.0f)) * 32767.0f) : 0;
        const auto bytes = pcm.size() * 2;
        for (std::size_t offset = 0; offset < bytes; offset += kChunkBytes, ++chunk) {
            if (chunk % 20 == 0)
                client.text(meeting::LiveSocketMessages::streamClock(double(chunk) / 10));
            client.binary(asio::buffer(reinterpret_cast<const char*>(pcm.data()) + offset, std::min(kChunkBytes, bytes - offset)));
        }
    }
    written = millisecondsSince(started, std::chrono::steady_clock::now().time_since_epoch().count());
    return untilPeerHas(peer, before, kSystemStreamBytes, started, complete);
}

void SystemAudioSender(benchmark::State& state)
{
    AckingPeer peer;
    const auto blocks = floatBlocks();
    double senderWritten = 0;
    double floorWritten = 0;
    const auto writtenBy = [&](auto measure, double& total) {
        return [&, measure](bool& complete) {
            double written = 0;
            const auto took = measure(peer, blocks, written, complete);
            total += written;
            return took;
        };
    };
    reportRatio(state, "sender_ms", writtenBy(senderMilliseconds, senderWritten), writtenBy(floorMilliseconds, floorWritten));
    state.counters["sender_written_ms"] = senderWritten / double(state.iterations());
    state.counters["floor_written_ms"] = floorWritten / double(state.iterations());
    state.counters["written_ratio"] = floorWritten / senderWritten;
}

constexpr std::uint32_t kCaptureBufferFrames = 1'600;
constexpr std::size_t kCaptureFrames = 60 * 48'000;

std::vector<platform::audio::PCMBuffer> minuteOfStereo()
{
    const auto format = *platform::audio::AudioFormat::float32(48'000, 2);
    std::vector<platform::audio::PCMBuffer> buffers;
    for (std::size_t start = 0; start < kCaptureFrames; start += kCaptureBufferFrames) {
        auto buffer = *platform::audio::PCMBuffer::make(format, kCaptureBufferFrames);
        buffer.setFrameLength(kCaptureBufferFrames);
        for (std::uint32_t f = 0; f < kCaptureBufferFrames; ++f) {
            buffer.channel(0)[f] = 0.3f * std::sin(float(start + f) * 0.0576f);
            buffer.channel(1)[f] = 0.2f * std::sin(float(start + f) * 0.0864f);
        }
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

// From the first buffer until the peer has every converted byte; `sentBytes` is their count.
double recorderMilliseconds(AckingPeer& peer, const std::vector<platform::audio::PCMBuffer>& buffers,
                            std::uint64_t& sentBytes, bool& complete)
{
    const auto before = peer.bytes.load();
    std::filesystem::remove(peer.env.home() / "Microphone-bench.wav");
    auto backup = meeting::MicrophoneBackupWriter::make(peer.env.home() / "Microphone-bench.wav");
    meeting::MicrophoneBlockConverter converter([] { return std::uint64_t(0); });
    converter.reset(48'000);
    OutboundAudioRetention retention;
    meeting::StreamClockMarker marker;
    auto task = openTask(peer);
    const auto send = [&marker, task](const OutboundAudioRetention::Chunk& chunk) {
        if (marker.claim(chunk.startElapsed, double(chunk.data->size()) / OutboundAudioRetention::bytesPerSecond)
                != meeting::StreamClockMarker::Announcement::none)
            task->send(net::WebSocketMessage::Kind::text,
                       std::make_shared<const std::string>(meeting::LiveSocketMessages::streamClock(chunk.startElapsed)));
        task->send(net::WebSocketMessage::Kind::binary, chunk.data);
    };
    nuvlo::testing::StartedTask<void> acks(acknowledgeAll(task, retention));
    const auto started = std::chrono::steady_clock::now();
    retention.replay([&task](std::optional<double> at) {
        task->send(net::WebSocketMessage::Kind::text,
                   std::make_shared<const std::string>(meeting::LiveSocketMessages::streamTiming(at.value_or(0))));
    }, send, [] {});
    sentBytes = 0;
    double start = 0;
    const auto capture = [&](meeting::MicrophoneBlockConverter::Block block) {
        if (block.bytes.empty())
            return;
        benchmark::DoNotOptimize(block.level);
        benchmark::DoNotOptimize(block.silent);
        sentBytes += block.bytes.size();
        auto bytes = std::make_shared<const std::string>(std::move(block.bytes));
        backup->write(bytes, [&retention, &send, bytes, start] { retention.submit(bytes, start, [] { return true; }, send); });
        start += double(block.frames) / 16'000;
    };
    for (const auto& buffer : buffers)
        if (auto block = converter.convert(buffer))
            capture(std::move(*block));
    capture(converter.drain());
    const auto took = untilPeerHas(peer, before, sentBytes, started, complete);
    complete = complete && backup->path();
    backup->finish();
    task->cancel();
    bench::runHandlersUntil(peer.env, [&] { return acks.done(); });
    return took;
}

// The channel mean through streaming libsoxr (the converter's quality), rounded to 16 bits.
std::vector<std::string> rawConversion(const std::vector<platform::audio::PCMBuffer>& buffers)
{
    const auto io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto quality = soxr_quality_spec(SOXR_VHQ, SOXR_VR);
    soxr_t converter = soxr_create(48'000, 16'000, 1, nullptr, &io, &quality, nullptr);
    std::vector<float> mono(kCaptureBufferFrames);
    std::vector<float> output(kCaptureBufferFrames);
    std::vector<std::string> blocks;
    const auto keep = [&blocks, &output](std::size_t done) {
        std::string bytes(done * 2, '\0');
        for (std::size_t i = 0; i < done; ++i) {
            const auto value = std::int16_t(std::clamp(std::lround(double(output[i]) * 32768.0), -32768L, 32767L));
            std::memcpy(bytes.data() + 2 * i, &value, 2);
        }
        if (done)
            blocks.push_back(std::move(bytes));
    };
    for (const auto& buffer : buffers) {
        for (std::uint32_t f = 0; f < kCaptureBufferFrames; ++f)
            mono[f] = (buffer.channel(0)[f] + buffer.channel(1)[f]) / 2;
        std::size_t done = 0;
        soxr_process(converter, mono.data(), kCaptureBufferFrames, nullptr, output.data(), output.size(), &done);
        keep(done);
    }
    std::size_t done = 0;
    do {
        soxr_process(converter, nullptr, 0, nullptr, output.data(), output.size(), &done);
        keep(done);
    } while (done > 0);
    soxr_delete(converter);
    return blocks;
}

// The three raw steps one after another; `sentBytes` is what the Beast client sent.
double floorCaptureMilliseconds(AckingPeer& peer, const std::vector<platform::audio::PCMBuffer>& buffers,
                                std::uint64_t& sentBytes, bool& complete)
{
    const auto before = peer.bytes.load();
    const auto path = peer.env.home() / "Raw-bench.wav";
    RawClient client(peer);
    const auto started = std::chrono::steady_clock::now();
    const auto blocks = rawConversion(buffers);
    SF_INFO info{.frames = 0, .samplerate = 16'000, .channels = 1, .format = SF_FORMAT_WAV | SF_FORMAT_PCM_16, .sections = 0, .seekable = 0};
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    for (const auto& block : blocks)
        sf_writef_short(file, reinterpret_cast<const short*>(block.data()), sf_count_t(block.size() / 2));
    sf_close(file);
    client.text(meeting::LiveSocketMessages::streamTiming(0));
    sentBytes = 0;
    double at = 0;
    double lastMarker = -1;
    for (const auto& block : blocks) {
        if (lastMarker < 0 || at - lastMarker >= 2.0) {
            lastMarker = at;
            client.text(meeting::LiveSocketMessages::streamClock(at));
        }
        client.binary(asio::buffer(block));
        sentBytes += block.size();
        at += double(block.size() / 2) / 16'000;
    }
    return untilPeerHas(peer, before, sentBytes, started, complete);
}

void MicrophoneCapture(benchmark::State& state)
{
    AckingPeer peer;
    const auto buffers = minuteOfStereo();
    // The minute is 960,000 samples at 16 kHz, give or take the converters' edges.
    const auto run = [&](auto measure) {
        return [&peer, &buffers, measure](bool& complete) {
            std::uint64_t sentBytes = 0;
            const auto took = measure(peer, buffers, sentBytes, complete);
            complete = complete && sentBytes >= 1'900'000;
            return took;
        };
    };
    reportRatio(state, "recorder_ms", run(recorderMilliseconds), run(floorCaptureMilliseconds));
}

// Submits with an acknowledgement of every fifth chunk, then a replay of what is left: the cost
// per chunk stays the same however long the stream is.
void RetentionCost(benchmark::State& state)
{
    const auto count = std::size_t(state.range(0));
    const auto chunk = std::make_shared<const std::string>(kChunkBytes, 'a');
    OutboundAudioRetention retention(OutboundAudioRetention::defaultMaxBytes, [] { return 0.0; });
    std::size_t sent = 0;
    const auto send = [&sent](const OutboundAudioRetention::Chunk&) { ++sent; };
    for (auto _ : state) {
        retention.reset();
        retention.replay([](std::optional<double>) {}, send, [] {});
        for (std::size_t index = 0; index < count; ++index) {
            retention.submit(chunk, double(index) / 10, [] { return true; }, send);
            if (index % 5 == 4)
                retention.acknowledge((index - 2) * kChunkBytes);
        }
        retention.replay([](std::optional<double>) {}, send, [] {});
    }
    if (sent < state.iterations() * count)
        state.SkipWithError("fewer chunks were sent than submitted");
    state.SetComplexityN(std::int64_t(count));
    state.SetItemsProcessed(std::int64_t(state.iterations() * count));
}

} // namespace

BENCHMARK(RecorderStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawBeastStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SystemAudioSender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)
    ->Apply(nuvlo::bench::iterationsFromEnvironment);
BENCHMARK(MicrophoneCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(RetentionCost)->RangeMultiplier(2)->Range(1'500, 24'000)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
