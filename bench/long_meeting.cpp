// The cost of a meeting as it grows: a 3-hour recording in virtual time, microphone and system
// audio, against a stand-in that acknowledges every audio frame and sends a transcript line on the
// microphone's socket every 2 s, with the meeting page attached (each event encoded as the page
// gets it). Reports the process's resident memory and its CPU time per recorded minute at 10, 60
// and 180 minutes ("rss_mb_<m>", "cpu_ms_per_min_<m>", the CPU of the minute before), and fails
// when the stand-in did not get every sample of either source. The CPU includes the virtual
// clock's settling, which reads /proc on the main thread before each deadline. The stand-in runs in the same
// process: its share is counting bytes and keeping its last few records.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "App/Meeting/Bridge/MeetingBridgePublisher.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/Headless/HeadlessAudioEngine.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/JSON/Coding.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/Security/RefusedFileLog.h"
#include "Support/AudioFeed.h"
#include "Support/BackendClientTest.h"

namespace {

using namespace nuvlo;
using namespace std::chrono_literals;
namespace headless = platform::headless;

constexpr const char* livePath = "/whisper-live/asr";
constexpr std::uint64_t wireBytesPerSecond = 16'000 * 2;
constexpr std::uint64_t linesEveryFrames = 20;  // 2 s of 100 ms frames
const std::vector<int> reportedMinutes{10, 60, 180};

// Counts each source's audio bytes, acknowledges every frame and, on the microphone's socket, sends
// one complete transcript line per 2 s of audio.
class MeetingPeer {
public:
    explicit MeetingPeer(nuvlo::testing::StandInBackend& backend)
    {
        nuvlo::testing::WebSocketScript script;
        script.frames.push_back({false, R"({"lines":[],"remaining_time_transcription":0,"remaining_time_diarization":0})", {}});
        script.connectionPeer = [this](const nuvlo::testing::RecordedRequest& upgrade) {
            const bool system = upgrade.target.find("audio_source=System") != std::string::npos;
            auto frames = std::make_shared<std::uint64_t>(0);
            auto bytes = std::make_shared<std::uint64_t>(0);
            return [this, system, frames, bytes](const nuvlo::testing::RecordedFrame& frame) {
                nuvlo::testing::WebSocketScript::PeerAnswer answer;
                if (!frame.binary)
                    return answer;
                *bytes += frame.data.size();
                (system ? systemBytes : microphoneBytes) += frame.data.size();
                answer.frames.push_back({false, fmt::format(R"({{"type":"audio_ack","bytes_received":{}}})", *bytes), {}});
                if (!system && ++*frames % linesEveryFrames == 0)
                    answer.frames.push_back({false, line(*frames / linesEveryFrames), {}});
                return answer;
            };
        };
        backend.keepRecentRecords(4);
        backend.scriptWebSocket(livePath, script);
    }

