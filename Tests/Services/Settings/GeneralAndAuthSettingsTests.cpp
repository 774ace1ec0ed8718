// The general-settings and account-state operations, which send at once without waiting for the
// backend, against the stand-in backend.
#include <gtest/gtest.h>

#include "Platform/JSON/DecodingError.h"
#include "Platform/Network/NetworkError.h"
#include "Services/Settings/AuthSettingsAPI.h"
#include "Services/Settings/AuthSettingsError.h"
#include "Services/Settings/GeneralSettingsAPI.h"
#include "SettingsAPITest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

GeneralSettingsUpdate onboarded()
{
    GeneralSettingsUpdate update;
    update.hasCompletedOnboarding = true;
    return update;
}

using GeneralSettingsAPITests = SettingsAPITest;
using AuthSettingsAPITests = SettingsAPITest;

TEST_F(GeneralSettingsAPITests, ReadGivesTheSettingsOrLogsWhyNot)
{
    struct Case {
        ScriptedAnswer answer;
        std::optional<GeneralSettings> expected;
        std::string logged;  // the start of the one error line, or empty for none
    };
    const std::vector<Case> cases = {
        {ScriptedAnswer::json(200, R"({"status":"success","settings":{}})"), GeneralSettings{false, "relative"}, ""},
        {ScriptedAnswer::json(200, R"({"status":"success","settings":{"has_completed_onboarding":true,"date_display_style":"absolute"}})"),
         GeneralSettings{true, "absolute"}, ""},
        {ScriptedAnswer::json(200, R"({"settings":{}})"), std::nullopt,
         "❌ Get General Settings: Key 'status' not found: No value associated with this key., codingPath: []"},
        {ScriptedAnswer::json(200, R"({"status":"success","settings":{"has_completed_onboarding":"yes"}})"), std::nullopt,
         "❌ Get General Settings: Type 'a flag' mismatch: Expected a flag but found a string instead., codingPath: "
         "settings.has_completed_onboarding"},
        {ScriptedAnswer::json(200, R"({"status":null,"settings":{}})"), std::nullopt,
         "❌ Get General Settings: Value 'a value' not found: Expected a value but found null instead., codingPath: status"},
        {ScriptedAnswer::text(204, ""), std::nullopt, "❌ Get General Settings: Data corrupted: "},
        {ScriptedAnswer::json(404, R"({"detail":"Not Found"})"), std::nullopt,
         "❌ Get General Settings: Invalid response or status code 404."},
        {ScriptedAnswer::garbageBytes("SMTP ready\r\n\r\n"), std::nullopt,
         "❌ Get General Settings: Invalid response or status code -1."},
    };
    for (const auto& [answer, expected, logged] : cases) {
        log->clear();
        backend->script("GET", "/settings/general", {answer});
        EXPECT_EQ(run(getGeneralSettings(client())).value(), expected) << logged;
        const auto lines = logLines();
        if (logged.empty()) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << logged;
        EXPECT_EQ(lines[0].rfind(logged, 0), 0u) << lines[0];
        EXPECT_EQ(log->entries()[0].level, platform::LogLevel::error);
    }
    // The host token comes from the client's request hook; nothing waited for the backend.
    for (const auto& request : requestsTo("/settings/general"))
        EXPECT_EQ(request.headers.get("X-Nuvlo-Token"), hostToken);
    EXPECT_TRUE(requestsTo("/health").empty());
}

TEST_F(GeneralSettingsAPITests, UpdateSendsOnlyWhatChangesAndNeedsTheWholeAnswer)
{
    backend->script("PUT", "/settings/general",
                    {ScriptedAnswer::json(200, R"({"status":"success","updated_settings":{"has_completed_onboarding":true},"message":"ok"})"),
                     ScriptedAnswer::json(200, R"({"status":"success","updated_settings":{"has_completed_onboarding":true}})"),
                     ScriptedAnswer::json(500, "{}")});
    EXPECT_EQ(run(updateGeneralSettings(client(), onboarded())).value(),
              (GeneralSettings{true, "relative"}));
    EXPECT_EQ(run(updateGeneralSettings(client(), {})).value(), std::nullopt) << "no message: the change is not confirmed";
    GeneralSettingsUpdate absolute;
    absolute.dateDisplayStyle = "absolute";
    EXPECT_EQ(run(updateGeneralSettings(client(), absolute)).value(), std::nullopt);

    const auto sent = requestsTo("/settings/general");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].body, R"({"has_completed_onboarding":true})");
    EXPECT_EQ(sent[1].body, "{}");
    EXPECT_EQ(sent[0].headers.get("Content-Type"), "application/json");
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("❌ Update General Settings: Failed to decode response or other error: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "❌ Update General Settings: Invalid response or status code 500.");
}

