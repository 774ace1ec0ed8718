// The account pane end to end: the page's requests through the settings window to a session
// against a stand-in account service, the backend sync, the pane's own checks, the snapshot 150 ms
// after the model's last change, and the state payload.
#include <boost/json/serialize.hpp>

#include "Platform/Headless/HeadlessWorkspace.h"
#include "Services/Auth/AccountItemsInMemory.h"
#include "Services/Auth/AuthService.h"
#include "Services/Auth/CredentialVaultError.h"
#include "Services/Preferences/APIKeyPreferenceManager.h"
#include "Settings/Account/AccountSettingsPane.h"
#include "Settings/Account/AccountSettingsViewModel.h"
#include "Settings/Account/ReactAccountSettingsWebView.h"
#include "Settings/SettingsShellTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto accountHandler = "nuvloAccountSettingsBridge";
constexpr auto accountPageObject = "nuvloAccountSettings";
constexpr auto paneUser = R"({"id":"u1","email":"a@example.com","created_at":"2024-05-01T12:00:00Z"})";
constexpr auto paneTokens = R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_in":900})";
constexpr auto paneUsage =
    R"({"period_start":"2024-03-01T23:30:00Z","period_end":"2024-03-31T23:30:00Z","total_cost_usd":3.5,)"
    R"("total_input_tokens":1000,"total_output_tokens":0,"events_count":1,"usage_by_model":{}})";

class AccountPane : public SettingsShellTest {
protected:
    AccountPane()
    {
        backend->script("GET", "/settings/auth",
                        {ScriptedAnswer::json(200, R"({"status":"success","settings":{"api_key_preference":"local","is_authenticated":false}})")});
        for (const std::string method : {"PUT", "POST", "DELETE"})
            backend->script(method, method == "PUT" ? "/settings/auth" : "/settings/auth/token",
                            {ScriptedAnswer::json(200, R"({"status":"success"})")});
    }

    // The window with the pane's model over a session of the test's own, the page ready.
    void open(std::optional<StoredAccountCredentials> stored = std::nullopt)
    {
        show(stored);
        ready(accountHandler);
        drive();
        init = takeEvents(accountPageObject);
    }

    // The same before the page's ready message.
    void show(const std::optional<StoredAccountCredentials>& stored)
    {
        run(client().updatePortAndCheckStatus()).value();
        preferences = APIKeyPreferenceManager::make(client());
        AuthService::Configuration configuration;
        configuration.accountServiceURL = accounts.url();
        configuration.backend = &client();
        configuration.preferences = preferences.get();
        configuration.log = log;
        credentialItems.store(stored);
        credentialItems.configure(configuration);
        session = std::make_unique<AuthService>(std::move(configuration));
        env.settle();
        model = std::make_shared<AccountSettingsViewModel>(*session, *preferences, accounts.url());
        shell().pane<AccountSettingsPane>().useAccountSettingsViewModel(model);
        shell().show();
        drive();
        takeEvents(accountPageObject);
    }

    std::vector<boost::json::object> ask(boost::json::object body)
    {
        post(accountHandler, std::move(body));
        drive();
        return takeEvents(accountPageObject);
    }

    std::vector<boost::json::object> signUp(const std::string& password, const std::string& confirmation)
    {
        return ask({{"type", "requestSignup"}, {"requestId", "s"}, {"email", "a@example.com"}, {"password", password},
                    {"confirmPassword", confirmation}});
    }

    // "intentResult <status>[ <message>]", or the event's type.
    static std::vector<std::string> outline(const std::vector<boost::json::object>& events)
    {
        std::vector<std::string> parts;
        for (const auto& event : events) {
            std::string part(event.at("type").as_string());
            if (const auto* status = event.if_contains("status"))
                part += " " + std::string(status->as_string());
            if (const auto* message = event.if_contains("message"))
                part += " " + std::string(message->as_string());
            parts.push_back(part);
        }
        return parts;
    }


