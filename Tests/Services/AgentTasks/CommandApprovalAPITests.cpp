// Approval settings, the command whitelist and per-chain auto-approval against the stand-in
// backend, risk confirmation included.
#include <gtest/gtest.h>

#include "Models/RecordCodingTesting.h"
#include "Platform/JSON/Coding.h"
#include "Services/AgentTasks/CommandApprovalAPI.h"
#include "Services/Settings/SettingsAPITest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kWhitelist = "/api/v1/agent-tasks/whitelist";
constexpr const char* kSettings = "/api/v1/agent-tasks/approval/settings";

const std::string kEntry = R"({"id":"w1","pattern":"ls *","pattern_type":"glob","description":"List","added_date":"2024-05-01T10:00:00Z",
    "use_count":3,"risk_level":"low"})";
const std::string kSettingsBody = R"({"approval_mode":"whitelist_only","show_full_command_in_prompt":true,"remember_choice_option":false,
    "auto_approve_read_only":true,"block_dangerous_patterns":true,"whitelisted_count":4})";

ScriptedAnswer riskDemand()
{
    return ScriptedAnswer::json(428, R"({"detail":{"code":"risk_confirmation_required","title":"T","message":"M"}})");
}

class CommandApprovalAPITests : public SettingsAPITest {
protected:
    CommandApprovalAPITests() { markBackendAvailable(); }

    // A confirmation callback that records its prompts and answers `answer`.
    ExecutionApprovalRiskConfirmation::Confirm answering(bool answer)
    {
        return [prompts = prompts, answer](ExecutionApprovalRiskPrompt prompt) -> boost::asio::awaitable<bool> {
            prompts->push_back(std::move(prompt));
            co_return answer;
        };
    }

    std::shared_ptr<std::vector<ExecutionApprovalRiskPrompt>> prompts = std::make_shared<std::vector<ExecutionApprovalRiskPrompt>>();
};

TEST_F(CommandApprovalAPITests, AutoApproveGoesToTheTrimmedIdAsOneSegment)
{
    constexpr const char* path = "/api/v1/agent-tasks/auto-approve/a%2Fb";
    backend->script("POST", path, {ScriptedAnswer::json(200, R"({"enabled":true,"approved_waiting":2})")});
    EXPECT_EQ(run(setTaskAutoApprove(client(), " a/b\n", true)).value(), (TaskAutoApproveOutcome{true, 2}));
    const auto sent = requestsTo(path);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, R"({"enabled":true})");
    EXPECT_EQ(sent[0].headers.get("Content-Type"), "application/json");

    for (const auto* blank : {"", "  ", " \n\t", " .. "})
        EXPECT_EQ(failure(run(setTaskAutoApprove(client(), blank, false))), "Could not build a valid request URL.") << blank;
    EXPECT_EQ(backend->requests().size(), 2u) << "the health probe and the one request";
    EXPECT_EQ(taskAutoApproveEndpoint(" abc "), "/api/v1/agent-tasks/auto-approve/abc");
}

TEST_F(CommandApprovalAPITests, AutoApproveOutcomeIsReadLeniently)
{
    struct Case {
        std::string body;
        std::optional<TaskAutoApproveOutcome> outcome;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {R"({"enabled":true})", TaskAutoApproveOutcome{true, 0}, ""},
        {R"({"enabled":true,"approved_waiting":-2})", TaskAutoApproveOutcome{true, 0}, ""},
        {R"({"enabled":false,"approved_waiting":3})", TaskAutoApproveOutcome{false, 3}, ""},
        {R"({"enabled":false,"approved_waiting":"3"})", TaskAutoApproveOutcome{false, 0}, ""},
        {R"({"approved_waiting":3})", std::nullopt, "The Nuvlo backend returned a response that could not be understood."},
        {R"({"enabled":"yes"})", std::nullopt, "The Nuvlo backend returned a response that could not be understood."},
        {R"([true])", std::nullopt, "The Nuvlo backend returned a response that could not be understood."},
    };
    for (const auto& c : cases) {
        backend->script("POST", "/api/v1/agent-tasks/auto-approve/r1", {ScriptedAnswer::json(200, c.body)});
        auto task = run(setTaskAutoApprove(client(), "r1", true));
        if (c.outcome)
            EXPECT_EQ(task.value(), *c.outcome) << c.body;
        else
            EXPECT_EQ(failure(task), c.failure) << c.body;
    }
    backend->script("POST", "/api/v1/agent-tasks/auto-approve/r1", {ScriptedAnswer::text(200, "not json")});
    EXPECT_TRUE(run(setTaskAutoApprove(client(), "r1", true)).failureAs<json::DecodingError>());
    backend->script("POST", "/api/v1/agent-tasks/auto-approve/r1", {ScriptedAnswer::json(404, "{}")});
    EXPECT_EQ(failure(run(setTaskAutoApprove(client(), "r1", true))), "The Nuvlo backend returned an error (HTTP 404).");
}

