#include <gtest/gtest.h>

#include "App/Meeting/Recorder/LiveSocketFailure.h"
#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/LiveTranscriptionResponse.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/ReconnectBackoffPolicy.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "App/Meeting/Recorder/WebSocketError.h"
#include "Platform/Network/NetworkError.h"

namespace nuvlo::meeting {
namespace {

std::string responseWithLine(const std::string& line)
{
    return R"({"lines":[)" + line + R"(],"remaining_time_transcription":0,"remaining_time_diarization":1.5})";
}

TEST(LiveSocketWireTests, ResponsesDecodeOnlyWhenWholeAndEveryLineDecodes)
{
    struct Case {
        std::string text;
        bool decodes;
    };
    for (const auto& [text, decodes] : std::vector<Case>{
             {responseWithLine(R"({"text":"hi"})"), true},
             {responseWithLine(R"({"text":"hi","source":"System Audio"})"), false},
             {responseWithLine(R"({"speaker":1})"), false},
             {responseWithLine(R"({"text":7})"), false},
             {R"({"lines":[],"remaining_time_transcription":0})", false},
             {R"({"remaining_time_transcription":0,"remaining_time_diarization":0})", false},
             {R"({"lines":[],"remaining_time_transcription":0,"remaining_time_diarization":0,"state":3})", false},
             {"not json", false},
             {R"({"type":"audio_ack"})", false},
         })
        EXPECT_EQ(LiveTranscriptionResponse::decode(text).has_value(), decodes) << text;
}

TEST(LiveSocketWireTests, LinesTakeTheSpeakerRuleAndAFreshIdEachTime)
{
    struct Case {
        const char* speaker;
        std::optional<std::string> decoded;
    };
    for (const auto& [speaker, decoded] : std::vector<Case>{
             {"1", "speaker0"},
             {"3", "speaker2"},
             {R"("Alice")", "Alice"},
             {"0", std::nullopt},
             {"-2", std::nullopt},
             {"1.5", std::nullopt},
             {"null", std::nullopt},
         }) {
        const auto response = LiveTranscriptionResponse::decode(responseWithLine(std::string(R"({"text":"x","speaker":)") + speaker + "}"));
        ASSERT_TRUE(response) << speaker;
        EXPECT_EQ(response->lines[0].speakerID, decoded) << speaker;
    }
    const auto text = responseWithLine(
        R"({"text":"Hello","is_interim":null,"start":"0:01","end":"0:02","diff":0.5,"timeline_start_seconds":754.25,)"
        R"("timeline_end_seconds":755,"source":"SystemAudio","line_complete":true})");
    const auto first = LiveTranscriptionResponse::decode(text);
    const auto second = LiveTranscriptionResponse::decode(text);
    ASSERT_TRUE(first && second);
    const auto& line = first->lines[0];
    EXPECT_EQ(line.id.size(), 36u);
    EXPECT_NE(line.id, second->lines[0].id);
    EXPECT_FALSE(line.isInterim);
    EXPECT_EQ(line.start, "0:01");
    EXPECT_EQ(line.timelineStartSeconds, 754.25);
    EXPECT_EQ(line.source, AudioSource::systemAudio);
    EXPECT_TRUE(line.lineComplete);
}

TEST(LiveSocketWireTests, ControlTextsAreWrittenExactly)
{
    EXPECT_EQ(LiveSocketMessages::streamClock(12.3456789), R"({"type":"native_stream_clock","elapsed_seconds":12.3457})");
    EXPECT_EQ(LiveSocketMessages::streamClock(0), R"({"type":"native_stream_clock","elapsed_seconds":0.0000})");
    EXPECT_EQ(LiveSocketMessages::streamTiming(600), R"({"type":"native_stream_timing","stream_offset_seconds":600.0000})");
    EXPECT_EQ(LiveSocketMessages::captureState(true), R"({"type":"native_capture_state","paused":true})");
    EXPECT_EQ(LiveSocketMessages::liveTranscription(false), R"({"type":"native_live_transcription","enabled":false})");
    EXPECT_EQ(LiveSocketMessages::forceTerminate(), R"({"action":"force_terminate","reason":"shutdown"})");
}

TEST(LiveSocketWireTests, BackOffAndRecordingTime)
{
    for (const auto& [attempt, seconds] : std::vector<std::pair<int, double>>{
             {-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 10}, {6, 10}, {100, 10}})
        EXPECT_EQ(ReconnectBackoffPolicy::delaySeconds(attempt), seconds) << attempt;
    for (const auto& [elapsed, text] : std::vector<std::pair<double, const char*>>{
             {0, "00:00"}, {59.9, "00:59"}, {60, "01:00"}, {7'507, "125:07"}, {-3, "00:00"}})
        EXPECT_EQ(RecordingClock::timeText(elapsed), text) << elapsed;
}

TEST(LiveSocketWireTests, FailuresAreSortedByTheirWords)
{
    struct Case {
        std::exception_ptr error;
        bool cancellationLike, fatal, transient, connectionLoss;
    };
    const auto text = [](const char* words) { return std::make_exception_ptr(std::runtime_error(words)); };
    const auto network = [](net::NetworkFailure kind) { return std::make_exception_ptr(net::makeNetworkError(kind)); };
    for (const auto& [error, cancellationLike, fatal, transient, connectionLoss] : std::vector<Case>{
             {text("The operation couldn’t be completed. Socket is not connected"), true, false, false, true},
             {text("The request timed out."), false, false, true, true},
             {text("Not Found"), false, false, false, false},
             {text("404 not found"), false, true, false, false},
             {text("HTTP 403 forbidden"), false, true, false, false},
             {text("Operation canceled"), true, false, true, true},
             {text("Connection reset by peer"), false, false, false, true},
             {text("The network connection was lost."), false, false, true, true},
             {text("disk full"), false, false, false, false},
             // Our transport's kinds, in the words the tests above expect.
             {network(net::NetworkFailure::connectionLost), true, false, false, true},
             {network(net::NetworkFailure::closedNormally), true, false, false, true},
             {network(net::NetworkFailure::cancelled), true, false, false, true},
             {network(net::NetworkFailure::timedOut), false, false, true, true},
             {network(net::NetworkFailure::refused), false, false, true, true},
             {network(net::NetworkFailure::closed), false, false, true, true},
             {std::make_exception_ptr(LiveSocketConnectionTimeout(AudioSource::microphone)), false, false, false, false},
         }) {
        const auto failure = LiveSocketFailure::classify(error);
        SCOPED_TRACE(failure.description);
        EXPECT_EQ(failure.cancellationLike, cancellationLike);
        EXPECT_EQ(failure.fatal, fatal);
        EXPECT_EQ(failure.transient, transient);
        EXPECT_EQ(failure.connectionLoss, connectionLoss);
    }
}

} // namespace
} // namespace nuvlo::meeting