    StandInBackend accounts;
    AccountItemsInMemory credentialItems;
    std::shared_ptr<APIKeyPreferenceManager> preferences;
    std::unique_ptr<AuthService> session;
    std::shared_ptr<AccountSettingsViewModel> model;
    std::vector<boost::json::object> init;
};

TEST_F(AccountPane, SignInTellsTheBackendAndASnapshotFollowsTheModelsLastChange)
{
    accounts.script("POST", "/auth/login/email", {ScriptedAnswer::json(200, paneTokens)});
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, paneUser)});
    accounts.script("GET", "/usage/current", {ScriptedAnswer::json(200, paneUsage)});
    open();
    ASSERT_EQ(outline(init), std::vector<std::string>{"init"});
    EXPECT_EQ(init[0].at("protocolVersion"), 1);
    EXPECT_EQ(init[0].at("isAuthenticated"), false);

    const auto answered = ask({{"type", "requestLogin"}, {"requestId", "r1"}, {"email", "a@example.com"}, {"password", "pw"}});
    EXPECT_EQ(outline(answered), (std::vector<std::string>{"intentResult success", "snapshot"}));
    EXPECT_EQ(answered.at(0).at("requestId"), "r1");
    EXPECT_EQ(requestsTo("/settings/auth").back().body,
              R"({"api_key_preference":"local","is_authenticated":true,"user_email":"a@example.com"})");
    EXPECT_EQ(requestsTo("/settings/auth/token").back().method, "POST");
    EXPECT_EQ(requestsTo("/settings/auth/token").back().body, R"({"access_token":"a"})");

    // The model reloads after 100 ms of quiet, fetches the usage, and then stays still.
    env.fastForwardBy(100ms);
    drive();
    ASSERT_EQ(accounts.requestsTo("/usage/current").size(), 1u);
    EXPECT_EQ(accounts.requestsTo("/usage/current")[0].headers.get("Authorization"), "Bearer a");
    EXPECT_TRUE(takeEvents(accountPageObject).empty()) << "not before 150 ms of quiet";
    env.fastForwardBy(150ms);
    const auto later = takeEvents(accountPageObject);
    ASSERT_EQ(outline(later), std::vector<std::string>{"snapshot"});
    EXPECT_EQ(later[0].at("isAuthenticated"), true);
    EXPECT_EQ(later[0].at("userEmail"), "a@example.com");
    EXPECT_EQ(later[0].at("totalTokensFormatted"), "1.0K");
    EXPECT_EQ(later[0].at("totalCostFormatted"), "$3.50");
    EXPECT_EQ(later[0].at("currentPeriodFormatted"), "Mar 1 - Mar 31");
}

TEST_F(AccountPane, OnlyTheNewestOfTwoReadyMessagesSendsTheInit)
{
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, paneUser)});
    auto slowUsage = ScriptedAnswer::json(200, paneUsage);
    slowUsage.delay = 5s;
    accounts.script("GET", "/usage/current", {slowUsage});
    show(StoredAccountCredentials{"a", "r"});
    run(session->restoreSession()).value();
    ready(accountHandler);
    ready(accountHandler);
    env.fastForwardBy(6s);
    drive();
    std::vector<boost::json::object> inits;
    for (auto& event : takeEvents(accountPageObject))
        if (event.at("type") == "init")
            inits.push_back(event);
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].at("isAuthenticated"), true);
    EXPECT_EQ(inits[0].at("totalTokensFormatted"), "1.0K") << "sent once the usage arrived";
}

TEST_F(AccountPane, ARequestWhoseTaskStartsAfterTheWindowClosedGetsNoAnswerAndReachesNothing)
{
    open();
    ASSERT_TRUE(webView()->postScriptMessage(accountHandler,
                                             boost::json::object{{"type", "requestLogin"}, {"requestId", "late"},
                                                                 {"email", "a@example.com"}, {"password", "pw"}},
                                             pageURL(), true));
    shell().window()->close();
    drive();
    EXPECT_TRUE(takeEvents(accountPageObject).empty());
    EXPECT_EQ(accounts.requestCount(), 0u);
}

