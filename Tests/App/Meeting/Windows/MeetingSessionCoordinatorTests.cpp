#include <gtest/gtest.h>

#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "MeetingWindowsTest.h"

namespace nuvlo::testing {
namespace {

using meeting::LiveTranscriptionViewModel;
using meeting::MeetingSessionCoordinator;

using MeetingSessionCoordinatorTest = MeetingWindowsTest;

// A page that takes its events and levels and shows nothing.
meeting::MeetingPresentationToken attachQuietPage(MeetingSessionCoordinator& coordinator)
{
    return coordinator.attachWebPresentation([](const meeting::MeetingBridgeEvent&) {}, [](const meeting::MeetingMeterPayload&) {});
}

TEST_F(MeetingSessionCoordinatorTest, TheSessionLastsUntilTheLastPageLeaves)
{
    const auto first = attachQuietPage(*coordinator);
    const auto second = attachQuietPage(*coordinator);
    env.runUntilIdle();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(first, second);
    EXPECT_EQ(steps, (std::vector<std::string>{"history", "initialize", "models", "analysisModels"}));

    coordinator->detachPresentation(first);
    coordinator->detachPresentation(meeting::MeetingPresentationToken{});
    EXPECT_EQ(coordinator->viewModel(), made[0]);
    EXPECT_FALSE(made[0]->isCleaningUp);

    coordinator->detachPresentation(second);
    EXPECT_FALSE(coordinator->viewModel());
    EXPECT_TRUE(made[0]->isCleaningUp);
    EXPECT_TRUE(coordinator->presentations().empty());

    attachQuietPage(*coordinator);
    env.runUntilIdle();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(coordinator->viewModel(), made[1]);
    EXPECT_EQ(steps.size(), 8u);
}

TEST_F(MeetingSessionCoordinatorTest, ASessionEndedDuringItsHistoryCleansUpWithoutInitializing)
{
    holdHistory = true;
    const auto page = attachQuietPage(*coordinator);
    env.runUntilIdle();
    ASSERT_TRUE(historyGate);
    coordinator->detachPresentation(page);
    made[0]->isCleaningUp = false;
    historyGate->yield(true);
    env.runUntilIdle();
    EXPECT_EQ(steps, std::vector<std::string>{"history"});
    EXPECT_TRUE(made[0]->isCleaningUp);
}

TEST_F(MeetingSessionCoordinatorTest, ALaunchIsReservedOnceUntilRecordingStarts)
{
    EXPECT_FALSE(coordinator->shouldSuppressDetectedMeetingPrompt());
    EXPECT_TRUE(coordinator->reserveDetectedMeetingLaunch());
    EXPECT_FALSE(coordinator->viewModel());
    EXPECT_FALSE(coordinator->reserveDetectedMeetingLaunch());
    EXPECT_TRUE(coordinator->shouldSuppressDetectedMeetingPrompt());

    const auto model = coordinator->ensureSession();
    model->setIsRecording(true);
    EXPECT_FALSE(coordinator->isDetectedMeetingLaunchPending());
    EXPECT_TRUE(coordinator->shouldSuppressDetectedMeetingPrompt());
    model->setIsRecording(false);
    EXPECT_FALSE(coordinator->shouldSuppressDetectedMeetingPrompt());
    EXPECT_TRUE(coordinator->reserveDetectedMeetingLaunch());
}

TEST_F(MeetingSessionCoordinatorTest, AStartThatEndsWithoutARecordingReleasesTheReservation)
{
    const auto page = attachQuietPage(*coordinator);
    ASSERT_TRUE(coordinator->reserveDetectedMeetingLaunch());
    const auto model = coordinator->viewModel();
    model->enableMicrophone.set(false);
    StartedTask<void> start(model->startRecording());
    waitFor([&] { return start.done(); });
    EXPECT_EQ(model->statusMessage.get(), "Please enable at least one audio source");
    EXPECT_FALSE(coordinator->shouldSuppressDetectedMeetingPrompt());
    EXPECT_TRUE(coordinator->reserveDetectedMeetingLaunch());

    coordinator->detachPresentation(page);
    EXPECT_FALSE(coordinator->isDetectedMeetingLaunchPending());
}

TEST_F(MeetingSessionCoordinatorTest, ADetectedApplicationIsArmedFromMacOS14)
{
    setSystemVersion(14, 0);
    const auto defaultName = model().meetingName.get();
    coordinator->showAndStart(detected(R"({"app_name":"Talk","calendar_title":"","calendar_attendees":["Ann","Bo"]})"));
    const auto model = coordinator->viewModel();
    ASSERT_TRUE(model);
    EXPECT_TRUE(MeetingPresentationCoordinator::shared().isStandaloneVisible());
    EXPECT_EQ(model->statusMessage.get(), "Preparing to record detected meeting…");
    EXPECT_FALSE(model->autoStartedBundleID);
    EXPECT_EQ(model->meetingParticipants.get(), "Ann, Bo");
    EXPECT_EQ(model->meetingName.get(), defaultName);
}

TEST_F(MeetingSessionCoordinatorTest, BeforeMacOS14TheMeetingShowsButNothingIsArmed)
{
    const auto defaultName = model().meetingName.get();
    coordinator->showAndStart(detected(R"({"app_name":"Talk","bundle_id":"com.talk","calendar_title":"Sync"})"));
    const auto model = coordinator->viewModel();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->statusMessage.get(), "Ready to start transcription");
    EXPECT_FALSE(model->autoStartedBundleID);
    EXPECT_EQ(model->meetingName.get(), defaultName);
}

TEST_F(MeetingSessionCoordinatorTest, ACalendarCallRecordsAtOnceAndWaitsForItsApplication)
{
    coordinator->showWithCalendarContext(
        detected(R"({"app_name":"Calendar","calendar_title":"Weekly sync","calendar_join_url":"https://meet.example.com/x"})"));
    const auto model = coordinator->viewModel();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->meetingName.get(), "Weekly sync");
    EXPECT_EQ(model->statusMessage.get(),
              "Recording microphone and system audio. Join the call; remote audio will be captured once it starts playing.");
    waitFor([&] { return model->isAwaitingAutoEndSource; });
    EXPECT_TRUE(model->isRecording.get());
    model->stopRecording(false);
    env.runUntilIdle();
}

TEST_F(MeetingSessionCoordinatorTest, FocusRequestsRaiseTheirWindow)
{
    std::vector<meeting::MeetingFocusTarget> raised;
    coordinator->deliverFocusRequest({meeting::MeetingFocusTarget::transcript, "line-1", 1.0, 2.0});
    EXPECT_TRUE(MeetingPresentationCoordinator::shared().isStandaloneVisible());
    coordinator->focusWindowRaiser() = [&](meeting::MeetingFocusTarget target) { raised.push_back(target); };
    coordinator->deliverFocusRequest({meeting::MeetingFocusTarget::companion, "item", {}, {}});
    EXPECT_EQ(raised, std::vector<meeting::MeetingFocusTarget>{meeting::MeetingFocusTarget::companion});
}

} // namespace
} // namespace nuvlo::testing
