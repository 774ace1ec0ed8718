#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/Launch/StartupFeatureAutostart.h"
#include "Support/BackendClientTest.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

const std::string kMeetingSettings =
    R"({"settings":{"enabled":true,"start_at_startup":true,"mode":"auto","poll_seconds":2.5,"excluded_bundle_ids":[],
    "excluded_app_names":[],"cooldown_minutes":10,"use_calendar_enrichment":false,"require_calendar_match":false,
    "auto_end":true,"inactivity_timeout_minutes":5}})";
const std::string kNotRunning = R"({"initialized":true,"enabled":true,"is_running":false})";
const std::string kRunning = R"({"initialized":true,"enabled":true,"is_running":true})";

class StartupFeatureAutostartTest : public testing::BackendClientTest {
protected:
    StartupFeatureAutostartTest()
    {
        logTap = DevLogger::shared().tap([this](const DevLogEntry& entry) {
            // The autostart's own lines; the client logs its requests too.
            if (entry.context != "AppDelegate")
                return;
            std::lock_guard lock(mutex);
            lines.push_back({seconds(), entry.text});
        });
    }

    double seconds() { return std::chrono::duration<double>(env.clock().now() - start).count(); }

    void makeAvailable()
    {
        backend->serveBackendRoutes();
        writePortFile(backend->port());
        writeCredentials();
        run(client().updatePortAndCheckStatus()).value();
        ASSERT_TRUE(client().isBackendAvailable());
    }

    void runMeetingDetection()
    {
        start = env.clock().now();
        auto feature = StartupFeatureAutostart::meetingDetection(client(), [this]() -> boost::asio::awaitable<void> {
            refreshedAt.push_back(seconds());
            co_return;
        });
        run(StartupFeatureAutostart::run(std::move(feature))).value();
    }

    std::mutex mutex;
    std::vector<std::pair<double, std::string>> lines;
    std::vector<double> refreshedAt;
    runtime::TimePoint start = env.clock().now();
    runtime::Subscription logTap;
};

TEST_F(StartupFeatureAutostartTest, GivesUpAfterThirteenAttemptsOnTheRetrySchedule)
{
    runMeetingDetection();
    std::vector<std::pair<double, std::string>> expected;
    double at = 0;
    const std::vector<double> waits{2, 5, 10, 20, 30, 30, 30, 30, 30, 30, 30, 30};
    for (int attempt = 1; attempt <= 13; ++attempt) {
        expected.push_back({at, "[ERROR] Meeting Detection could not be started at launch (attempt " + std::to_string(attempt) +
                                    "): The Nuvlo backend is not available right now."});
        if (attempt <= 12)
            at += waits[attempt - 1];
    }
    expected.push_back(
        {at, "[ERROR] Meeting Detection is set to start at launch but could not be confirmed running after 13 attempts."});
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(at, 277);
    EXPECT_EQ(refreshedAt, std::vector<double>{277});
    EXPECT_TRUE(requestsTo("/settings/meeting-detection").empty());
}

TEST_F(StartupFeatureAutostartTest, StartsAStoppedFeatureOnceAndStopsWhenItRuns)
{
    makeAvailable();
    backend->script("GET", "/settings/meeting-detection", {ScriptedAnswer::json(200, kMeetingSettings)});
    backend->script("GET", "/meeting-detection/status", {ScriptedAnswer::json(200, kNotRunning), ScriptedAnswer::json(200, kRunning)});
    backend->script("POST", "/meeting-detection/start", {ScriptedAnswer::json(200, R"({"success":true,"message":"started"})")});
    runMeetingDetection();
    EXPECT_EQ(lines, (std::vector<std::pair<double, std::string>>{}));
    EXPECT_EQ(requestsTo("/meeting-detection/start").size(), 1u);
    EXPECT_EQ(refreshedAt.size(), 1u);
}

TEST_F(StartupFeatureAutostartTest, RetriesAStartThatDidNotTakeEffectFromTheSettingsOn)
{
    makeAvailable();
    backend->script("GET", "/settings/meeting-detection", {ScriptedAnswer::json(200, kMeetingSettings)});
    backend->script("GET", "/meeting-detection/status",
                    {ScriptedAnswer::json(200, kNotRunning), ScriptedAnswer::json(200, kNotRunning), ScriptedAnswer::json(200, kRunning)});
    backend->script("POST", "/meeting-detection/start", {ScriptedAnswer::json(200, R"({"success":true,"message":"started"})")});
    runMeetingDetection();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].second, "[ERROR] Meeting Detection did not report running after it was asked to start (attempt 1).");
    // Attempt 2 reads the settings again after its 2 s wait, finds the feature running and ends.
    EXPECT_EQ(requestsTo("/settings/meeting-detection").size(), 2u);
    EXPECT_EQ(requestsTo("/meeting-detection/start").size(), 1u);
    EXPECT_NEAR(refreshedAt.at(0), 2.0, 0.5);
}

TEST_F(StartupFeatureAutostartTest, LeavesAFeatureAloneThatIsNotSetToStartOrAlreadyRuns)
{
    makeAvailable();
    std::string notAtLaunch = kMeetingSettings;
    notAtLaunch.replace(notAtLaunch.find(R"("start_at_startup":true)"), 23, R"("start_at_startup":false)");
    for (const auto& [settings, status] : std::vector<std::pair<std::string, std::string>>{{notAtLaunch, kNotRunning},
                                                                                            {kMeetingSettings, kRunning}}) {
        backend->script("GET", "/settings/meeting-detection", {ScriptedAnswer::json(200, settings)});
        backend->script("GET", "/meeting-detection/status", {ScriptedAnswer::json(200, status)});
        runMeetingDetection();
    }
    EXPECT_EQ(lines, (std::vector<std::pair<double, std::string>>{}));
    EXPECT_TRUE(requestsTo("/meeting-detection/start").empty());
    EXPECT_EQ(refreshedAt.size(), 2u);
}

} // namespace
} // namespace nuvlo
