// The setup page's account step against a stand-in account service: the form checks, sign-in and
// sign-up answers with the account state, the refresh, and the browser sign-in's address.
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "App/Onboarding/SetupAccountCredentialValidation.h"
#include "App/Onboarding/SetupAssistantActionsTest.h"
#include "App/URLCallbacks/URLDispatcher.h"
#include "Platform/JSON/JSONParser.h"

namespace nuvlo {
namespace {

using testing::ScriptedAnswer;
using Validation = SetupAccountCredentialValidation;

constexpr auto setupSignedInUser = R"({"id":"u1","email":"a@b.c","created_at":"2024-05-01T12:00:00Z"})";
constexpr auto setupSignInTokens = R"({"access_token":"acc","refresh_token":"ref","token_type":"bearer","expires_in":900})";

class SetupAssistantAccountActionsTest : public testing::SetupAssistantActionsTest {
protected:
    std::vector<testing::RecordedRequest> accountRequestsTo(const std::string& path) const
    {
        std::vector<testing::RecordedRequest> found;
        for (auto& request : accounts.requests())
            if (request.path == path)
                found.push_back(request);
        return found;
    }
    void signIn()
    {
        accounts.script("POST", "/auth/login/email", {ScriptedAnswer::json(200, setupSignInTokens)});
        accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, setupSignedInUser)});
        run(session->login("a@b.c", "pw")).value();
    }
};

TEST(SetupAccountCredentialValidation, TheFirstProblemOfTheFormIsNamed)
{
    const std::string email = "Enter the email address for your Nuvlo account.";
    const std::string password = "Enter your password.";
    struct Case {
        std::string email, password, confirmation;
        std::optional<std::string> login, signup;
    };
    const std::vector<Case> cases{
        {" a@b.c\n", "x", "x", std::nullopt, "Password must be at least 8 characters."},
        {"ab", "", "", email, email},
        {"  \n", "secret12", "secret12", email, email},
        {"a@b", "", "", password, password},
        {"a@b", "        ", "        ", std::nullopt, std::nullopt},
        {"a@b", "1234567", "1234567", std::nullopt, "Password must be at least 8 characters."},
        // Seven characters the user sees, though far more bytes.
        {"a@b", "ab\U0001F600\U0001F600\U0001F44D\U0001F3FDxy", "", std::nullopt, "Password must be at least 8 characters."},
        {"a@b", "12345678", "12345679", std::nullopt, "Passwords don\u2019t match."},
        {"a@b", "12345678", "12345678", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Validation::loginError(c.email, c.password), c.login) << c.email << "/" << c.password;
        EXPECT_EQ(Validation::signupError(c.email, c.password, c.confirmation), c.signup) << c.email << "/" << c.password;
    }
}

TEST_F(SetupAssistantAccountActionsTest, ABadFormIsAnsweredAtOnceAndAGoodOneSignsInWithTheTrimmedAddress)
{
    act("setupAccountLogin", {{"email", "ab"}, {"password", "x"}});
    EXPECT_EQ(onlyResult(), result("failed", "Enter the email address for your Nuvlo account."));
    act("setupAccountSignup", {{"email", "a@b.c"}, {"password", "12345678"}, {"confirmPassword", 12345678}});
    EXPECT_EQ(onlyResult(), result("failed", "Passwords don\u2019t match."));
    act("setupAccountLogin", {{"email", 5}});
    EXPECT_EQ(onlyResult(), result("failed", "Enter the email address for your Nuvlo account."));
    EXPECT_EQ(accounts.requestCount(), 0u);

    accounts.script("POST", "/auth/login/email", {ScriptedAnswer::json(200, setupSignInTokens)});
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, setupSignedInUser)});
    act("setupAccountLogin", {{"email", " a@b.c\n"}, {"password", " x "}});
    EXPECT_EQ(onlyResult(), result("executed", "Signed in.", {{"isAuthenticated", true}}));
    const auto sent = json::parse(accountRequestsTo("/auth/login/email").at(0).body).as_object();
    EXPECT_EQ(sent.at("email"), "a@b.c");
    EXPECT_EQ(sent.at("password"), " x ");
}

TEST_F(SetupAssistantAccountActionsTest, ARefusedSignInOrSignUpAnswersTheServicesOwnSentence)
{
    accounts.script("POST", "/auth/login/email", {ScriptedAnswer::json(401, R"({"detail":"Invalid email or password"})")});
    accounts.script("POST", "/auth/register/email", {ScriptedAnswer::json(409, R"({"detail":"Email already registered"})")});
    const auto loginRefusal = failure(run(session->login("a@b.c", "pw")));
    const auto signupRefusal = failure(run(session->registerAccount("a@b.c", "12345678")));
    act("setupAccountLogin", {{"email", "a@b.c"}, {"password", "pw"}});
    EXPECT_EQ(onlyResult(), result("failed", loginRefusal));
    act("setupAccountSignup", {{"email", "a@b.c"}, {"password", "12345678"}, {"confirmPassword", "12345678"}});
    EXPECT_EQ(onlyResult(), result("failed", signupRefusal));
    EXPECT_NE(loginRefusal, "(no failure)");
}

