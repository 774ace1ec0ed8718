// Which addresses each link rule lets the system open.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/LinkPolicy.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo {
namespace {

using Rule = LinkPolicy::Rule;

struct LinkCase {
    std::string address;
    // Allowed by secureWeb, secureWebOrLoopback, web, webOrMail, webAsWritten.
    std::vector<bool> allowed;
};

TEST(LinkPolicy, EachRuleAllowsItsSchemesAndHostsAlone)
{
    const std::vector<Rule> rules{Rule::secureWeb, Rule::secureWebOrLoopback, Rule::web, Rule::webOrMail,
                                  Rule::webAsWritten};
    const std::vector<LinkCase> cases{
        {"https://sign.in/start?state=s#top", {true, true, true, true, true}},
        {"HTTPS://sign.in/start", {true, true, true, true, false}},
        {"http://example.com/a", {false, false, true, true, true}},
        {"HTTP://example.com/a", {false, false, true, true, false}},
        {"http://127.0.0.1:8765/auth", {false, true, true, true, true}},
        {"http://LocalHost:8765/auth", {false, true, true, true, true}},
        {"http://[::1]:8765/auth", {false, true, true, true, true}},
        {"http://127.0.0.2/auth", {false, false, true, true, true}},
        {"http://localhost.example.com/", {false, false, true, true, true}},
        {"http://user@localhost:8765/", {false, false, false, true, true}},
        {"https://user:pw@sign.in/start", {false, false, false, true, true}},
        {"https://sign.in@evil.example/", {false, false, false, true, true}},
        {"https:///no-host", {false, false, false, true, true}},
        {"https:sign.in/start", {false, false, false, true, true}},
        {"mailto:someone@example.com", {false, false, false, true, false}},
        {"MailTo:someone@example.com", {false, false, false, true, false}},
        {"x-app://a", {false, false, false, false, false}},
        {"smb://host/share", {false, false, false, false, false}},
        {"javascript:alert(1)", {false, false, false, false, false}},
        {"file:///etc/passwd", {false, false, false, false, false}},
        {"ftp://example.com/file", {false, false, false, false, false}},
        {"nuvlo://auth/callback", {false, false, false, false, false}},
        {"sign.in/start", {false, false, false, false, false}},
        {"https://sign.in/a b", {false, false, false, false, false}},
        // Read as written a host or a port is not what a lax parser takes it for: the host rules
        // refuse them, whatever the scheme's case and with user information too.
        {"http://127.0.0.1%2Eevil.example/", {false, false, false, true, true}},
        {"HTTP://127.0.0.1%2Eevil.example/", {false, false, false, true, false}},
        {"http://u@127.0.0.1%2Eevil.example/", {false, false, false, true, true}},
        {"http://127.0.0.1.evil.example/", {false, false, false, true, true}},
        {"http://1%327.0.0.1/", {false, false, false, true, true}},
        {"http://%6Cocalhost:8765/", {false, false, false, true, true}},
        {"https://sign%2Ein/", {false, false, false, true, true}},
        {"https://evil.example:99999/", {false, false, false, true, true}},
        {"HTTPS://evil.example:99999/", {false, false, false, true, false}},
        {"https://u:p@evil.example:99999/", {false, false, false, true, true}},
        {"https://evil.example:65536/", {false, false, false, true, true}},
        {"https://evil.example:0/", {false, false, false, true, true}},
        {"https://evil.example:80x/", {false, false, false, true, true}},
        {"https://evil.example:443:443/", {false, false, false, true, true}},
        {"https://evil.example:/", {false, false, false, true, true}},
        {"http://localhost:99999/", {false, false, false, true, true}},
        {"HTTP://LOCALHOST:99999/", {false, false, false, true, false}},
        {"http://localhost:80x/", {false, false, false, true, true}},
        {"http://u@localhost:80x/", {false, false, false, true, true}},
        {"http://127.0.0.1:+80/", {false, false, false, true, true}},
        {"https://evil.example:65535/", {true, true, true, true, true}},
        {"http://localhost:1/", {false, true, true, true, true}},
        {"", {false, false, false, false, false}},
    };
    for (const auto& c : cases)
        for (std::size_t rule = 0; rule < rules.size(); ++rule)
            EXPECT_EQ(LinkPolicy::allows(rules[rule], c.address), c.allowed[rule]) << c.address << " rule " << rule;
}

class LinkPolicyOpening : public testing::PlatformTest {};

TEST_F(LinkPolicyOpening, OpensOnlyWhatTheRuleAllowsAndSaysWhetherTheWorkspaceTookIt)
{
    auto& workspace = *platform.workspace;
    EXPECT_FALSE(LinkPolicy::open(Rule::secureWeb, "http://example.com/"));
    EXPECT_TRUE(LinkPolicy::open(Rule::secureWeb, "https://example.com/"));
    EXPECT_EQ(workspace.openedURLs(), std::vector<std::string>{"https://example.com/"});
    // What opens is the address exactly as given, never a reading of it.
    const std::vector<std::string> given{"HTTP://LocalHost:08765/a%2Fb?x=%41#F", "https://Sign.In:443//x/../y",
                                         "http://[::1]:1/"};
    for (const auto& address : given)
        EXPECT_TRUE(LinkPolicy::open(Rule::secureWebOrLoopback, address)) << address;
    for (const auto& address : {"http://127.0.0.1%2Eevil.example/", "http://localhost:99999/", "https://a.example:443:443/"})
        EXPECT_FALSE(LinkPolicy::open(Rule::secureWebOrLoopback, address)) << address;
    auto expected = given;
    expected.insert(expected.begin(), "https://example.com/");
    EXPECT_EQ(workspace.openedURLs(), expected);
    workspace.setOpenPolicy([](const std::string&) { return false; });
    EXPECT_FALSE(LinkPolicy::open(Rule::secureWeb, "https://example.com/"));
}

} // namespace
} // namespace nuvlo
