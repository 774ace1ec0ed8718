// The browser-automation pane: its load, one-field updates judged by the answered record, the
// remembered domains, clearing the automation browser, and the messages it ignores.
#include "Platform/JSON/JSONParser.h"
#include "SettingsShellTest.h"

namespace nuvlo::testing {
namespace {

constexpr std::string_view browserBridge = "nuvloBrowserAutomationSettingsBridge";
constexpr std::string_view browserPage = "nuvloBrowserAutomationSettings";
constexpr std::string_view browserPath = "/settings/browser-automation";

std::string browserSettings(const std::string& preferred = "chrome")
{
    return R"({"sensitive_fill_policy": "ask_every_time", "foreground_control_policy": "background_only",
        "default_session_mode": "user_browser", "preferred_user_browser": ")" + preferred + R"(",
        "approved_sensitive_fill_domains": [
          {"domain": "a.com", "use_count": 2, "allow_sensitive_fill": true},
          {"domain": "b.com", "created_at": "2026-01-01", "last_used": "2026-02-01", "use_count": 1, "allow_sensitive_fill": false}],
        "show_action_highlights": true, "record_browser_action_trace": false, "allow_visual_fallback": true})";
}

class BrowserAutomationPane : public SettingsShellTest {
protected:
    BrowserAutomationPane()
    {
        backend->seedSettings(std::string(browserPath), browserSettings());
        shell().show();
    }

    std::vector<boost::json::object> send(boost::json::object body)
    {
        post(browserBridge, std::move(body));
        drive();
        return takeEvents(browserPage);
    }
    std::vector<std::string> writes() const
    {
        std::vector<std::string> bodies;
        for (const auto& request : requestsTo(std::string(browserPath)))
            if (request.method == "PUT")
                bodies.push_back(request.body);
        return bodies;
    }
};

TEST_F(BrowserAutomationPane, TheInitShowsTheRecordWithMissingDatesAsEmptyTexts)
{
    ready(browserBridge);
    drive();
    const auto events = takeEvents(browserPage);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "init");
    EXPECT_EQ(events[0].at("isLoading"), false);
    const auto& settings = events[0].at("settings").as_object();
    EXPECT_EQ(settings.size(), 8u);
    EXPECT_EQ(settings.at("sensitiveFillPolicy"), "ask_every_time");
    EXPECT_EQ(settings.at("preferredUserBrowser"), "chrome");
    EXPECT_EQ(settings.at("approvedSensitiveFillDomains").at(0),
              json::parse(R"({"domain": "a.com", "createdAt": "", "lastUsed": "", "useCount": 2, "allowSensitiveFill": true})"));
    EXPECT_EQ(settings.at("approvedSensitiveFillDomains").at(1).at("createdAt"), "2026-01-01");
}

TEST_F(BrowserAutomationPane, TheBackendDownGivesTheLoadErrorAndOnlyVersionOneIsAnswered)
{
    post(browserBridge, {{"type", "reactReady"}, {"protocolVersion", "1"}});
    post(browserBridge, {{"type", "reactReady"}, {"protocolVersion", 2}});
    drive();
    EXPECT_TRUE(takeEvents(browserPage).empty());
    backend->script("GET", "/health", {ScriptedAnswer::json(503, R"({"status":"starting"})")});
    run(client().updatePortAndCheckStatus()).value();
    ready(browserBridge);
    drive();
    const auto events = takeEvents(browserPage);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "loadError");
    EXPECT_TRUE(events[0].at("message").as_string().starts_with("Failed to load browser automation settings: "));
}

TEST_F(BrowserAutomationPane, AnUpdateSendsItsOneKeyAndTheBackendsRecordJudgesIt)
{
    backend->script("PUT", std::string(browserPath),
                    {ScriptedAnswer::json(200, R"({"status": "success", "updated_settings": )" + browserSettings("chrome") + "}")});
    const auto events = send({{"type", "requestUpdatePreferredUserBrowser"}, {"requestId", "b"}, {"browser", "edge"}});
    EXPECT_EQ(writes(), std::vector<std::string>{R"({"preferred_user_browser":"edge"})"});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("type"), "snapshot");
    EXPECT_EQ(events[0].at("settings").at("preferredUserBrowser"), "chrome");
    EXPECT_EQ(events[1], (boost::json::object{{"type", "intentResult"}, {"requestId", "b"}, {"status", "error"},
                                              {"message", "Failed to update the preferred browser."}}));
}

TEST_F(BrowserAutomationPane, ATakenUpdateAnswersSuccess)
{
    const auto events = send({{"type", "requestUpdateShowActionHighlights"}, {"requestId", "h"}, {"enabled", false}});
    EXPECT_EQ(writes(), std::vector<std::string>{R"({"show_action_highlights":false})"});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("settings").at("showActionHighlights"), false);
    EXPECT_EQ(events[1].at("status"), "success");
}

TEST_F(BrowserAutomationPane, WrongRawValuesAndMissingIdsAreDropped)
{
    EXPECT_TRUE(send({{"type", "requestUpdateSensitiveFillPolicy"}, {"requestId", "p"}, {"policy", "Never"}}).empty());
    EXPECT_TRUE(send({{"type", "requestUpdateSensitiveFillPolicy"}, {"policy", "never"}}).empty());
    EXPECT_TRUE(send({{"type", "requestUpdateDefaultSessionMode"}, {"requestId", "p"}, {"sessionMode", "mine"}}).empty());
    EXPECT_TRUE(send({{"type", "requestRemoveRememberedDomain"}, {"requestId", "p"}}).empty());
    EXPECT_TRUE(writes().empty());
}

TEST_F(BrowserAutomationPane, AFailedRemovalNamesTheDomainAfterTheSnapshot)
{
    backend->script("DELETE", std::string(browserPath) + "/sensitive-domains/a.com", {ScriptedAnswer::json(500, "{}")});
    const auto events = send({{"type", "requestRemoveRememberedDomain"}, {"requestId", "r"}, {"domain", "a.com"}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("type"), "snapshot");
    EXPECT_EQ(events[1].at("status"), "error");
    EXPECT_TRUE(events[1].at("message").as_string().starts_with("Failed to remove a.com: "));
}

TEST_F(BrowserAutomationPane, ClearingWhileTheBackendIsUnavailableFailsAtOnce)
{
    backend->script("GET", "/health", {ScriptedAnswer::json(503, R"({"status":"starting"})")});
    run(client().updatePortAndCheckStatus()).value();
    ASSERT_FALSE(client().isBackendAvailable());
    const auto events = send({{"type", "requestClearAutomationBrowserProfile"}, {"requestId", "c"}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].at("status"), "error");
    EXPECT_TRUE(events[1].at("message").as_string().starts_with("Failed to clear Nuvlo Automation Browser profile: "));
    EXPECT_TRUE(requestsTo(std::string(browserPath) + "/automation-browser-profile/clear").empty());
}

TEST_F(BrowserAutomationPane, ClearingPostsAnEmptyBody)
{
    backend->script("POST", std::string(browserPath) + "/automation-browser-profile/clear", {ScriptedAnswer::json(200, "{}")});
    const auto events = send({{"type", "requestClearAutomationBrowserProfile"}, {"requestId", "c"}});
    const auto clears = requestsTo(std::string(browserPath) + "/automation-browser-profile/clear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].body, "");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].at("status"), "success");
}

} // namespace
} // namespace nuvlo::testing
