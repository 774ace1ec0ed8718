// The window coordinator's meeting workspace: deferred to the next turn, one session for every
// caller, and the meeting selected in the session its window makes.
#include <gtest/gtest.h>

#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/StatusBar/StatusBarWindowCoordinator.h"
#include "Platform/Window.h"
#include "Support/EventSocketTest.h"

namespace nuvlo {
namespace {

class StatusBarWindowCoordinatorTest : public testing::EventSocketTest {
protected:
    StatusBarWindowCoordinatorTest() { platform->windows->setScreens({{1, {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1055}}}}); }
    ~StatusBarWindowCoordinatorTest() override
    {
        if (const auto& session = coordinator->meetingSessionCoordinatorStorage(); session && session->standaloneWindow())
            session->standaloneWindow()->close();
        coordinator.reset();
        env.runUntilIdle();
    }
    std::unique_ptr<StatusBarWindowCoordinator> coordinator = std::make_unique<StatusBarWindowCoordinator>();
};

TEST_F(StatusBarWindowCoordinatorTest, TheMeetingWorkspaceOpensOnTheNextTurnWithOneSession)
{
    coordinator->openMeetingWorkspace("m1");
    EXPECT_FALSE(coordinator->meetingSessionCoordinatorStorage()) << "nothing happens before the next turn";
    coordinator->openMeetingWorkspace("m2");
    env.runUntilIdle();
    const auto session = coordinator->meetingSessionCoordinatorStorage();
    ASSERT_TRUE(session);
    EXPECT_EQ(coordinator->meetingSessionCoordinator(), session);
    ASSERT_TRUE(session->standaloneWindow());
    EXPECT_TRUE(session->standaloneWindow()->isVisible());
    // The window's page makes the session. Which meeting stays selected depends on a backend that
    // this test does not run.
    EXPECT_TRUE(session->viewModel());
}

TEST_F(StatusBarWindowCoordinatorTest, AWorkspaceAskedForByACoordinatorThatIsGoneDoesNothing)
{
    coordinator->openMeetingWorkspace("m1");
    coordinator.reset();
    env.runUntilIdle();
    EXPECT_TRUE(platform->windows->windows().empty());
    coordinator = std::make_unique<StatusBarWindowCoordinator>();
}

} // namespace
} // namespace nuvlo
