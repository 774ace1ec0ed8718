// A detected meeting's launch that does not take binds nothing: whatever refused or failed it, the
// person's next recording follows no application, and only the person stops it. A refused launch
// is offered again on the detected-meeting panel.
#include <chrono>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Support/StandInBackend/LiveTranscriptionPeer.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;

enum class Launch { application, calendar };
enum class Refuser { slowCancel, startUnderWay, settingsFailing, backendGone };

constexpr const char* talk = "com.example.talk";
constexpr const char* settings = R"({"model_unload_delay":60,"auto_paste":false,"auto_close_on_paste":false,"language":"en",)"
                                 R"("selected_model":"whisper-small","live_transcription_by_default":true})";

class MeetingLaunchBindingFixture : public testing::AppDelegateTest {
protected:
    MeetingLaunchBindingFixture()
    {
        backend->seedSettings("/settings/transcription", settings);
        backend->script("POST", "/meeting-detection/prompt/dismiss", {testing::ScriptedAnswer::json(200, R"({"status":"success"})")});
        platform->audioEngines->setInputFormat(platform::audio::AudioFormat::float32(16'000, 1));
        platform->processAudio->setDefaultOutputDevice("BuiltInSpeakerDevice");
        platform->processInfo->setOperatingSystemVersion({14, 2, 0});
        platform->processAudio->setTapFormat(platform::audio::AudioStreamBasicDescription::float32(48'000, 2, true));
        launch();
        run(client().updatePortAndCheckStatus());
        recorder = session()->ensureSession();
        recorder->transcriptionState.set(meeting::TranscriptionState::idle);
    }

    std::shared_ptr<meeting::MeetingSessionCoordinator> session()
    {
        return delegate->statusBarManager->windowCoordinator.meetingSessionCoordinator();
    }

    void meetingEvent(const std::string& type, boost::json::object fields)
    {
        fields["event_type"] = type;
        platform->notifications->post("NuvloMeetingDetectedWSEvent", fields);
        env.runUntilIdle();
    }

    void detect(Launch launch)
    {
        boost::json::object meeting{{"prompt_key", "k1"}, {"mode", "auto_start"}, {"app_name", "Talk"}};
        if (launch == Launch::application)
            meeting["bundle_id"] = talk;
        else {
            meeting["calendar_event_id"] = "e1";
            meeting["calendar_title"] = "Standup";
            meeting["calendar_join_url"] = "https://meet.example.com/standup";
        }
        meetingEvent("meeting_detected", {{"meeting", meeting}});
    }

    void press(meeting::MeetingBridgeIntent intent) { session()->handleWebIntent(intent, {}); }

    bool recording() const { return recorder->connectionState.get() == meeting::ConnectionState::recording; }

    void settleFor(runtime::Duration span)
    {
        for (auto passed = 0ms; passed < span; passed += 100ms) {
            env.fastForwardBy(100ms);
            env.settle();
        }
    }

    testing::LiveTranscriptionPeer peer{*backend};
    std::shared_ptr<meeting::LiveTranscriptionViewModel> recorder;
};

class MeetingLaunchBindingStarts : public MeetingLaunchBindingFixture {};
class MeetingLaunchBinding : public MeetingLaunchBindingFixture,
                             public ::testing::WithParamInterface<std::tuple<Launch, Refuser>> {};

TEST_P(MeetingLaunchBinding, ALaunchThatDidNotTakeLeavesThePersonsNextRecordingToThePersonAlone)
{
    const auto [launch, refuser] = GetParam();
    switch (refuser) {
    case Refuser::slowCancel:
        press(meeting::MeetingBridgeIntent::toggleRecording);
        settleFor(1s);
        ASSERT_TRUE(recording()) << recorder->statusMessage.get();
        backend->handle("POST", "/meetings/{id}/discard-recording", [](const testing::RecordedRequest&) {
            return testing::ScriptedAnswer::json(200, R"({"status":"success"})").after(3s);
        });
        press(meeting::MeetingBridgeIntent::cancelRecording);
        env.runUntilIdle();
        detect(launch);
        // One discard for each source's meeting.
        settleFor(8s);
        break;
    case Refuser::startUnderWay:
        backend->script("GET", "/settings/transcription",
                        {testing::ScriptedAnswer::json(200, fmt::format(R"({{"status":"success","settings":{}}})", settings)).after(2s)});
        press(meeting::MeetingBridgeIntent::toggleRecording);
        env.runUntilIdle();
        detect(launch);
        settleFor(4s);
        break;
    case Refuser::settingsFailing:
        // Failing for every reader until the launch has failed: the session's own loading may read too.
        backend->script("GET", "/settings/transcription", {testing::ScriptedAnswer::json(500, R"({"detail":"down"})")});
        detect(launch);
        settleFor(2s);
        backend->script("GET", "/settings/transcription",
                        {testing::ScriptedAnswer::json(200, fmt::format(R"({{"status":"success","settings":{}}})", settings))});
        break;
    case Refuser::backendGone:
        backend->stopListening();
        backend->dropConnections();
        detect(launch);
        settleFor(12s);
        backend->resumeListening();
        env.settle();
        break;
    }
    EXPECT_FALSE(session()->isDetectedMeetingLaunchPending());
    // Refused by a start under way, the meeting gives way to the person's recording, which takes
    // every card away when it starts, as any recording does.
    const bool refused = refuser == Refuser::slowCancel;
    const auto& panel = delegate->meetingDetectedMiniPanelController;
    EXPECT_EQ(panel && panel->meetings.size() == 1 && panel->meetings.front().promptKey == "k1", refused)
        << "a refused launch is offered again, a failed one tells its error";

    // The person's own recording: none was left running but the start under way.
    if (!recording()) {
        press(meeting::MeetingBridgeIntent::toggleRecording);
        settleFor(1s);
    }
    ASSERT_TRUE(recording()) << recorder->statusMessage.get();
    EXPECT_FALSE(recorder->autoStartedBundleID);
    EXPECT_FALSE(recorder->isAwaitingAutoEndSource);
    // The application's meeting goes on and ends: the person's recording is not its.
    meetingEvent("meeting_detected", {{"meeting", {{"prompt_key", "k2"}, {"mode", "prompt"}, {"app_name", "Talk"}, {"bundle_id", talk}}}});
    meetingEvent("meeting_ended", {{"bundle_id", talk}});
    settleFor(1s);
    EXPECT_TRUE(recording()) << "stopped by the application's end";
    recorder->stopRecording(false);
    settleFor(1s);
    EXPECT_FALSE(recorder->isRecording.get());
}

TEST_F(MeetingLaunchBindingStarts, ALaunchThatTookIsEndedByItsApplicationsMeetingEnd)
{
    for (const auto launch : {Launch::application, Launch::calendar}) {
        SCOPED_TRACE(launch == Launch::application ? "an application's meeting" : "a calendar call");
        detect(launch);
        settleFor(1s);
        ASSERT_TRUE(recording()) << recorder->statusMessage.get();
        if (launch == Launch::application)
            EXPECT_EQ(recorder->autoStartedBundleID, talk);
        else
            EXPECT_TRUE(recorder->isAwaitingAutoEndSource);
        meetingEvent("meeting_detected", {{"meeting", {{"prompt_key", "k2"}, {"mode", "prompt"}, {"app_name", "Talk"}, {"bundle_id", talk}}}});
        meetingEvent("meeting_ended", {{"bundle_id", talk}});
        settleFor(1s);
        EXPECT_FALSE(recorder->isRecording.get());
        EXPECT_FALSE(recorder->autoStartedBundleID);
    }
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<Launch, Refuser>>& info)
{
    static const char* launches[] = {"ApplicationMeeting", "CalendarCall"};
    static const char* refusers[] = {"SlowCancel", "StartUnderWay", "SettingsFailing", "BackendGone"};
    return std::string(launches[int(std::get<0>(info.param))]) + "RefusedBy" + refusers[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(LaunchesAndRefusers, MeetingLaunchBinding,
                         ::testing::Combine(::testing::Values(Launch::application, Launch::calendar),
                                            ::testing::Values(Refuser::slowCancel, Refuser::startUnderWay,
                                                              Refuser::settingsFailing, Refuser::backendGone)),
                         rowName);

} // namespace
} // namespace nuvlo
