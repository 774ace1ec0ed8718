// The activity-capture pane on the settings page: the load and its init, which messages are read,
// the order of an update's answers, the two confirmations, refused times and the status refresh
// that ends with the window.
#include "ActivityCaptureTest.h"
#include "Platform/Headless/HeadlessWebView.h"
#include "Platform/JSON/JSONParser.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view activityBridge = "nuvloActivityCaptureSettingsBridge";
constexpr std::string_view activityPage = "nuvloActivityCaptureSettings";

class ActivityCapturePane : public ActivityCaptureTest {
protected:
    ActivityCapturePane() { shell().show(); }

    std::vector<boost::json::object> events() { return takeEvents(activityPage); }

    void load()
    {
        ready(activityBridge);
        drive();
        const auto init = events();
        ASSERT_EQ(init.size(), 1u);
        ASSERT_EQ(init[0].at("type"), "init");
    }

    std::vector<boost::json::object> send(std::string type, boost::json::object body = {})
    {
        body["type"] = std::move(type);
        if (!body.contains("requestId"))
            body["requestId"] = "a1";
        post(activityBridge, std::move(body));
        drive();
        return events();
    }

    static std::vector<std::string> types(const std::vector<boost::json::object>& events)
    {
        std::vector<std::string> found;
        for (const auto& event : events)
            found.emplace_back(event.at("type").as_string());
        return found;
    }

    static const std::vector<std::string> updateAnswers;
};

const std::vector<std::string> ActivityCapturePane::updateAnswers{"snapshot", "status", "progress", "intentResult"};

TEST_F(ActivityCapturePane, TwoReadyMessagesInARowSendOneInit)
{
    for (int count = 0; count < 2; ++count)
        ASSERT_TRUE(webView()->postScriptMessage(std::string(activityBridge), {{"type", "reactReady"}, {"protocolVersion", 1}},
                                                 pageURL(), true));
    drive();
    const auto init = events();
    ASSERT_EQ(types(init), std::vector<std::string>{"init"});
    EXPECT_EQ(init[0].at("protocolVersion"), 1);
    EXPECT_EQ(init[0].at("settings").at("frequencySeconds"), 300);
    EXPECT_EQ(init[0].at("settings").at("cleanupHour"), 3);
    EXPECT_EQ(init[0].at("status").at("pendingCaptures"), 4);
    EXPECT_EQ(init[0].at("stats").at("totalFiles"), 12);
    EXPECT_TRUE(init[0].at("processingProgress").is_null());
    EXPECT_EQ(init[0].at("retentionDayOptions"), (boost::json::array{0, 7, 14, 30, 60, 90, 180, 365}));
    EXPECT_EQ(init[0].at("excludedApps").at(0).at("bundleId"), "org.example.Mail");

    post(activityBridge, {{"type", "reactReady"}, {"protocolVersion", 2}});
    drive();
    EXPECT_TRUE(events().empty());
}

TEST_F(ActivityCapturePane, MessagesOfTheWrongKindAreDroppedUnanswered)
{
    load();
    EXPECT_TRUE(send("requestUpdateEnabled", {{"enabled", "true"}}).empty());
    EXPECT_TRUE(send("requestUpdateEnabled", {{"requestId", 7}, {"enabled", true}}).empty());
    EXPECT_TRUE(send("requestUpdateFrequencySeconds", {{"frequencySeconds", "60"}}).empty());
    EXPECT_TRUE(send("requestSomethingElse").empty());
    EXPECT_TRUE(settingsWrites().empty());

    const auto answered = send("requestUpdateEnabled", {{"enabled", 1}});
    EXPECT_EQ(types(answered), updateAnswers);
    EXPECT_EQ(settingsWrites(), (std::vector<boost::json::object>{{{"enabled", true}}}));
    EXPECT_EQ(answered.back(), (boost::json::object{{"type", "intentResult"},
                                                    {"requestId", "a1"},
                                                    {"status", "success"},
                                                    {"message", "Activity capture enabled - menu item now available"}}));
    EXPECT_EQ(statusItem->told, std::vector<bool>{true});
}

TEST_F(ActivityCapturePane, AFailedUpdateAnswersWithItsErrorAfterTheState)
{
    load();
    backend->script("PUT", std::string(activitySettingsPath), {ScriptedAnswer::json(500, R"({"detail": "down"})")});
    const auto answered = send("requestUpdateFrequencySeconds", {{"frequencySeconds", 90.7}});
    ASSERT_EQ(types(answered), updateAnswers);
    EXPECT_EQ(answered[0].at("settings").at("frequencySeconds"), 300);
    EXPECT_FALSE(answered[2].contains("requestId"));
    EXPECT_EQ(answered[3].at("status"), "error");
    EXPECT_EQ(answered[3].at("message"), "Error: Failed to update capture frequency");
    EXPECT_EQ(settingsWrites().at(0).at("frequency_minutes"), 1.5);
}

