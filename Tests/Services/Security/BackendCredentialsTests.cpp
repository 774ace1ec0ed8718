#include <gtest/gtest.h>

#include <fmt/format.h>

#include "Services/Security/BackendCredentials.h"

namespace nuvlo {
namespace {

const std::string hostToken(64, 'a');
const std::string webviewToken = std::string(63, 'b') + "0";

std::string file(std::string_view version, std::string_view host = hostToken, std::string_view webview = webviewToken)
{
    return fmt::format(R"({{"version": {}, "host_token": "{}", "webview_token": "{}", "extra": [1]}})", version, host,
                       webview);
}

TEST(BackendCredentialsTests, AcceptsVersionOneAndTwoDistinctLowercaseTokens)
{
    for (std::string_view version : {"1", "1.0", "1e0"}) {
        const auto credentials = BackendCredentials::parse(file(version));
        ASSERT_TRUE(credentials) << version;
        EXPECT_EQ(credentials->hostToken, hostToken);
        EXPECT_EQ(credentials->webviewToken, webviewToken);
    }
}

TEST(BackendCredentialsTests, RefusesAnyBrokenRule)
{
    const std::vector<std::string> refused = {
        file("true"), file(R"("1")"), file("2"), file("1.5"), file("null"),
        R"({"host_token": ")" + hostToken + R"(", "webview_token": ")" + webviewToken + R"("})",
        file("1", std::string(63, 'a') + "A"), file("1", std::string(63, 'a')), file("1", std::string(65, 'a')),
        file("1", hostToken, hostToken), file("1", hostToken, std::string(63, 'g') + "0"),
        R"({"version": 1, "host_token": 5, "webview_token": ")" + webviewToken + R"("})",
        "[" + file("1") + "]", "not json", "", file("1") + "x",
    };
    for (const auto& data : refused)
        EXPECT_FALSE(BackendCredentials::parse(data)) << data;
}

} // namespace
} // namespace nuvlo
