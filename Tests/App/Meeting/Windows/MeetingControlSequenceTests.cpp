// The meeting window's recording controls as a person presses them through the session, at once,
// a turn apart, or while the start fetches its settings, waits for its first socket answer or the
// cancel waits for its discard: whatever the order, the window says what the recorder does.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "MeetingWindowsTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using meeting::MeetingBridgeIntent;

enum class Control { toggle, pause, resume, cancel, newMeeting };

const char* nameOf(Control control)
{
    switch (control) {
    case Control::toggle:
        return "toggle";
    case Control::pause:
        return "pause";
    case Control::resume:
        return "resume";
    case Control::cancel:
        return "cancel";
    case Control::newMeeting:
        return "new meeting";
    }
    return "?";
}

enum class Slow { nothing, settings, firstSocketAnswer, discard };

class MeetingControlSequenceTest : public MeetingWindowsTest {
protected:
    MeetingControlSequenceTest()
    {
        page_ = openAttachedPage();
        postFromPage(*page_.web, boost::json::object{{"type", "reactReady"}, {"protocolVersion", 4}});
        model().transcriptionState.set(meeting::TranscriptionState::idle);
        model().isViewingPastMeeting.set(false);
    }

    void slowDown(Slow slow)
    {
        auto settings = ScriptedAnswer::json(200, R"({"status":"success","settings":)" + settingsJSON + "}");
        backend->script("GET", "/settings/transcription", {slow == Slow::settings ? std::move(settings).after(2s) : settings});
        LiveTranscriptionPeer::Policy policy;
        if (slow == Slow::firstSocketAnswer)
            policy.firstMessageDelay = 2s;
        peer->setPolicy(policy);
        backend->handle("POST", "/meetings/{id}/discard-recording", [slow](const RecordedRequest&) {
            auto answer = ScriptedAnswer::json(200, R"({"status":"success"})");
            return slow == Slow::discard ? std::move(answer).after(2s) : answer;
        });
    }

    void press(Control control)
    {
        static const std::map<Control, MeetingBridgeIntent> intents{
            {Control::toggle, MeetingBridgeIntent::toggleRecording},
            {Control::pause, MeetingBridgeIntent::pauseRecording},
            {Control::resume, MeetingBridgeIntent::resumeRecording},
            {Control::cancel, MeetingBridgeIntent::cancelRecording},
            {Control::newMeeting, MeetingBridgeIntent::startNewMeeting},
        };
        coordinator->handleWebIntent(intents.at(control), {});
    }

    // What the window shows agrees with the recorder, the engine and the sockets.
    std::vector<std::string> disagreements()
    {
        std::vector<std::string> found;
        auto& recorder = model();
        const bool recording = recorder.isRecording.get();
        const auto& status = recorder.statusMessage.get();
        if (recorder.isStartingRecording())
            found.push_back("a start still pending");
        if (recording != bool(recorder.audioEngine()) && !recorder.isCapturePaused.get())
            found.push_back(fmt::format("recording {} with the engine {}", recording, recorder.audioEngine() ? "running" : "stopped"));
        if (recording != (recorder.connectionState.get() == meeting::ConnectionState::recording))
            found.push_back(fmt::format("recording {} while the connection is not", recording));
        if (recording && status != "Recording and transcribing..." && status != "Paused")
            found.push_back("recording while the window says \"" + status + "\"");
        if (!recording && (status == "Recording and transcribing..." || status == "Paused"))
            found.push_back("not recording while the window says \"" + status + "\"");
        if (!recording)
            for (const auto& connection : peer->connections())
                if (!connection.terminated)
                    found.push_back("a socket of " + connection.source + " open without a recording");
        return found;
    }

    MeetingWindowsTest::AttachedPage page_;
};

TEST_F(MeetingControlSequenceTest, TheWindowSaysWhatTheRecorderDoesWhateverTheOrderOfTheControls)
{
    using enum Control;
    struct Sequence {
        const char* name;
        std::vector<Control> controls;
    };
    const std::vector<Sequence> sequences{
        {"a start and a stop", {toggle, toggle}},
        {"a start during a cancel", {toggle, cancel, toggle}},
        {"a new meeting during a cancel", {toggle, cancel, newMeeting}},
        {"a start and a new meeting during a cancel", {toggle, cancel, newMeeting, toggle}},
        {"a cancel during a pause, then a start", {toggle, pause, cancel, toggle}},
        {"a resume during a cancel", {toggle, pause, cancel, resume, toggle}},
        {"two cancels and a start", {toggle, cancel, cancel, toggle}},
        {"a new meeting during a start", {toggle, newMeeting, toggle}},
        {"a pause and a resume during a start", {toggle, pause, resume}},
    };
    const std::vector<std::pair<const char*, Slow>> slows{{"nothing slow", Slow::nothing},
                                                          {"a slow settings fetch", Slow::settings},
                                                          {"a slow first socket answer", Slow::firstSocketAnswer},
                                                          {"a slow discard", Slow::discard}};
    for (const auto& [name, controls] : sequences)
        for (const auto& [slowName, slow] : slows)
            for (const bool turnApart : {false, true}) {
                SCOPED_TRACE(fmt::format("{}, {}, {}", name, slowName, turnApart ? "a turn apart" : "at once"));
                slowDown(slow);
                // The first start has its recording running before the rest is pressed, but
                // for what is slow.
                press(controls.front());
                if (slow == Slow::nothing || slow == Slow::discard)
                    waitFor([&] { return model().connectionState.get() == meeting::ConnectionState::recording; });
                else
                    env.settle();
                for (std::size_t step = 1; step < controls.size(); ++step) {
                    press(controls[step]);
                    if (turnApart)
                        env.runUntilIdle();
                }
                env.fastForwardBy(5s);
                env.settle();
                EXPECT_EQ(disagreements(), std::vector<std::string>{}) << "after " << nameOf(controls.back());
                // Whatever was left, a normal recording follows and keeps what it captured.
                if (model().isRecording.get())
                    model().stopRecording(false);
                env.settle();
                slowDown(Slow::nothing);
                const auto before = capturedAudio().size();
                startRecording();
                deliverChunks(3);
                model().stopRecording(false);
                env.settle();
                EXPECT_EQ(microphoneBackup().samples, capturedAudio().substr(before));
                EXPECT_EQ(disagreements(), std::vector<std::string>{});
            }
}

} // namespace
} // namespace nuvlo::testing
