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
        // Read as a port and a path by a lax parser: the origin split and a full parse must agree.
        {"http://127.0.0.1:4291x/a", "http"},
        {"http://127.0.0.1:4291x?q=1", "http"},
        {"http://127.0.0.1:4291:4823/a", "http"},
        {"http://127.0.0.1:4291:4823?q=1", "http"},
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

// The host and port are what the URL says as written, or the URL is refused: no second port or
// letters after the port read as a path, no port out of range or with a sign, no host that a
// lax parser ends early or that decoding turns into another. A memo holds none of them.
TEST(EndpointTests, AHostAndPortAreReadAsWrittenOrTheURLIsRefused)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"http://127.0.0.1:48237/a?x=1", "127.0.0.1 48237 127.0.0.1:48237 /a?x=1 plain http://127.0.0.1:48237"},
        {"http://localhost:65535", "localhost 65535 localhost:65535 / plain http://localhost:65535"},
        {"http://localhost:1/", "localhost 1 localhost:1 / plain http://localhost:1"},
        {"http://localhost:08000/", "localhost 8000 localhost:08000 / plain http://localhost:8000"},
        {"https://sign.in/", "sign.in 443 sign.in / secure https://sign.in:443"},
        {"http://[::1]:8000/v6", "::1 8000 [::1]:8000 /v6 plain http://::1:8000"},
        {"http://127.0.0.1:48237:4823/a?x=1", "invalid"},
        {"http://127.0.0.1:4823x/a", "invalid"},
        {"http://127.0.0.1:4291x?q=1", "invalid"},
        {"http://127.0.0.1:0/a", "invalid"},
        {"http://127.0.0.1:65536/a", "invalid"},
        {"http://127.0.0.1:113773/a", "invalid"},
        {"http://localhost:113773/a", "invalid"},
        {"http://localhost:99999999999999999999999/a", "invalid"},
        {"http://127.0.0.1:+80/a", "invalid"},
        {"http://127.0.0.1:-80/a", "invalid"},
        {"http://127.0.0.1:/a", "invalid"},
        {"http://127.0.0.1%2Eevil.example/a", "invalid"},
        {"http://127.0.0.1.evil.example/a", "invalid"},
        {"http://127.0.0.1x/a", "invalid"},
        {"http://[::1]x/a", "invalid"},
        {"http://1%327.0.0.1/a", "invalid"},
        {"http://%6Cocalhost:80/a", "invalid"},
        {"https://sign%2Ein/", "invalid"},
    };
    Endpoint::Memo memo;
    for (const auto& row : cases) {
        const auto& url = row.first;
        const auto& expected = row.second;
        EXPECT_EQ(described([&] { return Endpoint::parse(url, "http" + std::string(url.starts_with("https") ? "s" : "")); }),
                  expected)
            << url;
        // After a valid URL of another origin, and again after it: a refusal leaves the memo as it was.
        for (int round = 0; round < 2; ++round) {
            memo.parse("http://127.0.0.1:8000/held", "http");
            EXPECT_EQ(described([&] { return *memo.parse(url, url.starts_with("https") ? "https" : "http"); }), expected)
                << url << " round " << round;
        }
    }
}

} // namespace
} // namespace nuvlo::net