TEST_F(AccountPane, ABurstOfModelChangesGivesOneSnapshotAfter150Milliseconds)
{
    open();
    model->loadFromAuthService();
    env.fastForwardBy(100ms);
    model->loadFromAuthService();
    env.fastForwardBy(149ms);
    EXPECT_TRUE(takeEvents(accountPageObject).empty());
    env.fastForwardBy(1ms);
    EXPECT_EQ(outline(takeEvents(accountPageObject)), std::vector<std::string>{"snapshot"});
}

TEST_F(AccountPane, RegistrationChecksTheConfirmationFirstThenTheCharacterCount)
{
    accounts.script("POST", "/auth/register/email", {ScriptedAnswer::json(200, paneTokens)});
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, paneUser)});
    open();
    struct Case {
        std::string password;
        std::string confirmation;
        std::string answer;
    };
    const std::string eightEmoji = "😀😀😀😀😀😀😀😀";
    const std::vector<Case> cases = {
        {"short", "other", "intentResult error Passwords don't match"},
        {"seven77", "seven77", "intentResult error Password must be at least 8 characters"},
        {"caf\u00e9-1234", "cafe\u0301-1234", "intentResult success"},
        {eightEmoji, eightEmoji, "intentResult success"},
    };
    for (const auto& [password, confirmation, answer] : cases) {
        const auto requestsBefore = accounts.requestCount();
        const auto answered = signUp(password, confirmation);
        ASSERT_FALSE(answered.empty()) << password;
        EXPECT_EQ(outline(answered).front(), answer) << password;
        EXPECT_EQ(accounts.requestCount() > requestsBefore, answer == "intentResult success") << password;
    }
    EXPECT_EQ(accounts.requestsTo("/auth/register/email").back().body,
              R"({"email":"a@example.com","password":")" + eightEmoji + R"("})");
}

TEST_F(AccountPane, APreferenceIsTakenOnlyByItsExactNameAndACloudAliasIsStoredAsCloud)
{
    open();
    EXPECT_EQ(outline(ask({{"type", "requestSetApiKeyPreference"}, {"requestId", "p"}, {"preference", "Local"}})),
              std::vector<std::string>{"intentResult error Unrecognized preference."});
    const auto answered = ask({{"type", "requestSetApiKeyPreference"}, {"requestId", "p"}, {"preference", "app_keys"}});
    ASSERT_EQ(outline(answered), (std::vector<std::string>{"intentResult success", "snapshot"}));
    EXPECT_EQ(answered[1].at("apiKeyPreference"), "nuvlo_cloud");
    EXPECT_EQ(answered[1].at("nuvloCloudSelected"), true);
    EXPECT_EQ(preferences->preference.get(), APIKeyPreference::useNuvloCloud);
}