TEST_F(CommandApprovalAPITests, RiskDemandIsAskedOnceThenResentConfirmed)
{
    constexpr const char* path = "/api/v1/agent-tasks/auto-approve/r1";
    backend->script("POST", path, {riskDemand(), ScriptedAnswer::json(200, R"({"enabled":true,"approved_waiting":1})")});
    EXPECT_EQ(run(setTaskAutoApprove(client(), "r1", true, answering(true))).value(), (TaskAutoApproveOutcome{true, 1}));
    ASSERT_EQ(prompts->size(), 1u);
    EXPECT_EQ(prompts->front(), (ExecutionApprovalRiskPrompt{"T", "M"}));
    auto sent = requestsTo(path);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0].headers.contains("X-Nuvlo-Risk-Confirmed"));
    EXPECT_EQ(sent[1].headers.get("X-Nuvlo-Risk-Confirmed"), "true");
    EXPECT_EQ(sent[1].body, sent[0].body);

    backend->script("POST", path, {riskDemand()});
    EXPECT_EQ(failure(run(setTaskAutoApprove(client(), "r1", true, answering(false)))), "The change was not confirmed.");
    EXPECT_EQ(requestsTo(path).size(), 3u);
    EXPECT_TRUE(alerts->alerts().empty()) << "a callback replaces the alert";
}

TEST_F(CommandApprovalAPITests, WithoutACallbackTheAlertAsksWithCancelThenAllow)
{
    constexpr const char* path = "/api/v1/agent-tasks/auto-approve/r1";
    backend->script("POST", path, {riskDemand(), ScriptedAnswer::json(200, R"({"enabled":false})"), riskDemand()});
    platform->application->resignActive();
    alerts->answerNextWith("Allow");
    EXPECT_EQ(run(setTaskAutoApprove(client(), "r1", false)).value(), (TaskAutoApproveOutcome{false, 0}));
    EXPECT_TRUE(platform->application->isActive()) << "brought to the front to ask";
    EXPECT_TRUE(platform->application->lastActivationIgnoredOtherApps());
    ASSERT_EQ(alerts->alerts().size(), 1u);
    const auto& alert = *alerts->alerts()[0];
    EXPECT_EQ(alert.messageText(), "T");
    EXPECT_EQ(alert.informativeText(), "M");
    EXPECT_EQ(alert.style(), platform::AlertStyle::critical);
    ASSERT_EQ(alert.buttons().size(), 2u);
    EXPECT_EQ(alert.buttons()[0].title, "Cancel");
    EXPECT_EQ(alert.buttons()[1].title, "Allow");
    EXPECT_EQ(requestsTo(path).back().headers.get("X-Nuvlo-Risk-Confirmed"), "true");

    alerts->answerNextWith("Cancel");
    EXPECT_EQ(failure(run(setTaskAutoApprove(client(), "r1", false))), "The change was not confirmed.");
    EXPECT_EQ(requestsTo(path).size(), 3u);
}

TEST_F(CommandApprovalAPITests, ApprovalSettingsTakeTheirDefaultsAndSendOnlyTheChange)
{
    backend->script("GET", kSettings,
                    {ScriptedAnswer::json(200, kSettingsBody),
                     ScriptedAnswer::json(200, replaced(kSettingsBody, "}", R"(,"timeout_behavior":"later"})"))});
    const auto settings = run(getApprovalSettings(client())).value();
    EXPECT_EQ(settings.approvalMode, ExecutionApprovalSettings::ApprovalMode::whitelistOnly);
    EXPECT_EQ(settings.approvalPresentation, "popup");
    EXPECT_EQ(settings.approvalTimeoutSeconds, 120);
    EXPECT_EQ(settings.timeoutBehavior, ExecutionApprovalSettings::TimeoutBehavior::waitForever);
    EXPECT_FALSE(settings.modelJudgesCommandSafety);
    const auto unknown = run(getApprovalSettings(client())).failureAs<json::DecodingError>();
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->path().toString(), "timeout_behavior");

    backend->script("POST", kSettings,
                    {riskDemand(), ScriptedAnswer::json(200, kSettingsBody), ScriptedAnswer::json(500, "{}")});
    alerts->answerNextWith("Allow");
    UpdateApprovalSettingsRequest change;
    change.approvalMode = "always_prompt";
    change.approvalTimeoutSeconds = 30;
    EXPECT_EQ(run(updateApprovalSettings(client(), change)).value(), settings);
    EXPECT_EQ(failure(run(updateApprovalSettings(client(), change))), "The Nuvlo backend returned an error (HTTP 500).");
    const auto sent = requestsTo(kSettings);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[2].body, R"({"approval_mode":"always_prompt","approval_timeout_seconds":30})");
    EXPECT_EQ(sent[3].headers.get("X-Nuvlo-Risk-Confirmed"), "true");
    EXPECT_EQ(devLogLines(), std::vector<std::string>{
                                 "[ERROR] ❌ Failed to update approval settings: The Nuvlo backend returned an error (HTTP 500)."});
}

