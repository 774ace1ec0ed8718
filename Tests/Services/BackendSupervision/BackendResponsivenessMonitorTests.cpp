#include <algorithm>

#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessAlert.h"
#include "Platform/Headless/HeadlessApplication.h"
#include "Platform/Headless/HeadlessSystemLog.h"
#include "Services/BackendSupervision/BackendResponsivenessMonitor.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;

class BackendResponsivenessMonitorTests : public testing::PlatformTest {
protected:
    BackendResponsivenessMonitorTests()
    {
        BackendResponsivenessMonitor::BackendLink link{
            .probe = [this]() -> boost::asio::awaitable<bool> {
                probeTimes.push_back(elapsed());
                co_return healthy;
            },
            .refresh = [this]() -> boost::asio::awaitable<void> {
                ++refreshes;
                co_return;
            },
            .isShuttingDown = [this] { return shuttingDown; },
        };
        monitor = std::make_shared<BackendResponsivenessMonitor>(link, platform.application, platform.alerts,
                                                                 platform::SystemLogger(log, "test", "backend"));
    }
    ~BackendResponsivenessMonitorTests() override { monitor.reset(); env.runUntilIdle(); }

    void start()
    {
        monitor->start([this]() -> boost::asio::awaitable<void> {
            restartTimes.push_back(elapsed());
            co_return;
        });
    }
    runtime::Duration elapsed() const { return clockNow() - started; }
    runtime::TimePoint clockNow() const { return const_cast<testing::PlatformTestEnvironment&>(env).clock().now(); }
    bool logged(const std::string& line) const
    {
        for (const auto& entry : log->entries())
            if (entry.message == line)
                return true;
        return false;
    }
    std::shared_ptr<platform::headless::HeadlessAlert> runningOffer() const { return platform.alerts->runningAlert(); }

    std::shared_ptr<platform::headless::HeadlessSystemLog> log = std::make_shared<platform::headless::HeadlessSystemLog>(nullptr);
    std::shared_ptr<BackendResponsivenessMonitor> monitor;
    runtime::TimePoint started = clockNow();
    bool healthy = true;
    bool shuttingDown = false;
    int refreshes = 0;
    std::vector<runtime::Duration> probeTimes;
    std::vector<runtime::Duration> restartTimes;
};

TEST_F(BackendResponsivenessMonitorTests, UnansweredOfferClosesItselfAtAMinuteOfSilenceAndRestarts)
{
    start();
    env.fastForwardBy(5s); // answers at 5 s
    healthy = false;
    env.fastForwardBy(15s); // silent from 10 s on
    EXPECT_FALSE(runningOffer());
    env.fastForwardBy(5s);
    auto offer = runningOffer();
    ASSERT_TRUE(offer);
    EXPECT_EQ(elapsed(), 25s);
    EXPECT_TRUE(platform.application->isActive());
    EXPECT_EQ(offer->style(), platform::AlertStyle::warning);
    EXPECT_EQ(offer->messageText(), "Nuvlo's background service isn't responding");
    EXPECT_EQ(offer->informativeText(),
              "It has not answered for about 15 seconds. If it is still not answering after a minute, Nuvlo restarts it "
              "automatically. Restarting ends whatever it is doing right now, such as a transcription or an agent task, "
              "and starts it again.");
    ASSERT_EQ(offer->buttons().size(), 2u);
    EXPECT_EQ(offer->buttons()[0].title, "Restart Now");
    EXPECT_EQ(offer->buttons()[1].title, "Wait");
    EXPECT_TRUE(logged("⚠️ NUVLO: Backend has not answered /health for 15 seconds; offering a restart"));

    env.fastForwardBy(44s);
    EXPECT_TRUE(offer->isRunning());
    EXPECT_TRUE(restartTimes.empty());
    env.fastForwardBy(1s); // the open offer's probe at 70 s finds 60 s of silence
    EXPECT_FALSE(offer->isRunning());
    EXPECT_EQ(restartTimes, std::vector<runtime::Duration>{70s});
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(logged("🔄 NUVLO: Restarting the unresponsive backend automatically, after the restart offer went "
                       "unanswered for a minute of silence"));
    EXPECT_FALSE(monitor->tracker().unresponsiveSince);
}

