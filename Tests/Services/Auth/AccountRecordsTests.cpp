// The account records' coding, the account service's date forms and the texts of AuthError.
#include <gtest/gtest.h>

#include <chrono>

#include "Platform/JSON/Coding.h"
#include "Services/Auth/AccountAnswers.h"
#include "Services/Auth/AuthError.h"
#include "Services/Auth/AuthTokens.h"
#include "Services/Auth/AuthUser.h"
#include "Services/Auth/UsageResponse.h"

namespace nuvlo {
namespace {

using namespace std::chrono;

template <class T> std::string decodingFailure(std::string_view text)
{
    try {
        (void)json::decodeJSON<T>(text);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(decoded)";
}

TEST(AccountRecords, DecodeEveryFieldAndFailWholeOnABrokenOne)
{
    const auto tokens = json::decodeJSON<AuthTokens>(R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_in":900})");
    EXPECT_EQ(tokens, (AuthTokens{"a", "r", "bearer", 900}));
    EXPECT_NE(decodingFailure<AuthTokens>(R"({"access_token":"a","refresh_token":"r","expires_in":900})"), "(decoded)");
    EXPECT_NE(decodingFailure<AuthTokens>(R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_in":"900"})"),
              "(decoded)");

    EXPECT_NE(decodingFailure<AuthUser>(R"({"id":"u","email":"a@example.com"})"), "(decoded)");
    EXPECT_NE(decodingFailure<AuthUser>(R"({"id":"u","email":"a@example.com","created_at":"2024-05-01"})")
                  .find("Cannot decode date string: 2024-05-01"),
              std::string::npos);

    const auto usage = json::decodeJSON<UsageResponse>(
        R"({"period_start":"2024-03-01T00:00:00Z","period_end":"2024-03-31 23:30:00","total_cost_usd":1.5,)"
        R"("total_input_tokens":10,"total_output_tokens":20,"events_count":3,"usage_by_model":{}})");
    EXPECT_TRUE(usage.usageByModel.empty());
    EXPECT_EQ(usage.totalCostUsd, 1.5);
    EXPECT_NE(decodingFailure<UsageResponse>(
                  R"({"period_start":"2024-03-01T00:00:00Z","period_end":"2024-03-31T00:00:00Z","total_cost_usd":1,)"
                  R"("total_input_tokens":1,"total_output_tokens":2,"events_count":3,"usage_by_model":{"m":{"input_tokens":1,"output_tokens":2}}})"),
              "(decoded)");

    EXPECT_NE(decodingFailure<DeleteAccountResponse>(R"({"success":true})"), "(decoded)");
}

TEST(AccountRecords, DatesTakeTheFirstFormThatFits)
{
    struct Case {
        std::string text;
        std::optional<json::Date> expected;
    };
    const auto noon = sys_days(2024y / May / 1) + 12h + 30min + 45s;
    const std::vector<Case> cases = {
        {"2024-05-01T12:30:45Z", json::Date(noon)},
        {"2024-05-01T14:30:45.5+02:00", json::Date(noon + 500ms)},
        {"2024-05-01 12:30:45.250", json::Date(noon + 250ms)},
        {"2024-05-01 12:30:45", json::Date(noon)},
        {"2024-05-01", std::nullopt},
        {"2024-05-01 12:30", std::nullopt},
        {"2024-05-01 12:30:45.25", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(AccountServiceDate::parse(text), expected) << text;
    EXPECT_NE(decodingFailure<AuthUser>(R"({"id":"u","email":"e","created_at":12})"), "(decoded)");
}

TEST(AuthErrorTexts, DescribeEachCaseForTheUser)
{
    EXPECT_EQ(AuthError::serverError(503).description(), "Server error (code: 503)");
    EXPECT_EQ(AuthError::networkError("Invalid URL").description(), "Network error: Invalid URL");
    EXPECT_EQ(AuthError::accountDeletionBlocked("Cancel your plan first").description(), "Cancel your plan first");
    EXPECT_EQ(AuthError::invalidCredentials().description(), "Invalid email or password");
    EXPECT_EQ(AuthError::emailAlreadyRegistered().description(), "This email is already registered");
    EXPECT_EQ(AuthError::tokenExpired().description(), "Session expired. Please log in again.");
    EXPECT_STREQ(AuthError::notAuthenticated().what(), "Not authenticated");
}

} // namespace
} // namespace nuvlo