TEST_F(GeneralSettingsAPITests, WithTheBackendDownBothLogAndGiveNoValueAtOnce)
{
    writePortFile(unusedPort);
    const auto start = env.clock().now();
    EXPECT_EQ(run(getGeneralSettings(client())).value(), std::nullopt);
    EXPECT_EQ(run(updateGeneralSettings(client(), onboarded())).value(), std::nullopt);
    EXPECT_LT(env.clock().now() - start, 1s);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("❌ Get General Settings: An unexpected error occurred: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("❌ Update General Settings: Failed to decode response or other error: ", 0), 0u) << lines[1];
}

TEST_F(AuthSettingsAPITests, ReadDecodesTheEnvelope)
{
    backend->script("GET", "/settings/auth",
                    {ScriptedAnswer::json(200, R"({"status":"success","settings":{"api_key_preference":"own","is_authenticated":true}})"),
                     ScriptedAnswer::json(200, R"({"settings":{"api_key_preference":"own","is_authenticated":true}})"),
                     ScriptedAnswer::json(500, R"({"detail":"hidden"})")});
    EXPECT_EQ(run(getAuthSettings(client())).value(), (AuthSettingsResponse{"own", true, std::nullopt}));
    EXPECT_TRUE(run(getAuthSettings(client())).failureAs<json::DecodingError>()) << "the status is required";
    const auto refused = run(getAuthSettings(client())).failureAs<AuthSettingsError>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), 500);
    EXPECT_EQ(refused->description(), "Get Auth Settings failed with status 500") << "the body is not read";
    EXPECT_EQ(AuthSettingsError::domain, "APIClient");
}

TEST_F(AuthSettingsAPITests, RefusalsCarryTheStatusAndTheBackendsTextDetail)
{
    struct Case {
        ScriptedAnswer answer;
        std::int64_t code;
        std::string description;
    };
    const std::vector<Case> cases = {
        {ScriptedAnswer::json(422, R"({"detail":"The e-mail address is not valid."})"), 422, "The e-mail address is not valid."},
        {ScriptedAnswer::json(422, R"({"detail":{"message":"no"}})"), 422, "Update Auth Settings failed with status 422"},
        {ScriptedAnswer::json(422, R"({"detail":"x","count":2})"), 422, "Update Auth Settings failed with status 422"},
        {ScriptedAnswer::json(400, R"({"error":"x"})"), 400, "Update Auth Settings failed with status 400"},
        {ScriptedAnswer::garbageBytes("nonsense\r\n\r\n"), -1, "Update Auth Settings failed with status -1"},
    };
    for (const auto& [answer, code, description] : cases) {
        backend->script("PUT", "/settings/auth", {answer});
        const auto refused = run(updateAuthSettings(client(), {.apiKeyPreference = "nuvlo"})).failureAs<AuthSettingsError>();
        ASSERT_TRUE(refused) << description;
        EXPECT_EQ(refused->code(), code);
        EXPECT_EQ(refused->description(), description);
    }
    EXPECT_EQ(requestsTo("/settings/auth").back().body, R"({"api_key_preference":"nuvlo"})");
}

TEST_F(AuthSettingsAPITests, TheTokenIsSentAsItIsAndNeverLogged)
{
    const std::string token = "eyJhbGciOi.secret-access-token";
    backend->script("POST", "/settings/auth/token",
                    {ScriptedAnswer::json(200, "{}"), ScriptedAnswer::json(200, "{}"), ScriptedAnswer::garbageBytes("SMTP ready\r\n\r\n")});
    backend->script("DELETE", "/settings/auth/token", {ScriptedAnswer::json(204, ""), ScriptedAnswer::garbageBytes("SMTP ready\r\n\r\n")});
    run(setAuthToken(client(), token)).value();
    run(setAuthToken(client(), "")).value();
    auto refused = run(setAuthToken(client(), token));
    const auto notHTTP = refused.failureAs<AuthSettingsError>();
    ASSERT_TRUE(notHTTP) << failure(refused);
    EXPECT_EQ(notHTTP->code(), -1);
    EXPECT_STREQ(notHTTP->what(), "Set Auth Token failed with status -1");
    run(clearAuthToken(client())).value();
    EXPECT_EQ(std::string(run(clearAuthToken(client())).failureAs<AuthSettingsError>()->what()),
              "Clear Auth Token failed with status -1");

    const auto sent = requestsTo("/settings/auth/token");
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].body, R"({"access_token":"eyJhbGciOi.secret-access-token"})");
    EXPECT_EQ(sent[1].body, R"({"access_token":""})");
    EXPECT_EQ(sent[0].headers.get("Content-Type"), "application/json");
    EXPECT_EQ(sent[3].method, "DELETE");
    for (const auto& line : logLines())
        EXPECT_EQ(line.find("secret-access-token"), std::string::npos) << line;
    for (const auto& line : devLogLines())
        EXPECT_EQ(line.find("secret-access-token"), std::string::npos) << line;
}

TEST_F(AuthSettingsAPITests, WithTheBackendDownEachFailsAtOnceWithTheConnectionError)
{
    writePortFile(unusedPort);
    const auto start = env.clock().now();
    EXPECT_TRUE(run(getAuthSettings(client())).failureAs<net::NetworkError>());
    EXPECT_TRUE(run(updateAuthSettings(client(), {.apiKeyPreference = "own"})).failureAs<net::NetworkError>());
    EXPECT_TRUE(run(setAuthToken(client(), "t")).failureAs<net::NetworkError>());
    EXPECT_TRUE(run(clearAuthToken(client())).failureAs<net::NetworkError>());
    EXPECT_LT(env.clock().now() - start, 1s);
}

} // namespace
} // namespace nuvlo::testing
