// Every route whose failure the client logs or shows, against a backend and an account service
// that echo a secret of each shape the log redactor knows in their error texts, on every route:
// the failure speaks, and no secret reaches a log sink, standard output, an alert, a page event,
// a notification or a request sent on.
#include <functional>

#include <gtest/gtest.h>

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "App/AssistantSession/AssistantSessionError.h"
#include "App/Onboarding/SetupAssistantActionsTest.h"
#include "App/URLCallbacks/URLDispatcher.h"
#include "Platform/JSON/JSONWriter.h"
#include "Support/LogRedactor.h"
#include "Support/PeerSecretEcho.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

class PeerErrorSecretsTest : public SetupAssistantActionsTest {
protected:
    PeerErrorSecretsTest()
    {
        const auto echo = [](const RecordedRequest&) { return PeerSecretEcho::answer(); };
        backend->answerUnmatched(echo);
        accounts.answerUnmatched(echo);
        // The fixture's own answers for the account settings echo as well.
        for (const std::string method : {"PUT", "POST", "DELETE"})
            backend->handle(method, method == "PUT" ? "/settings/auth" : "/settings/auth/token", echo);
        // The session the setup page uses, reading the preference from this test's manager.
        AuthService::Configuration configuration;
        configuration.accountServiceURL = accounts.url();
        configuration.backend = &client();
        configuration.preferences = apiKeyPreferences.get();
        credentialItems.configure(configuration);
        configuration.log = log;
        session = std::make_unique<AuthService>(std::move(configuration));
        dispatcher.handTo(session.get(), &client());
    }

    // Everything the client wrote or showed since the last call, once the work the route started
    // is done; each page event's evaluation completed.
    std::vector<std::string> surfaced()
    {
        for (int round = 0; round < 20; ++round) {
            env.settle();
            env.fastForwardBy(1ms);
        }
        std::vector<std::string> found = std::exchange(devLines_, {});
        for (const auto& evaluation : webView->pendingEvaluations()) {
            found.push_back(evaluation.script);
            webView->completeEvaluation(evaluation.identifier, nullptr);
        }
        const auto add = [&found](auto& seen, std::vector<std::string> now) {
            for (std::size_t i = seen; i < now.size(); ++i)
                found.push_back(std::move(now[i]));
            seen = now.size();
        };
        add(seen_.fixtureLog, logLines());
        std::vector<std::string> system;
        for (const auto& entry : platform->systemLog->entries())
            system.push_back(entry.message);
        add(seen_.systemLog, std::move(system));
        std::vector<std::string> shown;
        for (const auto& factory : {platform->alerts, alerts})
            for (const auto& alert : factory->alerts())
                shown.push_back("alert: " + alert->messageText() + "\n" + alert->informativeText());
        add(seen_.alerts, std::move(shown));
        std::vector<std::string> sent;
        for (const auto* peer : {backend.get(), &accounts})
            for (const auto& request : peer->requests())
                sent.push_back(request.raw);
        add(seen_.requests, std::move(sent));
        const auto output = printed();
        found.push_back(output.substr(std::exchange(seen_.printed, output.size())));
        for (auto& notice : std::exchange(notices_, {}))
            found.push_back(std::move(notice));
        return found;
    }

    URLDispatcher dispatcher{platform->notifications};

private:
    struct Seen {
        std::size_t fixtureLog = 0, systemLog = 0, alerts = 0, requests = 0, printed = 0;
    } seen_;
    std::vector<std::string> devLines_;
    std::vector<std::string> notices_;
    runtime::Subscription devTap_ = DevLogger::shared().tap([this](const DevLogEntry& entry) { devLines_.push_back(entry.text); });
    runtime::Subscription noticeTap_ = platform->notifications->addObserver(
        std::string(URLDispatcher::mcpConnectionCompletedNotification),
        [this](const platform::Notification& notice) { notices_.push_back(json::write(notice.userInfo)); });
};

