#include <boost/url/parse.hpp>

#include <gtest/gtest.h>

#include "LiveRecorderTest.h"
#include "App/Meeting/Recorder/MeetingMicrophoneSocket.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "App/Meeting/Recorder/OutboundAudioRetention.h"
#include "App/Meeting/Recorder/WebSocketError.h"
#include "Platform/Network/WebSocketTask.h"
#include "Support/StartedTask.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;
using testing::LiveTranscriptionPeer;
using testing::StartedTask;
using Items = std::vector<std::pair<std::string, std::string>>;

Items decodedQuery(const std::string& target)
{
    Items items;
    const auto url = boost::urls::parse_origin_form(target);
    for (const auto& param : url->params())
        items.emplace_back(param.key, param.value);
    return items;
}

class LiveTranscriptionSocketTests : public testing::LiveRecorderTest {
protected:
    std::size_t connections() const { return peer->connectionCount(); }
    LiveTranscriptionPeer::Connection connection(std::size_t index) const { return peer->connections().at(index); }
    void acknowledgeEveryFifthFrame()
    {
        LiveTranscriptionPeer::Policy everyFifth;
        everyFifth.acknowledging = LiveTranscriptionPeer::Acknowledging::everyNth;
        everyFifth.n = 5;
        peer->setPolicy(everyFifth);
    }
    // The joined stream holds every captured byte in order, nothing more.
    ::testing::AssertionResult joinedAsCaptured() const
    {
        const auto joined = peer->joinedAudio();
        const auto captured = capturedAudio();
        if (joined == captured)
            return ::testing::AssertionSuccess();
        const auto differs = std::mismatch(joined.begin(), joined.end(), captured.begin(), captured.end());
        return ::testing::AssertionFailure() << "joined " << joined.size() << " bytes, captured " << captured.size()
                                             << ", first difference at " << (differs.first - joined.begin());
    }
};

TEST_F(LiveTranscriptionSocketTests, TheQueryDecodesBackInOrderWithTheTokenOnTheUpgrade)
{
    model().meetingName.set("R&D + Ops");
    model().meetingParticipants.set("Ana, Bo");
    model().sessionLiveEngineOverride.set("local");
    model().prepareResumeRecordingSession("s=1#2", 754.25, 2, "m/1");
    model().recordingMode = LiveTranscriptionViewModel::RecordingMode::resume;
    startRecording();
    backend->dropConnections();
    waitFor([&] { return model().microphoneRecording().reconnectInFlight; });
    env.fastForwardBy(1s);
    waitFor([&] { return connections() == 2 && model().connectionState.get() == ConnectionState::recording; });

    const auto reconnect = connection(1).upgrade;
    const Items expected{{"model", "whisper-small"},
                         {"language", "en"},
                         {"client", "native"},
                         {"live_transcription", "true"},
                         {"live_engine", "local"},
                         {"audio_ack", "true"},
                         {"meeting_id", *model().microphoneMeetingId.get()},
                         {"meeting_name", "R&D + Ops - Microphone"},
                         {"meeting_participants", "Ana, Bo"},
                         {"audio_source", "Microphone"},
                         {"session_id", "s=1#2"},
                         {"recording_mode", "resume"},
                         {"timeline_offset_seconds", "754.25"},
                         {"recording_part_index", "2"},
                         {"resumed_from_meeting_id", "m/1"},
                         {"reconnect", "true"}};
    EXPECT_EQ(decodedQuery(reconnect.target), expected);
    EXPECT_EQ(reconnect.path, LiveTranscriptionPeer::path);
    EXPECT_EQ(reconnect.headers.get("X-Nuvlo-Token"), hostToken);
    // The first connection is the same but for the reconnection flag.
    auto first = expected;
    first.pop_back();
    EXPECT_EQ(decodedQuery(connection(0).upgrade.target), first);
}

