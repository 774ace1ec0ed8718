#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "Platform/Alert.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/PlatformTestEnvironment.h"
#include "TaskResult.h"

namespace nuvlo::platform::headless {
namespace {

using namespace std::chrono_literals;
using testing::startTask;

std::shared_ptr<Alert> makeRestartOffer()
{
    auto alert = environment().alerts->makeAlert();
    alert->setStyle(AlertStyle::warning);
    alert->setMessageText("Service isn't responding");
    EXPECT_EQ(alert->addButton("Restart Now"), 1000);
    EXPECT_EQ(alert->addButton("Wait"), 1001);
    return alert;
}

// A probe on a timer ends the open alert from outside, as the event loop keeps running during the run.
boost::asio::awaitable<void> stopAfter(std::shared_ptr<Alert> alert, runtime::Duration delay, ModalResponse code)
{
    co_await runtime::sleepFor(delay);
    alert->stopModal(code);
}

class AlertTests : public testing::PlatformTest {
protected:
    runtime::TaskScope scope{"test"};
};

TEST_F(AlertTests, TheUserAnswersByButtonTitle)
{
    auto alert = makeRestartOffer();
    auto run = startTask(scope, alert->runModal());
    env.runUntilIdle();
    auto running = platform.alerts->runningAlert();
    ASSERT_EQ(running, alert);
    EXPECT_EQ(running->messageText(), "Service isn't responding");

    EXPECT_THROW(running->pressButton("Later"), std::logic_error);
    running->pressButton("Wait");
    env.runUntilIdle();
    EXPECT_EQ(run->value, 1001);
    EXPECT_FALSE(alert->isRunning());
    EXPECT_EQ(platform.alerts->runningAlert(), nullptr);
}

TEST_F(AlertTests, ScriptedAnswersAreTakenInOrderByTheNextRuns)
{
    platform.alerts->answerNextWith("Restart Now");
    platform.alerts->answerNextWith("Wait");
    auto alert = makeRestartOffer();
    auto first = startTask(scope, alert->runModal());
    env.runUntilIdle();
    auto second = startTask(scope, alert->runModal());
    env.runUntilIdle();
    EXPECT_EQ(first->value, 1000);
    EXPECT_EQ(second->value, 1001);
    EXPECT_EQ(platform.alerts->scriptedAnswersLeft(), 0u);
}

TEST_F(AlertTests, AStopFromOutsideEndsTheRunWithItsCode)
{
    auto alert = makeRestartOffer();
    auto run = startTask(scope, alert->runModal());
    scope.spawn("probe", stopAfter(alert, 5s, 2001));
    env.fastForwardBy(4s);
    EXPECT_TRUE(alert->isRunning());
    env.fastForwardBy(1s);
    EXPECT_EQ(run->value, 2001);
    EXPECT_FALSE(alert->isRunning());

    alert->stopModal(2000);
    EXPECT_EQ(run->value, 2001);
}

TEST_F(AlertTests, OneModalRunAtATime)
{
    auto alert = makeRestartOffer();
    auto first = startTask(scope, alert->runModal());
    auto second = startTask(scope, alert->runModal());
    env.runUntilIdle();
    ASSERT_TRUE(second->error);
    EXPECT_THROW(std::rethrow_exception(second->error), std::logic_error);
    EXPECT_TRUE(alert->isRunning());
    alert->stopModal(1000);
    env.runUntilIdle();
    EXPECT_EQ(first->value, 1000);
}

TEST_F(AlertTests, CancellingTheWaitingTaskEndsTheRun)
{
    auto alert = makeRestartOffer();
    auto id = scope.spawn("run", [](std::shared_ptr<Alert> alert) -> boost::asio::awaitable<void> {
        co_await alert->runModal();
    }(alert));
    env.runUntilIdle();
    scope.cancel(id);
    env.runUntilIdle();
    EXPECT_FALSE(alert->isRunning());
}

// The awaiting coroutine holds the alert, which holds the run the coroutine waits on.
boost::asio::awaitable<void> runHolding(std::shared_ptr<Alert> alert, std::shared_ptr<int> /*held*/)
{
    co_await alert->runModal();
}

TEST(AlertTeardownTests, ACoroutineAwaitingAnOpenAlertGoesWithTheEnvironment)
{
    auto held = std::make_shared<int>(0);
    {
        testing::PlatformTestEnvironment env;
        boost::asio::co_spawn(env.runtime().mainExecutor(), runHolding(makeRestartOffer(), held), boost::asio::detached);
        env.runUntilIdle();
        EXPECT_TRUE(env.platform().alerts->runningAlert());
    }
    EXPECT_EQ(held.use_count(), 1);
}

} // namespace
} // namespace nuvlo::platform::headless
