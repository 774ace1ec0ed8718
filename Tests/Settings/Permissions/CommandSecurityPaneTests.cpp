// The command-security pane end to end: the checks that answer before the backend is asked, a
// risky change confirmed in the alert, a change the backend's answer does not show, whitelist
// checks with ICU's own text, and the removal sheet.
#include <boost/json/serialize.hpp>

#include "Platform/JSON/JSONParser.h"
#include "Settings/SettingsShellTest.h"

namespace nuvlo::testing {
namespace {

constexpr auto securityHandler = "nuvloPermissionsCommandSecurityBridge";
constexpr auto securityPageObject = "nuvloPermissionsCommandSecurity";
constexpr auto policyPath = "/api/v1/agent-tasks/approval/settings";
constexpr auto patternsPath = "/api/v1/agent-tasks/whitelist";

std::string settingsWithMode(const std::string& mode)
{
    return R"({"approval_mode":")" + mode + R"(","show_full_command_in_prompt":true,"remember_choice_option":false,
        "auto_approve_read_only":true,"block_dangerous_patterns":true,"whitelisted_count":1})";
}

const std::string onePatternList = R"({"patterns":[{"id":"w1","pattern":"ls","pattern_type":"prefix","description":"",
    "use_count":0,"risk_level":"low"}],"total_count":1})";

class CommandSecurityPane : public SettingsShellTest {
protected:
    CommandSecurityPane()
    {
        run(client().updatePortAndCheckStatus()).value();
        backend->script("GET", policyPath, {ScriptedAnswer::json(200, settingsWithMode("always_prompt"))});
        backend->script("GET", patternsPath, {ScriptedAnswer::json(200, onePatternList)});
        shell().show();
        drive();
        takeEvents(securityPageObject);
    }

    std::vector<boost::json::object> ask(boost::json::object body)
    {
        post(securityHandler, std::move(body));
        drive();
        return takeEvents(securityPageObject);
    }

    std::vector<boost::json::object> patch(boost::json::object values)
    {
        return ask({{"type", "requestUpdateApprovalSetting"}, {"requestId", "p"}, {"patch", std::move(values)}});
    }

    std::vector<boost::json::object> add(const std::string& pattern, const std::string& type)
    {
        return ask({{"type", "requestAddWhitelistPattern"}, {"requestId", "a"}, {"pattern", pattern}, {"patternType", type}});
    }

    // The types of the events, and the last one's message or status.
    static std::vector<std::string> outline(const std::vector<boost::json::object>& events)
    {
        std::vector<std::string> parts;
        for (const auto& event : events) {
            std::string part(event.at("type").as_string());
            if (const auto* message = event.if_contains("message"))
                part += " " + std::string(message->as_string());
            else if (const auto* status = event.if_contains("status"))
                part += " " + std::string(status->as_string());
            parts.push_back(part);
        }
        return parts;
    }

    std::size_t posts() const
    {
        const auto sent = requestsTo(policyPath);
        return std::size_t(std::ranges::count(sent, "POST", &RecordedRequest::method));
    }
};

TEST_F(CommandSecurityPane, TheReadyPageGetsTheInitWithTheLoadedPolicy)
{
    const auto events = ask({{"type", "reactReady"}, {"protocolVersion", 1}});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "init");
    EXPECT_EQ(events[0].at("approvalSettings").at("approvalMode"), "always_prompt");
    EXPECT_EQ(events[0].at("approvalSettings").at("whitelistedCount"), 1);
}

TEST_F(CommandSecurityPane, APolicyChangeTheChecksRefuseNeverReachesTheBackend)
{
    const std::vector<std::pair<boost::json::object, std::string>> refused = {
        {{{"approvalTimeoutSeconds", 45}}, "Approval timeout must be between 30 and 600 seconds in 30-second increments."},
        {{{"approvalTimeoutSeconds", 630}}, "Approval timeout must be between 30 and 600 seconds in 30-second increments."},
        {{}, "Choose a command approval setting to update."},
        {{{"approvalMode", "sometimes"}, {"timeoutBehavior", "later"}}, "Unrecognized approval mode."},
        {{{"approvalPresentation", "Popup"}}, "Unrecognized approval presentation."},
    };
    for (const auto& [values, message] : refused)
        EXPECT_EQ(outline(patch(values)), (std::vector<std::string>{"snapshot", "intentResult " + message}))
            << boost::json::serialize(values);
    EXPECT_TRUE(patch({{"approvalTimeoutSeconds", 90.5}}).empty()) << "a fractional timeout gets no answer";
    EXPECT_EQ(posts(), 0u);

    backend->script("POST", policyPath, {ScriptedAnswer::json(200, settingsWithMode("always_prompt"))});
    EXPECT_EQ(outline(patch({{"approvalTimeoutSeconds", 600}})),
              (std::vector<std::string>{"snapshot", "intentResult Failed to update the command approval setting."}))
        << "600 passes the checks; the answer's 120 does not show it";
    EXPECT_EQ(posts(), 1u);
}