TEST_F(CommandApprovalAPITests, WhitelistDatesCarryNoFraction)
{
    backend->script("GET", kWhitelist,
                    {ScriptedAnswer::json(200, R"({"patterns":[)" + kEntry + R"(],"total_count":1})"),
                     ScriptedAnswer::json(200, R"({"patterns":[)" + replaced(kEntry, "00Z", "00.5Z") + R"(],"total_count":1})"),
                     ScriptedAnswer::json(503, "{}")});
    const auto list = run(getWhitelistPatterns(client())).value();
    ASSERT_EQ(list.patterns.size(), 1u);
    EXPECT_EQ(list.patterns[0].addedDate->date, json::Date(std::chrono::sys_days(std::chrono::May / 1 / 2024) + 10h));
    EXPECT_FALSE(list.patterns[0].lastUsed);
    EXPECT_TRUE(run(getWhitelistPatterns(client())).failureAs<json::DecodingError>());
    EXPECT_EQ(failure(run(getWhitelistPatterns(client()))), "The Nuvlo backend returned an error (HTTP 503).");
    EXPECT_EQ(devLogLines(),
              (std::vector<std::string>{"[ERROR] ❌ Failed to fetch whitelist patterns: patterns[0].added_date: Expected date "
                                        "string to be ISO8601-formatted.",
                                        "[ERROR] ❌ Failed to fetch whitelist patterns: The Nuvlo backend returned an error (HTTP 503)."}));
    EXPECT_EQ(roundTrip<WhitelistPattern>(kEntry), json::write(json::parse(kEntry)));
}

TEST_F(CommandApprovalAPITests, WhitelistWritesSucceedOnlyWith200)
{
    const std::string entryPath = std::string(kWhitelist) + "/a%3Fb%23c";
    backend->script("POST", kWhitelist, {ScriptedAnswer::json(200, kEntry), ScriptedAnswer::json(201, kEntry)});
    backend->script("PUT", entryPath, {riskDemand(), ScriptedAnswer::json(200, kEntry)});
    backend->script("DELETE", entryPath, {ScriptedAnswer::json(200, ""), ScriptedAnswer::json(204, "")});
    const AddWhitelistRequest added{"ls *", "glob", "List", "low"};
    EXPECT_EQ(run(addWhitelistPattern(client(), added)).value().id, "w1");
    EXPECT_EQ(failure(run(addWhitelistPattern(client(), added))), "The Nuvlo backend returned an error (HTTP 201).");
    alerts->answerNextWith("Allow");
    EXPECT_EQ(run(updateWhitelistPattern(client(), "a?b#c", {"ls -l", "exact", "Long"})).value().useCount, 3);
    run(removeWhitelistPattern(client(), "a?b#c")).value();
    EXPECT_EQ(failure(run(removeWhitelistPattern(client(), "a?b#c"))), "The Nuvlo backend returned an error (HTTP 204).");

    const auto posted = requestsTo(kWhitelist);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(json::parse(posted[0].body), json::parse(R"({"pattern":"ls *","pattern_type":"glob","description":"List","risk_level":"low"})"));
    const auto changed = requestsTo(entryPath);
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_EQ(changed[1].method, "PUT");
    EXPECT_EQ(changed[1].headers.get("X-Nuvlo-Risk-Confirmed"), "true");
    EXPECT_EQ(json::parse(changed[1].body), json::parse(R"({"pattern":"ls -l","pattern_type":"exact","description":"Long"})"));
    EXPECT_EQ(changed[2].method, "DELETE");
    EXPECT_EQ(devLogLines(), (std::vector<std::string>{
                                 "[INFO] 📤 POST request to add whitelist pattern: /api/v1/agent-tasks/whitelist",
                                 "[INFO] 📤 POST request to add whitelist pattern: /api/v1/agent-tasks/whitelist",
                                 "[INFO] 📤 PUT request to update whitelist pattern: /api/v1/agent-tasks/whitelist/a%3Fb%23c",
                                 "[INFO] 📤 DELETE request to remove whitelist pattern: /api/v1/agent-tasks/whitelist/a%3Fb%23c",
                                 "[INFO] 📤 DELETE request to remove whitelist pattern: /api/v1/agent-tasks/whitelist/a%3Fb%23c"}));
}

} // namespace
} // namespace nuvlo::testing
