#include <gtest/gtest.h>

#include "Services/Security/BackendAuthorization.h"

namespace nuvlo {
namespace {

TEST(BackendAuthorizationTests, RecognisesOnlyLoopbackPlainURLsAtTheBackendPort)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://127.0.0.1:8765/health", true},
        {"http://localhost:8765/api/v1/x?y=1", true},
        {"http://LOCALHOST:8765/", true},
        {"HTTP://localhost:8765/", true},
        {"ws://localhost:8765/ws", true},
        {"http://[::1]:8765/health", true},
        {"http://localhost:8766/health", false},
        {"https://localhost:8765/health", false},
        {"wss://localhost:8765/ws", false},
        {"http://example.com:8765/", false},
        {"http://127.0.0.2:8765/", false},
        {"http://user@localhost:8765/", false},
        {"http://user:pw@localhost:8765/", false},
        {"http://localhost/health", false},
        {"http://localhost:99999/", false},
        {"localhost:8765", false},
        {"not a url", false},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(BackendAuthorization::isBackendURL(url, 8765), expected) << url;
    EXPECT_TRUE(BackendAuthorization::isBackendURL("http://localhost/health", 80));
    EXPECT_TRUE(BackendAuthorization::isBackendURL("ws://127.0.0.1/ws", 80));
}

} // namespace
} // namespace nuvlo
