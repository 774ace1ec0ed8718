// Every place that hands an address from the backend or a page to the system refuses another
// application's scheme, a share, a script and a local file, and still opens a web address.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/AppDelegate/DetectedMeetingJoinLink.h"
#include "App/AssistantSession/AssistantSessionBridgeController.h"
#include "App/Onboarding/SetupAssistantLinkPolicy.h"
#include "App/OpenPolicy/BridgeOpenPolicy.h"
#include "Services/EventSocket/WebSocketService_MCP.h"
#include "Settings/Connections/ExternalURLValidation.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo {
namespace {

class ExternalOpeners : public testing::PlatformTest {
protected:
    // Whether each opener would hand the address to the system's browser or handler.
    std::map<std::string, std::function<bool(const std::string&)>> openers()
    {
        return {
            {"page bridges", [](const std::string& url) {
                 return BridgeOpenPolicy::externalURLAction(url) == BridgeOpenPolicy::ExternalURLAction::openExternally;
             }},
            {"setup page links", [](const std::string& url) { return SetupAssistantLinkPolicy::externalURLToOpen(url).has_value(); }},
            {"connections pane", [](const std::string& url) { return !validateExternalUrl(url); }},
            {"event socket", [](const std::string& url) {
                 return WebSocketService_MCP::externalURLToOpen({{"type", "open_external_url"}, {"url", url}}).has_value();
             }},
            {"assistant session", [this](const std::string& url) {
                 const auto before = platform.workspace->openedURLs().size();
                 AssistantSessionBridgeController::openWebLink(url);
                 return platform.workspace->openedURLs().size() > before;
             }},
            {"detected meeting", [](const std::string& url) { return DetectedMeetingJoinLink::isOpenable(url); }},
        };
    }
};

TEST_F(ExternalOpeners, RefuseEveryNonWebAddressAndOpenAWebOne)
{
    for (const auto& [name, opens] : openers()) {
        for (const auto* refused : {"x-app://a", "smb://host/share", "javascript:alert(1)", "file:///etc/passwd"})
            EXPECT_FALSE(opens(refused)) << name << " " << refused;
        EXPECT_TRUE(opens("https://example.com/a?b=c")) << name;
    }
    EXPECT_EQ(platform.workspace->openedURLs(), std::vector<std::string>{"https://example.com/a?b=c"});
}

TEST_F(ExternalOpeners, EachTakesTheWebAddressesOfItsOwnRule)
{
    const std::vector<std::string> addresses{"HTTPS://example.com/", "http://example.com/", "mailto:a@example.com",
                                             "https://user@example.com/", "https:///no-host"};
    const std::map<std::string, std::vector<bool>> taken{
        {"page bridges", {true, true, true, true, true}},
        {"setup page links", {true, true, true, true, true}},
        {"connections pane", {true, false, false, false, false}},
        {"event socket", {true, false, false, false, false}},
        {"assistant session", {false, true, false, true, true}},
        {"detected meeting", {true, true, false, false, false}},
    };
    for (const auto& [name, opens] : openers())
        for (std::size_t index = 0; index < addresses.size(); ++index)
            EXPECT_EQ(opens(addresses[index]), taken.at(name)[index]) << name << " " << addresses[index];
}

} // namespace
} // namespace nuvlo