TEST_F(PeerErrorSecretsTest, NoEchoedSecretReachesAnySinkOnAnyFailingRoute)
{
    struct Route {
        std::string name;
        std::string spoken;  // a part of the line or event that shows the failure surfaced
        std::function<void()> fail;
    };
    const std::vector<Route> routes = {
        {"the chat-workspace callback", "Failed to complete Slack OAuth: kept-words",
         [this] { dispatcher.dispatch("nuvlo://mcp/slack_oauth_callback?code=cb-code&state=cb-state"); }},
        {"a connection start", "Failed to start connection auth: kept-words",
         [this] {
             act("openConnectionAuth", {{"serverUrl", "https://slack.example/mcp"}, {"friendlyName", "Team"}, {"connectorId", "slack"}});
         }},
        {"the device flow's poll", "GitHub device flow polling failed: kept-words",
         [this] {
             backend->script("POST", "/settings/connections/github/start_device_flow",
                             {ScriptedAnswer::json(200, R"({"device_code":"dc","user_code":"ABCD-1234",)"
                                                        R"("verification_uri":"https://github.com/login/device","expires_in":900,"interval":5,)"
                                                        R"("requested_scopes":["repo"]})")});
             act("openConnectionAuth", {{"serverUrl", "https://github.example/mcp"}, {"friendlyName", "Code"}, {"connectorId", "github"}});
             env.fastForwardBy(5s);
         }},
        {"the session restore", "Failed to restore session: Network error: kept-words",
         [this] {
             credentialItems.store(StoredAccountCredentials{"stored-access", "stored-refresh"});
             run(session->restoreSession()).value();
         }},
        {"the account settings sync", "Failed to sync auth settings to backend: kept-words",
         [this] { run(session->logout()).value(); }},
        {"the API key preference", "Failed to send the API key preference to the backend: kept-words",
         [this] { apiKeyPreferences->setPreference(APIKeyPreference::useOwnKeys); }},
        {"a risk confirmation", "alert: kept-words",
         [this] {
             backend->script("POST", "/approvals/risky",
                             {ScriptedAnswer::json(428, json::write(boost::json::object{
                                                            {"detail",
                                                             {{"code", "risk_confirmation_required"},
                                                              {"title", PeerSecretEcho::text()},
                                                              {"message", PeerSecretEcho::text()}}}}))});
             alerts->answerNextWith("Cancel");
             failure(run(client().postConfirmingExecutionApprovalRisk("/approvals/risky", "{}", nullptr)));
         }},
        {"a sign-in from the setup page", R"("status":"failed","message":"Network error: kept-words)",
         [this] { act("setupAccountLogin", {{"email", "a@b.c"}, {"password", "pw-typed"}}); }},
    };
    surfaced();
    for (const auto& route : routes) {
        route.fail();
        const auto lines = surfaced();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&route](const std::string& line) { return line.find(route.spoken) != std::string::npos; }))
            << route.name << " did not speak";
        for (const auto& line : lines)
            EXPECT_EQ(PeerSecretEcho::secretIn(line), std::nullopt) << route.name << ": " << line.substr(0, 600);
    }
}

// The errors the features make of a peer's text themselves: the writing assistant's refusals and
// stream failures, and an agent task's refused submission.
TEST(PeerErrorTextInFeatures, NoFeatureErrorKeepsAnEchoedSecret)
{
    const auto peerText = PeerSecretEcho::text();
    const std::vector<std::pair<std::string, std::string>> kept = {
        {"assistant session error", AssistantSessionError(500, peerText).what()},
        {"agent task refusal",
         AgentTaskCaptureViewModel::plainBackendFailureMessage(json::write(boost::json::object{{"detail", peerText}})).value_or("")},
    };
    for (const auto& [place, text] : kept) {
        EXPECT_EQ(PeerSecretEcho::secretIn(text), std::nullopt) << place << ": " << text;
        EXPECT_NE(text.find(PeerSecretEcho::keptWords), std::string::npos) << place << ": " << text;
        EXPECT_EQ(LogRedactor::text(text), text) << place;
    }
}

} // namespace
} // namespace nuvlo::testing