TEST_F(ActivityCapturePane, ClearingAllAsksFirstAndCancellingAnswersOnlyThat)
{
    load();
    platform->alerts->answerNextWith("Cancel");
    const auto canceled = send("requestClearAllCaptures");
    EXPECT_EQ(canceled, (std::vector<boost::json::object>{{{"type", "intentResult"}, {"requestId", "a1"}, {"status", "canceled"}}}));
    EXPECT_EQ(platform->alerts->alerts().at(0)->messageText(), "Clear All Captures");
    EXPECT_TRUE(requestsTo("/api/v1/capture-management/clear-all").empty());

    platform->alerts->answerNextWith("Clear All Captures");
    const auto cleared = send("requestClearAllCaptures");
    ASSERT_EQ(types(cleared), updateAnswers);
    EXPECT_EQ(requestsTo("/api/v1/capture-management/clear-all").size(), 1u);
    EXPECT_EQ(cleared.back().at("status"), "success");
    EXPECT_TRUE(cleared.back().at("message").as_string().starts_with("All captures cleared: 0 files deleted"));
}

TEST_F(ActivityCapturePane, TimesThatAreNoTimeOfDayAreRefusedWithoutARequest)
{
    load();
    for (const auto* text : {"7", "25:00", "7:60", "ab:cd", "07.30"}) {
        const auto refused = send("requestUpdateScheduledProcessingTime", {{"scheduledProcessingTime", text}});
        ASSERT_EQ(types(refused), updateAnswers) << text;
        EXPECT_EQ(refused.back().at("status"), "error");
        EXPECT_EQ(refused.back().at("message"), "Error: Invalid time");
    }
    const auto late = send("requestUpdateCleanupTime", {{"cleanupHour", 24}, {"cleanupMinute", 0}});
    EXPECT_EQ(late.back().at("message"), "Error: Invalid time");
    EXPECT_TRUE(settingsWrites().empty());
    EXPECT_EQ(requestsTo("/api/v1/capture-management/settings").size(), 1u);

    const auto stored = send("requestUpdateScheduledProcessingTime", {{"scheduledProcessingTime", "7:30:"}});
    EXPECT_EQ(stored.back().at("status"), "success");
    EXPECT_EQ(settingsWrites(), (std::vector<boost::json::object>{{{"scheduled_processing_time", "07:30"}}}));
    send("requestUpdateCleanupTime", {{"cleanupHour", 4}, {"cleanupMinute", 5}});
    EXPECT_EQ(json::parse(requestsTo("/api/v1/capture-management/settings").back().body).at("cleanup_minute"), 5);
}

TEST_F(ActivityCapturePane, TheStatusRefreshComesThirtySecondsAfterTheLoadAndEndsWithTheWindow)
{
    load();
    const std::string status = "/activity-capture/status";
    EXPECT_EQ(requestsTo(status).size(), 1u);
    env.fastForwardBy(29s);
    EXPECT_EQ(requestsTo(status).size(), 1u);
    env.fastForwardBy(1s);
    env.settle();
    EXPECT_EQ(requestsTo(status).size(), 2u);

    shell().windowWillClose();
    env.fastForwardBy(90s);
    env.settle();
    EXPECT_EQ(requestsTo(status).size(), 2u);
}

TEST_F(ActivityCapturePane, StatusAndProgressAreAnsweredFromTheModelAtOnce)
{
    load();
    post(activityBridge, {{"type", "requestStatus"}});
    const auto status = events();
    ASSERT_EQ(types(status), std::vector<std::string>{"status"});
    EXPECT_EQ(status[0].at("status").at("todaysCaptures"), 3);

    post(activityBridge, {{"type", "requestProcessingProgress"}, {"requestId", 4}});
    EXPECT_EQ(events(), (std::vector<boost::json::object>{{{"type", "progress"}, {"processingProgress", nullptr}}}));
    post(activityBridge, {{"type", "requestProcessingProgress"}, {"requestId", "p1"}});
    EXPECT_EQ(events().at(0).at("requestId"), "p1");

    const auto found = send("requestSearchApps", {{"query", "  "}});
    EXPECT_EQ(found, (std::vector<boost::json::object>{
                         {{"type", "searchAppsResults"}, {"requestId", "a1"}, {"apps", boost::json::array{}}}}));
}

} // namespace
} // namespace nuvlo::testing
