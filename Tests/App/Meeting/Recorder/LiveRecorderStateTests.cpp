#include <gtest/gtest.h>

#include "LiveRecorderTest.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "Platform/Network/NetworkError.h"
#include "Services/AudioProcessing/SilentInputTracker.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;

class LiveRecorderStateTests : public testing::LiveRecorderTest {};

TEST_F(LiveRecorderStateTests, FailuresAreIgnoredRecoveredWarnedAboutOrStopTheRecording)
{
    struct Case {
        std::exception_ptr error;
        ConnectionState state;
        std::optional<AudioSource> source;
        std::vector<std::string> statuses;  // the status line's changes, the recovery's included
        bool recovers;
        bool stops;
    };
    const auto text = [](const char* words) { return std::make_exception_ptr(std::runtime_error(words)); };
    const auto network = [](net::NetworkFailure kind) { return std::make_exception_ptr(net::makeNetworkError(kind)); };
    const std::string reconnecting = "Connection lost, reconnecting...";
    const std::vector<Case> cases{
        {text("The operation couldn’t be completed. Socket is not connected"), ConnectionState::recording,
         AudioSource::microphone, {reconnecting}, true, false},
        {text("The operation couldn’t be completed. Socket is not connected"), ConnectionState::ready,
         AudioSource::microphone, {}, false, false},
        {network(net::NetworkFailure::connectionLost), ConnectionState::recording, AudioSource::microphone, {reconnecting},
         true, false},
        {network(net::NetworkFailure::closedNormally), ConnectionState::ready, AudioSource::microphone, {}, false, false},
        {text("The request timed out."), ConnectionState::recording, std::nullopt,
         {"Connection issue, attempting to reconnect...", reconnecting}, true, false},
        {text("Not Found"), ConnectionState::recording, AudioSource::microphone, {"Warning: Not Found"}, false, false},
        {text("404 not found"), ConnectionState::recording, AudioSource::microphone,
         {"Ready to start transcription", "Error: 404 not found"}, false, true},
    };
    for (const auto& [error, state, source, statuses, recovers, stops] : cases) {
        model().isRecording.set(true);
        model().connectionState.set(state);
        model().statusMessage.set("before");
        std::vector<std::string> seen;
        auto tap = model().statusMessage.subscribeToChanges([&seen](const std::string& status) { seen.push_back(status); });
        model().handleError(error, source);
        env.runUntilIdle();
        SCOPED_TRACE(statuses.empty() ? "ignored" : statuses.front());
        EXPECT_EQ(seen, statuses);
        EXPECT_EQ(model().microphoneRecording().reconnectInFlight, recovers);
        EXPECT_EQ(model().isRecording.get(), !stops);
        tap = {};
        model().stopRecording(false);
        env.settle();
    }
}

TEST_F(LiveRecorderStateTests, ASilentMicrophoneIsReclaimedThreeTimesThenReportedAndReclaimedEveryThirtySeconds)
{
    model().setupAudioEngine();
    auto& tracker = model().microphoneSilenceTracker();
    struct Step {
        std::chrono::milliseconds silence;
        bool reclaims;
        int attempts;
        bool reported;
    };
    for (const auto& [silence, reclaims, attempts, reported] : std::vector<Step>{
             {7'900ms, false, 0, false},
             {8'000ms, true, 1, false},
             {8'000ms, true, 2, false},
             {8'000ms, true, 3, false},
             {8'000ms, false, 3, true},
             {30'000ms, true, 4, true},
         }) {
        tracker.markBuffer(true);
        env.fastForwardBy(silence);
        SCOPED_TRACE(::testing::PrintToString(attempts));
        EXPECT_EQ(model().evaluateMicrophoneSilence(), reclaims);
        EXPECT_EQ(model().microphoneRecording().silenceReclaimAttempts, attempts);
        EXPECT_EQ(model().isMicrophoneSilent.get(), reported);
        if (!reclaims)
            tracker.arm();  // the next step's silence starts afresh
    }
    EXPECT_EQ(engines->engines().size(), 5u);
    // Sound withdraws the report and the count.
    tracker.markBuffer(false);
    EXPECT_FALSE(model().evaluateMicrophoneSilence());
    EXPECT_EQ(model().microphoneRecording().silenceReclaimAttempts, 0);
    EXPECT_FALSE(model().isMicrophoneSilent.get());
}

} // namespace
} // namespace nuvlo::meeting