TEST_F(SetupAssistantAccountActionsTest, ARefreshAsksTheServiceOnlyWhenSignedIn)
{
    act("setupAccountRefresh");
    EXPECT_EQ(onlyResult(), result("executed", "Not signed in yet.", {{"isAuthenticated", false}}));
    EXPECT_EQ(accounts.requestCount(), 0u);

    signIn();
    const auto before = accountRequestsTo("/auth/me").size();
    act("setupAccountRefresh");
    EXPECT_EQ(onlyResult(), result("executed", "Account refreshed.", {{"isAuthenticated", true}}));
    EXPECT_EQ(accountRequestsTo("/auth/me").size(), before + 1);
}

TEST_F(SetupAssistantAccountActionsTest, GoogleSignInOpensOnlyAWebAddressAndARefusedOneEndsTheSignIn)
{
    const std::vector<std::string> refused{"x-app://a",   "smb://host/share", "javascript:alert(1)", "file:///etc/passwd",
                                           "mailto:a@b.c", "http://sign.in/start", "https://user@sign.in/start"};
    std::vector<ScriptedAnswer> answers{ScriptedAnswer::json(200, R"({"authorization_url":"https://sign.in/start?state=s"})")};
    for (const auto& address : refused)
        answers.push_back(ScriptedAnswer::json(200, boost::json::serialize(boost::json::object{{"authorization_url", address}})));
    answers.push_back(ScriptedAnswer::json(500, "{}"));
    accounts.script("GET", "/auth/google/start", answers);
    act("setupAccountGoogleSignIn");
    EXPECT_EQ(onlyResult(), result("executed", "Finish signing in with Google in your browser, then come back here."));
    EXPECT_EQ(platform->workspace->openedURLs(), std::vector<std::string>{"https://sign.in/start?state=s"});
    entries.clear();
    for (std::size_t attempt = 0; attempt <= refused.size(); ++attempt) {
        act("setupAccountGoogleSignIn");
        EXPECT_EQ(onlyResult(), result("failed", "I couldn\u2019t start Google sign-in.")) << attempt;
        EXPECT_FALSE(session->browserSignInPending()) << attempt;
    }
    EXPECT_EQ(platform->workspace->openedURLs().size(), 1u);
    const auto lines = setupLines();
    ASSERT_EQ(lines.size(), refused.size() + 1);
    for (const auto& line : lines)
        EXPECT_TRUE(line.starts_with("[ERROR] [SetupAssistantWebView] Failed to start Google sign-in: ")) << line;

    // Nothing waits for a callback any longer: it is dropped, and the next sign-in's sync goes out.
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, setupSignedInUser)});
    run(session->completeOAuthWithTokens({"cb-a", "cb-r", "bearer", 900})).value();
    EXPECT_TRUE(accountRequestsTo("/auth/me").empty());
    signIn();
    const auto synced = requestsTo("/settings/auth");
    EXPECT_EQ(std::ranges::count(synced, std::string("PUT"), &testing::RecordedRequest::method), 1);
}

TEST_F(SetupAssistantAccountActionsTest, ABrowserSignInCallbacksTokenReachesTheAccountServiceAsTheCallbackCarriedIt)
{
    accounts.script("GET", "/auth/google/start", {ScriptedAnswer::json(200, R"({"authorization_url":"https://sign.in/start"})")});
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, setupSignedInUser)});
    URLDispatcher dispatcher(platform->notifications);
    std::vector<AuthTokens> handedOver;
    dispatcher.handOverSignIn = [this, &handedOver](AuthTokens tokens) {
        handedOver.push_back(tokens);
        return session->completeOAuthWithTokens(std::move(tokens));
    };
    act("setupAccountGoogleSignIn");
    dispatcher.dispatch("nuvlo://auth/callback?access_token=ab+cd/ef%2B&refresh_token=r+1&expires_in=+60");
    env.settle();
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOver[0], (AuthTokens{"ab+cd/ef+", "r+1", "bearer", 60}));
    const auto asked = accountRequestsTo("/auth/me");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].headers.get("Authorization"), "Bearer ab+cd/ef+");
    EXPECT_TRUE(session->state().get().isAuthenticated());
}

} // namespace
} // namespace nuvlo
