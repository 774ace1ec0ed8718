#include <gtest/gtest.h>

#include "Platform/Network/Endpoint.h"
#include "Platform/Network/NetworkError.h"

namespace nuvlo::net {
namespace {

// What a URL parses to, or that it fails.
std::string described(const std::function<Endpoint()>& parse)
{
    try {
        const auto endpoint = parse();
        return endpoint.host + " " + endpoint.port + " " + endpoint.hostHeader + " " + endpoint.target + " "
            + (endpoint.secure ? "secure" : "plain") + " " + endpoint.poolKey;
    } catch (const NetworkError& error) {
        return error.kind() == NetworkFailure::invalidURL ? "invalid" : "other failure";
    }
}

// A memo that holds an origin parses every URL, of that origin or another, as a parse from
// nothing does: paths that only the full grammar tells apart, queries, fragments and bad
// characters after a known authority included.
TEST(EndpointTests, AMemoThatHoldsAnOriginParsesEveryURLAsAFullParseDoes)
{
    const std::vector<std::pair<std::string, std::string>> urls{
        {"http://127.0.0.1:8000/health", "http"},
        {"http://127.0.0.1:8000/a%20b/c?x=1&y=%2B#part", "http"},
        {"http://127.0.0.1:8000", "http"},
        {"http://127.0.0.1:8000?only=query", "http"},
        {"http://127.0.0.1:8000#only-fragment", "http"},
        {"http://127.0.0.1:8000//double/slash", "http"},
        {"http://127.0.0.1:8000/a b", "http"},
        {"http://127.0.0.1:8000/%zz", "http"},
        {"http://127.0.0.1:8000/x#a#b", "http"},
        {"http://127.0.0.1:8000/x", "http"},
        {"http://127.0.0.1:8000/x", "https"},
        {"HTTP://127.0.0.1:8000/upper", "http"},
        {"http://127.0.0.1:8001/other-port", "http"},
        {"http://user@127.0.0.1:8000/with-user", "http"},
        {"https://localhost/secure", "https"},
        {"https://localhost?q", "https"},
        {"http://[::1]:8000/v6", "http"},
        {"http://[::1]:8000/v6?again", "http"},
        {"http:///no-host", "http"},
        {"no scheme at all", "http"},
    };
    Endpoint::Memo memo;
    for (const auto& [url, scheme] : urls)
        // Each URL twice: once as the memo's first sight of its origin, once with it held.
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(described([&memo, &url = url, &scheme = scheme] { return *memo.parse(url, scheme); }),
                      described([&url = url, &scheme = scheme] { return Endpoint::parse(url, scheme); }))
                << url << " as " << scheme << " round " << round;
}

} // namespace
} // namespace nuvlo::net