TEST_F(CommandSecurityPane, ARiskyChangeAllowedInTheAlertIsSentAgainConfirmedAndReloaded)
{
    backend->script("POST", policyPath,
                    {ScriptedAnswer::json(428, R"({"detail":{"code":"risk_confirmation_required","title":"Risky","message":"M"}})"),
                     ScriptedAnswer::json(200, settingsWithMode("always_approve"))});
    backend->script("GET", policyPath, {ScriptedAnswer::json(200, settingsWithMode("always_approve"))});
    alerts->answerNextWith("Allow");
    const auto events = patch({{"approvalMode", "always_approve"}});
    EXPECT_EQ(outline(events), (std::vector<std::string>{"snapshot", "intentResult success"}));
    EXPECT_EQ(events[0].at("approvalSettings").at("approvalMode"), "always_approve");
    const auto sent = requestsTo(policyPath);
    std::vector<RecordedRequest> writes;
    std::ranges::copy_if(sent, std::back_inserter(writes), [](const RecordedRequest& request) { return request.method == "POST"; });
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_FALSE(writes[0].headers.contains("X-Nuvlo-Risk-Confirmed"));
    EXPECT_EQ(writes[1].headers.get("X-Nuvlo-Risk-Confirmed"), "true");
    EXPECT_EQ(json::parse(writes[1].body), json::parse(R"({"approval_mode":"always_approve"})"));
}

TEST_F(CommandSecurityPane, WhitelistChecksAnswerAtOnceWithTheirOwnTexts)
{
    const std::vector<std::tuple<std::string, std::string, std::string>> refused = {
        {"  \n", "prefix", "Pattern cannot be empty."},
        {"ls", "Regex", "Unrecognized pattern type."},
        {"(", "regex", "Invalid regular expression: U_REGEX_MISMATCHED_PAREN"},
    };
    for (const auto& [pattern, type, message] : refused)
        EXPECT_EQ(outline(add(pattern, type)), std::vector<std::string>{"intentResult " + message}) << pattern;
    const auto sent = requestsTo(patternsPath);
    EXPECT_EQ(std::ranges::count(sent, "POST", &RecordedRequest::method), 0);
}

TEST_F(CommandSecurityPane, ABackendThatTrimsThePatternLeavesTheAdditionUnconfirmed)
{
    backend->script("POST", patternsPath, {ScriptedAnswer::json(200, R"({"id":"w2","pattern":"git","pattern_type":"prefix",
        "description":"","use_count":0,"risk_level":"low"})")});
    EXPECT_EQ(outline(add(" git ", "prefix")),
              (std::vector<std::string>{"snapshot", "intentResult Failed to add the whitelist pattern."}));
}

TEST_F(CommandSecurityPane, AnEditTheBackendHoldsSucceedsAndTwoQuickReadiesGetOneInit)
{
    const std::string edited = R"({"id":"w1","pattern":"ls -l","pattern_type":"exact","description":"long",
        "use_count":0,"risk_level":"low"})";
    backend->script("PUT", std::string(patternsPath) + "/w1", {ScriptedAnswer::json(200, edited)});
    backend->script("GET", patternsPath, {ScriptedAnswer::json(200, R"({"patterns":[)" + edited + R"(],"total_count":1})")});
    const auto events = ask({{"type", "requestUpdateWhitelistPattern"}, {"requestId", "e"}, {"id", "w1"},
                             {"pattern", "ls -l"}, {"patternType", "exact"}, {"description", "long"}});
    EXPECT_EQ(outline(events), (std::vector<std::string>{"snapshot", "intentResult success"}));
    EXPECT_EQ(events[0].at("whitelistPatterns").at(0).at("pattern"), "ls -l");

    post(securityHandler, {{"type", "reactReady"}, {"protocolVersion", 1}});
    post(securityHandler, {{"type", "reactReady"}, {"protocolVersion", 1}});
    drive();
    EXPECT_EQ(outline(takeEvents(securityPageObject)), std::vector<std::string>{"init"});
}

TEST_F(CommandSecurityPane, TheRemovalSheetAsksFirstAndCancelSendsNoSnapshot)
{
    const boost::json::object removal{{"type", "requestDeleteWhitelistPattern"}, {"requestId", "d"}, {"id", "w1"}};
    post(securityHandler, removal);
    drive();
    const auto sheet = platform->alerts->runningAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->messageText(), "Remove Whitelisted Command?");
    EXPECT_EQ(sheet->sheetWindow(), shell().window());
    sheet->pressButton("Cancel");
    drive();
    EXPECT_EQ(outline(takeEvents(securityPageObject)), std::vector<std::string>{"intentResult canceled"});

    const std::string entryPath = std::string(patternsPath) + "/w1";
    backend->script("DELETE", entryPath, {ScriptedAnswer::json(200, "")});
    backend->script("GET", patternsPath, {ScriptedAnswer::json(200, R"({"patterns":[],"total_count":0})")});
    platform->alerts->answerNextWith("Remove");
    EXPECT_EQ(outline(ask(removal)), (std::vector<std::string>{"snapshot", "intentResult success"}));
    EXPECT_EQ(requestsTo(entryPath).size(), 1u);
}

} // namespace
} // namespace nuvlo::testing