TEST_F(LiveTranscriptionSocketTests, AnEmptyMeetingNameEndsTheQueryAtTheAcknowledgementItem)
{
    StartedTask<void> fetch(model().fetchTranscriptionSettings());
    waitFor([&] { return fetch.done(); });
    model().meetingName.set("");
    model().microphoneRecording().reconnectInFlight = true;
    const auto url = model().microphoneSocket().microphoneSocketURL();
    EXPECT_EQ(url.substr(url.find('?')), "?model=whisper-small&language=en&client=native&live_transcription=true&audio_ack=true");
    model().microphoneRecording().reconnectInFlight = false;
    // A fresh session still names its kind, at offset 0.0.
    model().meetingName.set("Standup");
    const auto items = decodedQuery(model().microphoneSocket().microphoneSocketURL().substr(url.find("/whisper")));
    EXPECT_EQ(Items(items.end() - 3, items.end()),
              (Items{{"recording_mode", "fresh"}, {"timeline_offset_seconds", "0.0"}, {"recording_part_index", "0"}}));
}

TEST_F(LiveTranscriptionSocketTests, ASilentBackendTimesOutAtThirtySecondsAndAFirstMessageAtTwentyNineConnects)
{
    LiveTranscriptionPeer::Policy silent;
    silent.firstMessage.reset();
    peer->setPolicy(silent);
    StartedTask<void> fetch(model().fetchTranscriptionSettings());
    waitFor([&] { return fetch.done(); });
    StartedTask<void> listen(model().microphoneSocket().startListening());
    waitFor([&] { return connections() == 1; });
    env.fastForwardBy(29'900ms);
    EXPECT_FALSE(listen.done());
    env.fastForwardBy(100ms);
    waitFor([&] { return listen.done(); });
    EXPECT_EQ(failure(std::move(listen)), "WebSocket connection timeout");
    EXPECT_NE(model().microphoneWebSocketTask(), nullptr);

    // An acknowledgement as the first message only confirms the connection.
    LiveTranscriptionPeer::Policy late;
    late.firstMessage = R"({"type":"audio_ack","bytes_received":64000})";
    late.firstMessageDelay = 29s;
    late.acknowledging = LiveTranscriptionPeer::Acknowledging::never;
    peer->setPolicy(late);
    StartedTask<void> start(model().startRecording());
    waitFor([&] { return connections() == 2; });
    env.fastForwardBy(29s);
    waitFor([&] { return start.done(); });
    EXPECT_EQ(model().connectionState.get(), ConnectionState::recording);
    deliverChunks(3);
    EXPECT_EQ(model().microphoneAudioRetention().retainedBytes(), 3u * 3'200);
    EXPECT_EQ(connection(1).audioBytes, 3u * 3'200);
}

TEST_F(LiveTranscriptionSocketTests, ChunksGoBehindTheTimingWithMarkersEveryTwoSecondsAndAcksReleaseWhatTheyCover)
{
    acknowledgeEveryFifthFrame();
    startRecording();
    deliverChunks(30);

    const auto first = connection(0);
    ASSERT_FALSE(first.texts.empty());
    EXPECT_EQ(first.texts[0], R"({"type":"native_stream_timing","stream_offset_seconds":0.0000})");
    EXPECT_EQ(first.audioBeforeTiming, 0u);
    EXPECT_EQ(std::vector<std::string>(first.texts.begin() + 1, first.texts.end()),
              (std::vector<std::string>{R"({"type":"native_stream_clock","elapsed_seconds":0.0000})",
                                        R"({"type":"native_stream_clock","elapsed_seconds":2.0000})"}));
    EXPECT_EQ(first.misplacedMarkers, 0u);
    EXPECT_EQ(first.acknowledgements, (std::vector<std::uint64_t>{16'000, 32'000, 48'000, 64'000, 80'000, 96'000}));
    EXPECT_EQ(model().microphoneAudioRetention().retainedBytes(), 0u);
    deliverChunks(4);
    EXPECT_EQ(model().microphoneAudioRetention().retainedBytes(), 4u * 3'200);
    EXPECT_TRUE(joinedAsCaptured());
    EXPECT_EQ(model().recordingTimeString.get(), "00:03");
    env.fastForwardBy(56'500ms);
    EXPECT_EQ(model().recordingTimeString.get(), "00:59");
    env.fastForwardBy(100ms);
    EXPECT_EQ(model().recordingTimeString.get(), "01:00");
}

TEST_F(LiveTranscriptionSocketTests, PartialAcksThenADropReplayTheUnacknowledgedAudioAfterOneSecond)
{
    acknowledgeEveryFifthFrame();
    startRecording();
    deliverChunks(23);
    const auto old = model().microphoneWebSocketTask();
    EXPECT_EQ(model().microphoneAudioRetention().retainedBytes(), 3u * 3'200);

    backend->dropConnections();
    waitFor([&] { return model().microphoneRecording().reconnectInFlight; });
    EXPECT_EQ(model().statusMessage.get(), "Connection lost, reconnecting...");
    // Capture goes on meanwhile.
    deliverChunks(9);
    EXPECT_EQ(connections(), 1u);
    deliverChunks(1);
    waitFor([&] { return model().connectionState.get() == ConnectionState::recording; });
    deliverChunks(10);

    const auto second = connection(1);
    EXPECT_EQ(decodedQuery(second.upgrade.target).back(), (std::pair<std::string, std::string>{"reconnect", "true"}));
    // Behind the timing of the first unacknowledged chunk, the replay, then new audio.
    EXPECT_EQ(second.texts.at(0), R"({"type":"native_stream_timing","stream_offset_seconds":2.0000})");
    EXPECT_EQ(second.texts.at(1), R"({"type":"native_stream_clock","elapsed_seconds":2.0000})");
    EXPECT_EQ(second.audioBeforeTiming, 0u);
    EXPECT_EQ(second.misplacedMarkers, 0u);
    EXPECT_EQ(second.joinedAt, 64'000u);
    EXPECT_EQ(second.overlapBytes, 3u * 3'200);
    EXPECT_EQ(second.disagreeingBytes, 0u);
    EXPECT_EQ(second.gapBytes, 0u);
    EXPECT_TRUE(joinedAsCaptured());
    // The new connection counts from the first replayed byte: its acknowledgement of 64,000
    // releases up to 128,000 of the 137,600 captured.
    EXPECT_EQ(second.acknowledgements, (std::vector<std::uint64_t>{16'000, 32'000, 48'000, 64'000}));
    EXPECT_EQ(model().microphoneAudioRetention().retainedBytes(), 3u * 3'200);
    // A late acknowledgement of the old socket touches nothing.
    model().microphoneSocket().handleMicrophoneMessage(old, {net::WebSocketMessage::Kind::text, R"({"type":"audio_ack","bytes_received":999999})"});
    EXPECT_EQ(model().microphoneAudioRetention().retainedBytes(), 3u * 3'200);
    EXPECT_EQ(model().statusMessage.get(), "Recording and transcribing...");
    EXPECT_EQ(model().microphoneRecording().reconnectAttempt, 0);
    EXPECT_EQ(warnings(), (std::vector<std::string>{"[WARN] Replayed 1.2 s of unconfirmed microphone audio after reconnecting; "
                                                    "0.0 s exceeded the retention limit; dropped unconfirmed audio: false"}));
}

TEST_F(LiveTranscriptionSocketTests, ABackendThatDiesAndComesBackOnItsPortLosesNoChunkOfTheOutage)
{
    startRecording();
    deliverChunks(10);
    backend->dropConnections();
    backend->stopListening();
    deliverChunks(200);
    EXPECT_EQ(connections(), 1u);
    backend->resumeListening();
    for (int chunk = 0; chunk < 200 && model().connectionState.get() != ConnectionState::recording; ++chunk)
        deliverChunks(1);
    deliverChunks(10);

    ASSERT_EQ(connections(), 2u);
    EXPECT_EQ(connection(1).gapBytes, 0u);
    EXPECT_EQ(connection(1).disagreeingBytes, 0u);
    EXPECT_EQ(connection(1).joinedAt, 10u * 3'200);
    EXPECT_TRUE(joinedAsCaptured());
}

TEST_F(LiveTranscriptionSocketTests, ANeverAcknowledgingBackendKeepsTenSecondsDropsThemAtTheReplayAndIsNeverReplaced)
{
    LiveTranscriptionPeer::Policy never;
    never.acknowledging = LiveTranscriptionPeer::Acknowledging::never;
    peer->setPolicy(never);
    startRecording();
    deliverChunks(150);
    EXPECT_EQ(model().microphoneAudioRetention().retainedBytes(), 320'000u);
    idle(60s);
    EXPECT_EQ(connections(), 1u);
    EXPECT_EQ(model().connectionState.get(), ConnectionState::recording);

    backend->dropConnections();
    idle(1s);
    waitFor([&] { return model().connectionState.get() == ConnectionState::recording && connections() == 2; });
    EXPECT_EQ(model().microphoneAudioRetention().retainedBytes(), 0u);
    EXPECT_EQ(connection(1).audioBytes, 0u);
    EXPECT_EQ(warnings(), (std::vector<std::string>{"[WARN] Replayed 0.0 s of unconfirmed microphone audio after reconnecting; "
                                                    "5.0 s exceeded the retention limit; dropped unconfirmed audio: true"}));
}

TEST_F(LiveTranscriptionSocketTests, AcknowledgementsThatStallAreReplacedAtTheFirstWatchdogTickPastThirtySeconds)
{
    LiveTranscriptionPeer::Policy once;
    once.acknowledging = LiveTranscriptionPeer::Acknowledging::firstN;
    peer->setPolicy(once);
    startRecording();
    deliverChunks(3);
    idle(34'600ms);  // 34.9 s: the 30 s tick saw 29.9 s of waiting
    EXPECT_FALSE(model().microphoneRecording().reconnectInFlight);
    idle(100ms);
    waitFor([&] { return model().microphoneRecording().reconnectInFlight; });
    idle(1s);
    waitFor([&] { return connections() == 2 && model().connectionState.get() == ConnectionState::recording; });
    EXPECT_EQ(connection(1).audioBytes, 2u * 3'200);
}

TEST_F(LiveTranscriptionSocketTests, APeerThatStopsReadingIsReplacedThirtySecondsAfterAWriteStalls)
{
    LiveTranscriptionPeer::Policy stalls;
    stalls.stopReadingAfter = 1;
    peer->setPolicy(stalls);
    startRecording();
    deliverChunks(1);
    idle(1'900ms);
    // More than the loopback buffers hold, so a frame's write cannot finish.
    for (int chunk = 0; chunk < 16; ++chunk)
        deliverNow(1'000'000);
    const auto retained = model().microphoneAudioRetention().retainedBytes();
    EXPECT_EQ(retained, 16u * 2'000'000);
    idle(29'900ms);
    EXPECT_FALSE(model().microphoneRecording().reconnectInFlight);
    idle(100ms);
    waitFor([&] { return model().microphoneRecording().reconnectInFlight; });
    peer->setPolicy({});
    // Before the acknowledgement watchdog's 35 s tick, the replacement replays what was kept.
    idle(1s);
    waitFor([&] { return connections() == 2 && connection(1).audioBytes == retained; });
}

TEST_F(LiveTranscriptionSocketTests, RefusedReconnectionsBackOffAndTheThreeHundredSixtiethRequestStopsTheRecording)
{
    startRecording();
    std::vector<std::vector<LiveTranscriptionViewModel::StopAutomationStep>> stops;
    auto tap = model().stopAutomationSteps.subscribe([&stops](const auto& steps) { stops.push_back(steps); });
    backend->stopListening();
    backend->dropConnections();
    waitFor([&] { return model().microphoneRecording().reconnectInFlight; });
    // A refused connect comes back from the kernel on its own time, which settling cannot see:
    // each step waits until the refusal was taken and the recorder sleeps in its back-off again.
    const auto step = [&](runtime::Duration span) {
        env.fastForwardBy(span);
        waitFor([&] { return model().microphoneWebSocketTask() == nullptr; });
    };
    std::vector<int> attempts;
    for (runtime::Duration span : std::vector<runtime::Duration>{500ms, 1s, 2s, 4s, 8s, 10s, 10s}) {
        step(span);
        attempts.push_back(model().microphoneRecording().reconnectAttempt);
    }
    EXPECT_EQ(attempts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(model().isRecording.get());
    for (int attempt = 8; attempt < 360; ++attempt)
        step(10s);
    EXPECT_TRUE(model().isRecording.get());
    step(10s);

    EXPECT_EQ(model().statusMessage.get(),
              "Microphone audio capture stopped and could not reconnect. Recording may be incomplete.");
    EXPECT_FALSE(model().isRecording.get());
    EXPECT_FALSE(model().enableMicrophone.get());
    EXPECT_EQ(model().connectionState.get(), ConnectionState::error);
    EXPECT_EQ(stops.size(), 1u);
}

TEST_F(LiveTranscriptionSocketTests, EveryConnectionsLinesJoinTheTranscriptInsteadOfReplacingIt)
{
    LiveTranscriptionPeer::Policy first;
    first.firstMessage = R"({"lines":[{"text":"first","line_complete":true}],"remaining_time_transcription":0,"remaining_time_diarization":0})";
    peer->setPolicy(first);
    startRecording();
    LiveTranscriptionPeer::Policy second;
    second.firstMessage =
        R"({"lines":[{"text":"second","line_complete":true}],"buffer_transcription":"typing","remaining_time_transcription":0,"remaining_time_diarization":0})";
    peer->setPolicy(second);
    backend->dropConnections();
    env.fastForwardBy(1s);
    waitFor([&] { return model().connectionState.get() == ConnectionState::recording && connections() == 2; });
    backend->sendToSockets({false, R"({"lines":[{"text":"third"}],"remaining_time_transcription":0,"remaining_time_diarization":0})", {}});
    waitFor([&] { return model().microphoneTranscript.get().size() == 3; });

    const auto texts = [](const std::vector<TranscriptionLine>& lines) {
        std::vector<std::string> result;
        for (const auto& line : lines)
            result.push_back(line.text);
        return result;
    };
    EXPECT_EQ(texts(model().microphoneTranscript.get()), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(texts(model().transcriptionLines.get()), (std::vector<std::string>{"first", "second", "third"}));
    // 1.5 s after the last batch its last line is complete.
    env.fastForwardBy(1'500ms);
    EXPECT_TRUE(model().microphoneTranscript.get().back().lineComplete);
}

TEST_F(LiveTranscriptionSocketTests, ABadSettingsAnswerFailsTheStartWithoutASocket)
{
    struct Case {
        int code;
        std::string body;
        std::string status;
    };
    for (const auto& [code, body, status] : std::vector<Case>{
             {500, R"({"detail":"boom"})", "Warning: The operation couldn’t be completed. (WebSocketError error 1.)"},
             {200, R"({"status":"success","settings":{"language":"en"}})", "Warning: "},
         }) {
        testing::ScriptedAnswer answer;
        answer.status = code;
        answer.body = body;
        backend->script("GET", "/settings/transcription", {answer});
        StartedTask<void> start(model().startRecording());
        waitFor([&] { return start.done() && model().statusMessage.get() != "Connecting to server..."; });
        EXPECT_EQ(model().statusMessage.get().substr(0, status.size()), status);
        EXPECT_EQ(model().connectionState.get(), ConnectionState::error);
        EXPECT_FALSE(model().isRecording.get());
    }
    EXPECT_EQ(connections(), 0u);
}

} // namespace
} // namespace nuvlo::meeting