TEST_F(BackendResponsivenessMonitorTests, AnswersToTheOfferAndRecoveryWhileItIsOpen)
{
    start();
    env.fastForwardBy(5s);
    healthy = false;
    env.fastForwardBy(20s);
    ASSERT_TRUE(runningOffer());
    runningOffer()->pressButton("Wait");
    env.runUntilIdle();
    EXPECT_TRUE(logged("ℹ️ NUVLO: User chose to keep waiting for the backend"));
    env.fastForwardBy(30s); // no new offer for 300 s
    EXPECT_FALSE(runningOffer());
    env.fastForwardBy(15s); // the loop's probe at 70 s: 60 s of silence restarts automatically
    EXPECT_EQ(restartTimes, std::vector<runtime::Duration>{70s});
    EXPECT_TRUE(logged("⚠️ NUVLO: Backend has not answered /health for 60 seconds"));
    EXPECT_TRUE(logged("🔄 NUVLO: Restarting the unresponsive backend automatically after 60 seconds without an answer"));

    // A new silence from 75 s on, offered at 90 s; the backend recovers while the offer is open.
    env.fastForwardBy(25s);
    ASSERT_TRUE(runningOffer());
    healthy = true;
    env.fastForwardBy(5s);
    EXPECT_FALSE(runningOffer());
    EXPECT_TRUE(logged("✅ NUVLO: Backend recovered while the restart offer was open"));
    EXPECT_EQ(restartTimes.size(), 1u);

    // "Restart Now", with a backend that answers the recheck: nothing is restarted.
    healthy = false;
    env.fastForwardBy(25s);
    ASSERT_TRUE(runningOffer());
    healthy = true;
    runningOffer()->pressButton("Restart Now");
    env.runUntilIdle();
    EXPECT_TRUE(logged("✅ NUVLO: Backend recovered before it could be restarted; not restarting it"));
    EXPECT_EQ(restartTimes.size(), 1u);
}

// The offer may stay open for minutes; a monitor released meanwhile goes at once, takes its
// offer with it, and nothing probes or restarts afterwards.
TEST_F(BackendResponsivenessMonitorTests, AMonitorReleasedWhileItsOfferIsOpenGoesWithItsOffer)
{
    start();
    env.fastForwardBy(5s);
    healthy = false;
    env.fastForwardBy(20s);
    auto offer = runningOffer();
    ASSERT_TRUE(offer);

    const std::weak_ptr<BackendResponsivenessMonitor> released = monitor;
    monitor.reset();
    env.runUntilIdle();
    EXPECT_TRUE(released.expired());

    EXPECT_FALSE(offer->isRunning());
    const auto probes = probeTimes.size();
    env.fastForwardBy(60s);
    EXPECT_EQ(probeTimes.size(), probes);
    EXPECT_TRUE(restartTimes.empty());
    EXPECT_EQ(refreshes, 0);
}

TEST_F(BackendResponsivenessMonitorTests, FourthRestartInsideTenMinutesBecomesAnOffer)
{
    start();
    env.fastForwardBy(5s);
    healthy = false;
    platform.alerts->answerNextWith("Wait");
    platform.alerts->answerNextWith("Wait");
    platform.alerts->answerNextWith("Wait");
    // Offers at 25, 90 and 155 s are waited out; each silence is restarted after 60 s.
    env.fastForwardBy(215s);
    EXPECT_EQ(restartTimes, (std::vector<runtime::Duration>{70s, 135s, 200s}));
    EXPECT_EQ(platform.alerts->alerts().size(), 4u);
    auto offer = runningOffer();
    ASSERT_TRUE(offer); // the fourth silence, offered at 220 s
    EXPECT_EQ(offer->informativeText(),
              "It has not answered for about 15 seconds. Restarting ends whatever it is doing right now, such as a "
              "transcription or an agent task, and starts it again.");
    env.fastForwardBy(200s); // 215 s of silence: no automatic restart inside the window
    EXPECT_TRUE(offer->isRunning());
    EXPECT_EQ(restartTimes.size(), 3u);
}

TEST_F(BackendResponsivenessMonitorTests, ADaysSilenceKeepsNoMoreRestartsThanTheWindowCounts)
{
    start();
    env.fastForwardBy(5s);
    healthy = false;
    std::size_t longest = 0;
    for (auto passed = 0s; passed < 24h; passed += 10min) {
        env.fastForwardBy(10min);
        longest = std::max(longest, monitor->tracker().automaticRestartTimes.size());
    }
    EXPECT_LE(longest, 3u) << "the restart record grows past the 600 s window it is read over";
    EXPECT_GT(restartTimes.size(), 100u) << "restarts go on being decided all day";
}

TEST_F(BackendResponsivenessMonitorTests, NeverHealthyOrShuttingDownMeansNoOfferAndNoRestart)
{
    healthy = false;
    start();
    env.fastForwardBy(300s);
    EXPECT_TRUE(platform.alerts->alerts().empty());
    healthy = true;
    env.fastForwardBy(5s);
    shuttingDown = true;
    healthy = false;
    const auto probes = probeTimes.size();
    env.fastForwardBy(300s);
    EXPECT_EQ(probeTimes.size(), probes);
    EXPECT_TRUE(platform.alerts->alerts().empty());
    EXPECT_TRUE(restartTimes.empty());
}

TEST_F(BackendResponsivenessMonitorTests, SecondStartChangesNothing)
{
    start();
    bool secondActionRan = false;
    monitor->start([&secondActionRan]() -> boost::asio::awaitable<void> {
        secondActionRan = true;
        co_return;
    });
    env.fastForwardBy(5s);
    healthy = false;
    env.fastForwardBy(120s);
    EXPECT_FALSE(secondActionRan);
    EXPECT_FALSE(restartTimes.empty());
    // Probes 5 s apart.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(probeTimes[i] - probeTimes[i - 1], 5s);
}

} // namespace
} // namespace nuvlo