    std::atomic<std::uint64_t> microphoneBytes{0};
    std::atomic<std::uint64_t> systemBytes{0};

private:
    static std::string line(std::uint64_t number)
    {
        const double start = double(number - 1) * 2;
        return fmt::format(R"({{"lines":[{{"text":"Line {} of what was said in the meeting, about this long.",)"
                           R"("speaker":"SPEAKER_0{}","timeline_start_seconds":{},"timeline_end_seconds":{},"line_complete":true}}],)"
                           R"("remaining_time_transcription":0,"remaining_time_diarization":0}})",
                           number, number % 3, start, start + 1.9);
    }
};

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double processCPUMilliseconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The client of a 14.2 system, a player sounding on the global output, the stand-in's port and
// credentials in a home of its own.
struct Meeting {
    Meeting()
        : platform(std::make_unique<headless::HeadlessPlatform>(
              headless::HeadlessBundle::forExecutable(std::filesystem::path(NUVLO_BUILD_DIR) / "NuvloClient.app/Contents/MacOS/NuvloClient"),
              headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
              std::make_shared<headless::CapturedOutputStream>(), 1'000))
    {
        backend.serveBackendRoutes();
        backend.seedSettings("/settings/transcription",
                             R"({"model_unload_delay":60,"auto_paste":false,"auto_close_on_paste":false,"language":"en",)"
                             R"("selected_model":"whisper-small","live_transcription_by_default":true})");
        std::filesystem::permissions(home.write("Library/Application Support/com.nuvlo.client/server_port",
                                                std::to_string(backend.port()) + "\n"),
                                     std::filesystem::perms(0600));
        std::filesystem::permissions(home.write(".nuvlo/runtime/backend_credentials.json",
                                                R"({"version":1,"host_token":")" + std::string(64, 'a')
                                                    + R"(","webview_token":")" + std::string(64, 'b') + R"("})"),
                                     std::filesystem::perms(0600));
        platform::installEnvironment(platform->environment());
        platform->processInfo->setOperatingSystemVersion({14, 2, 0});
        platform->processAudio->setDefaultOutputDevice("BuiltInSpeakerDevice");
        // One cycle per 100 ms of virtual time.
        platform->processAudio->setCycleTiming(4'800);
        const auto player = platform->processAudio->addProcess({.pid = 812, .bundleID = "org.sample.Player", .isRunningOutput = true});
        platform->processAudio->setProcessSignal(player, [](std::uint64_t frame, std::uint32_t channel) {
            return float(std::int16_t((frame * 2 + channel) * 2654435761u >> 13)) / 65536.0f;
        });
        engines->setInputFormat(platform::audio::AudioFormat::float32(16'000, 1));
        auto credentials = std::make_shared<BackendCredentialStore>(
            platform->fileSystem, BackendCredentialStore::credentialsFile(home.path()), std::uint32_t(::getuid()),
            std::make_shared<RefusedFileLog>(platform::SystemLogger(platform->systemLog, "com.nuvlo.client", "BackendCredentialStore")));
        client = std::make_unique<APIClient>(nuvlo::testing::clientConfiguration(home.path(), {"NuvloClient"}, platform->fileSystem,
                                                                                 std::move(credentials), platform->systemLog,
                                                                                 platform->alerts),
                                             false);
    }

    ~Meeting()
    {
        publisher.reset();
        if (model && model->isRecording.get())
            model->stopRecording(false);
        env.settle();
        model.reset();
        env.runUntilIdle();
        platform::resetEnvironment();
        env.runUntilIdle();
    }

    bool start()
    {
        nuvlo::testing::StartedTask<void> refresh(client->updatePortAndCheckStatus());
        if (!env.runUntil([&] { return refresh.done(); }))
            return false;
        model = meeting::LiveTranscriptionViewModel::make({client.get(), engines, {}});
        publisher = meeting::MeetingBridgePublisher::make(model);
        publisher->attach(
            page, [this](const meeting::MeetingBridgeEvent& event) { pageBytes += json::encodeJSON(event).size(); },
            [](const meeting::MeetingMeterPayload&) {});
        publisher->sendSnapshot(page);
        nuvlo::testing::StartedTask<void> start(model->startRecording());
        return env.runUntil([&] { return start.done(); }, std::chrono::seconds(30))
               && model->connectionState.get() == meeting::ConnectionState::recording;
    }

    // 100 ms of virtual time, then the microphone's buffer handed over from an audio thread.
    void recordOneBuffer()
    {
        env.fastForwardBy(microphone.device().bufferSpan);
        const auto buffer = microphone.next();
        auto engine = engines->engines().back();
        std::thread audioThread([&] { microphoneFrames += engine->deliver(buffer) ? buffer.frameLength() : 0; });
        audioThread.join();
        env.settle();
    }

    nuvlo::testing::RuntimeTestEnvironment env;
    nuvlo::testing::TemporaryDirectory home;
    nuvlo::testing::StandInBackend backend;
    MeetingPeer peer{backend};
    std::unique_ptr<headless::HeadlessPlatform> platform;
    std::shared_ptr<headless::HeadlessAudioEngineFactory> engines = std::make_shared<headless::HeadlessAudioEngineFactory>();
    std::unique_ptr<APIClient> client;
    std::shared_ptr<meeting::LiveTranscriptionViewModel> model;
    std::shared_ptr<meeting::MeetingBridgePublisher> publisher;
    const meeting::MeetingPresentationToken page;
    nuvlo::testing::AudioFeed microphone{{.declaredRate = 16'000, .trueRate = 16'000, .channels = 1, .bufferSpan = 100ms}};
    std::uint64_t microphoneFrames = 0;
    std::uint64_t pageBytes = 0;
};

void LongMeeting(benchmark::State& state)
{
    const int minutes = int(state.range(0));
    for (auto _ : state) {
        Meeting meeting;
        if (!meeting.start()) {
            state.SkipWithError("the recording did not start");
            return;
        }
        double minuteStartCPU = processCPUMilliseconds();
        for (int minute = 1; minute <= minutes; ++minute) {
            for (int buffer = 0; buffer < 600; ++buffer)
                meeting.recordOneBuffer();
            const double cpu = processCPUMilliseconds();
            if (std::find(reportedMinutes.begin(), reportedMinutes.end(), minute) != reportedMinutes.end() || minute == minutes) {
                state.counters[fmt::format("rss_mb_{}", minute)] = residentMegabytes();
                state.counters[fmt::format("cpu_ms_per_min_{}", minute)] = cpu - minuteStartCPU;
            }
            minuteStartCPU = cpu;
        }
        state.counters["lines"] = double(meeting.model->transcriptionLines.get().size());
        meeting.model->stopRecording(false);
        const auto microphoneBytes = meeting.microphoneFrames * 2;
        const auto systemBytes = std::uint64_t(minutes) * 60 * wireBytesPerSecond;
        meeting.env.runUntil([&] {
            return meeting.peer.microphoneBytes >= microphoneBytes && meeting.peer.systemBytes >= systemBytes;
        });
        state.counters["page_mb"] = double(meeting.pageBytes) / (1024.0 * 1024.0);
        if (meeting.peer.microphoneBytes != microphoneBytes || meeting.peer.systemBytes < systemBytes)
            state.SkipWithError(fmt::format("samples lost: the stand-in got {} of {} microphone bytes and {} of {} system-audio bytes",
                                            meeting.peer.microphoneBytes.load(), microphoneBytes,
                                            meeting.peer.systemBytes.load(), systemBytes)
                                    .c_str());
    }
}
} // namespace

// A brief run (NUVLO_BENCH_BRIEF set, as `make bench` runs) records 10 minutes only.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int minutes = std::getenv("NUVLO_BENCH_BRIEF") ? reportedMinutes.front() : reportedMinutes.back();
    benchmark::RegisterBenchmark("LongMeeting", LongMeeting)->Arg(minutes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
