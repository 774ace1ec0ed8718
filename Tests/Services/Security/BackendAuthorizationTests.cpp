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
        // The port and host compared are those connected to: as written, or no backend URL.
        {"http://localhost:8765x/", false},
        {"http://127.0.0.1:8765:8765/", false},
        {"http://127.0.0.1%2E:8765/", false},
        {"http://1%327.0.0.1:8765/", false},
        {"http://%6Cocalhost:8765/", false},
        {"http://localhost:08765/", true},
        {"localhost:8765", false},
        {"not a url", false},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(BackendAuthorization::isBackendURL(url, 8765), expected) << url;
    EXPECT_TRUE(BackendAuthorization::isBackendURL("http://localhost/health", 80));
    EXPECT_TRUE(BackendAuthorization::isBackendURL("ws://127.0.0.1/ws", 80));
    // A port the resolver would wrap onto another is no port, whatever number it is compared with.
    for (const std::int64_t port : {74301, 0, 65536})
        EXPECT_FALSE(BackendAuthorization::isBackendURL("http://localhost:" + std::to_string(port) + "/", port)) << port;
}

} // namespace
} // namespace nuvlo