TEST_F(AccountPane, TheBrowserSignInOpensTheAddressOrReportsOnlyTheFixedText)
{
    accounts.script("GET", "/auth/google/start",
                    {ScriptedAnswer::json(500, "{}"), ScriptedAnswer::json(200, R"({"authorization_url":"https://sign.in/start"})")});
    open();
    const boost::json::object request{{"type", "requestGoogleSignIn"}, {"requestId", "g"}};
    EXPECT_EQ(outline(ask(request)), std::vector<std::string>{"intentResult error Failed to start Google sign-in."});
    EXPECT_TRUE(platform->workspace->openedURLs().empty());
    EXPECT_EQ(outline(ask(request)),
              std::vector<std::string>{"intentResult success Complete sign-in in your browser, then return here."});
    EXPECT_EQ(platform->workspace->openedURLs(), std::vector<std::string>{"https://sign.in/start"});

    // Only a web address reaches the browser, and a refused one leaves no sign-in waiting.
    std::vector<ScriptedAnswer> refused;
    for (const auto* address : {"x-app://a", "smb://host/share", "javascript:alert(1)", "file:///etc/passwd"})
        refused.push_back(ScriptedAnswer::json(200, boost::json::serialize(boost::json::object{{"authorization_url", address}})));
    accounts.script("GET", "/auth/google/start", refused);
    for (std::size_t attempt = 0; attempt < refused.size(); ++attempt) {
        EXPECT_EQ(outline(ask(request)), std::vector<std::string>{"intentResult error Failed to start Google sign-in."}) << attempt;
        EXPECT_FALSE(session->browserSignInPending()) << attempt;
    }
    EXPECT_EQ(platform->workspace->openedURLs().size(), 1u);
}

TEST_F(AccountPane, SignOutSaysSoWhenTheVaultKeptTheAccount)
{
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, paneUser)});
    accounts.script("POST", "/auth/logout", {ScriptedAnswer::json(200, "{}")});
    accounts.script("GET", "/usage/current", {ScriptedAnswer::json(200, paneUsage)});
    open(StoredAccountCredentials{"a", "r"});
    const boost::json::object request{{"type", "requestSignOut"}, {"requestId", "o"}};
    credentialItems.keepAccount = true;
    const auto kept = ask(request);
    ASSERT_EQ(outline(kept).size(), 2u);
    EXPECT_EQ(kept[0].at("message"), CredentialVaultError::unreadable().what());
    EXPECT_EQ(kept[1].at("isAuthenticated"), false);
    credentialItems.keepAccount = false;
    EXPECT_EQ(outline(ask(request)), (std::vector<std::string>{"intentResult success", "snapshot"}));
    EXPECT_EQ(requestsTo("/settings/auth/token").back().method, "DELETE");
}

TEST_F(AccountPane, ARefusedDeletionAnswersWithTheServicesText)
{
    accounts.script("DELETE", "/account", {ScriptedAnswer::json(409, R"({"error":"blocked","message":"Cancel your plan first."})")});
    open(StoredAccountCredentials{"a", "r"});
    EXPECT_EQ(outline(ask({{"type", "requestDeleteAccount"}, {"requestId", "d"}})),
              std::vector<std::string>{"intentResult error Cancel your plan first."});
    EXPECT_TRUE(credentialItems.items.count(AccountItemsInMemory::accountKey()));
}

TEST_F(AccountPane, MalformedOrUnknownMessagesGetNoAnswer)
{
    open();
    const std::vector<boost::json::object> messages = {
        {{"type", "requestLogin"}, {"requestId", "m"}, {"email", "a@example.com"}},
        {{"type", "requestSignOut"}, {"requestId", 5}},
        {{"type", "requestSomethingElse"}, {"requestId", "m"}},
        {{"type", "reactReady"}, {"protocolVersion", 2}},
        {{"requestId", "m"}},
    };
    for (const auto& message : messages)
        EXPECT_TRUE(ask(message).empty()) << boost::json::serialize(message);
    EXPECT_EQ(accounts.requestCount(), 0u);
}

TEST_F(AccountPane, TheStatePayloadListsModelsInCodePointOrderWithTheirCostOnly)
{
    open();
    model->usageByModel = {{"b", {1, 2, 0.25}}, {"B", {1, 2, 0.5}}, {"a", {1, 2, 1}}};
    const auto payload = ReactAccountSettingsWebView::statePayload(*model);
    std::vector<std::pair<std::string, double>> listed;
    for (const auto& entry : payload.at("usageByModel").as_array()) {
        EXPECT_EQ(entry.as_object().size(), 2u);
        listed.emplace_back(std::string(entry.at("model").as_string()), entry.at("costUsd").to_number<double>());
    }
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, double>>{{"B", 0.5}, {"a", 1.0}, {"b", 0.25}}));
    EXPECT_EQ(payload.at("totalCostFormatted"), "$0.00");
    model->usageByModel.clear();
    EXPECT_TRUE(ReactAccountSettingsWebView::statePayload(*model).at("usageByModel").as_array().empty());
}

} // namespace
} // namespace nuvlo::testing
