// The setup assistant page on the headless web view: its bridge (only the main frame of the setup
// page's own folder), the result event, the reference PDF through the save panel, links and new
// windows, the console lines, and the device-flow poll against the stand-in in virtual time.
#include <fstream>

#include <gtest/gtest.h>

#include "App/Onboarding/SetupAssistantPageTest.h"
#include "App/Onboarding/SetupAssistantWebView.h"
#include "App/Onboarding/SetupPageHost.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/WebView.h"
#include "Services/APIClient/Connections/ConnectionAnswers.h"
#include "Support/Base64.h"
#include "Support/Logging/DevLogger.h"
#include "Support/OutsideNumbers.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using platform::NavigationAction;
using platform::NavigationPolicy;
using testing::ScriptedAnswer;

using SetupAssistantWebViewTest = testing::SetupAssistantPageTest;

TEST_F(SetupAssistantWebViewTest, ThePageStartsWithExactlyItsConfigurationAndLoadsFromItsFolder)
{
    const auto& scripts = webView->configuration().userContentController->userScripts();
    const std::string prefix = "window.nuvloSetupAssistantConfig = ";
    const auto global = std::ranges::find_if(scripts, [&](const auto& script) { return script.source.starts_with(prefix); });
    ASSERT_NE(global, scripts.end());
    EXPECT_TRUE(global->mainFrameOnly);
    const auto configuration = json::parse(global->source.substr(prefix.size(), global->source.size() - prefix.size() - 1)).as_object();
    std::vector<std::string> keys;
    for (const auto& entry : configuration)
        keys.emplace_back(entry.key());
    std::ranges::sort(keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"apiBaseUrl", "fonts", "systemShortcutConflicts", "theme"}));
    EXPECT_EQ(configuration.at("apiBaseUrl"), boost::json::value(client().baseURL()));
    EXPECT_EQ(webView->url(), FileURL::fromPath(pagePath().string()));
}

TEST_F(SetupAssistantWebViewTest, ActionsAnswerOnlyWithAStringRequestIdAndOnlyFromTheSetupPagesMainFrame)
{
    act("restartApplication");
    act("growSetupAssistantForConversation", {}, 7);
    EXPECT_EQ(requests, (std::vector<std::string>{"restart", "grow"}));
    EXPECT_TRUE(results().empty());

    view->dispatchActionResult("r1", "executed", "I did it.", {{"k", 1}});
    view->dispatchActionResult(std::nullopt, "executed", "nobody asked");
    EXPECT_EQ(results(), std::vector<boost::json::object>{result("executed", "I did it.", {{"k", 1}})});

    // A sub-frame, another page, a body without a name: nothing.
    post({{"name", "closeSetupAssistant"}}, false);
    post({{"name", "closeSetupAssistant"}}, true, "file:///tmp/elsewhere/src/entries/setup-assistant.html");
    post({{"name", 3}});
    post(boost::json::array{"closeSetupAssistant"});
    EXPECT_EQ(requests.size(), 2u);
    // A payload that is no object counts as none; an unknown name only warns.
    post({{"name", "openSystemSettings"}, {"payload", boost::json::array{}}});
    post({{"name", "OpenSystemSettings"}});
    EXPECT_EQ(platform->workspace->openedURLs(),
              std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy"});
    EXPECT_EQ(setupLines(), (std::vector<std::string>{"[INFO] [SetupAssistantWebView] Opened System Settings for privacy",
                                                      "[WARN] [SetupAssistantWebView] Unknown bridge action: OpenSystemSettings"}));
}

TEST_F(SetupAssistantWebViewTest, TheReferencePdfIsSavedWhereTheUserSays)
{
    act("saveSetupReferencePdf", {{"base64Pdf", "JVBERi0x\n"}});
    EXPECT_EQ(results(), std::vector<boost::json::object>{result("failed", "I couldn't prepare that setup reference PDF.")});
    EXPECT_TRUE(platform->filePanels->savePanels().empty());

    const std::string pdf = "%PDF-1.4 reference";
    act("saveSetupReferencePdf", {{"base64Pdf", base64Encoded(pdf)}, {"suggestedFilename", " \n "}});
    ASSERT_EQ(platform->filePanels->savePanels().size(), 1u);
    auto panel = platform->filePanels->savePanels().back();
    EXPECT_EQ(panel->nameFieldStringValue(), "Nuvlo Setup Reference.pdf");
    EXPECT_EQ(panel->level(), 8);
    panel->cancel();
    EXPECT_EQ(results(), std::vector<boost::json::object>{result("executed", "Save canceled.", {{"saved", false}})});

    act("saveSetupReferencePdf", {{"base64Pdf", base64Encoded(pdf)}, {"suggestedFilename", " Mine.pdf "}});
    panel = platform->filePanels->savePanels().back();
    EXPECT_EQ(panel->nameFieldStringValue(), "Mine.pdf");
    const auto target = home.path() / "Mine.pdf";
    panel->choose({FileURL::fromPath(target.string())});
    EXPECT_EQ(results(), std::vector<boost::json::object>{
                             result("executed", "PDF saved.", {{"saved", true}, {"path", target.string()}})});
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), pdf);
}

TEST_F(SetupAssistantWebViewTest, LinksLeaveThePageOnlyForTheWebAndMailAndNeverAsANewWindow)
{
    const auto made = platform->webViews->webViews().size();
    struct Case {
        NavigationAction action;
        NavigationPolicy policy;
        bool opened;
    };
    const std::vector<Case> cases{
        {{NavigationAction::Type::linkActivated, "https://nuvlo.example/help"}, NavigationPolicy::cancel, true},
        {{NavigationAction::Type::linkActivated, "MAILTO:help@nuvlo.example"}, NavigationPolicy::cancel, true},
        {{NavigationAction::Type::linkActivated, "file:///etc/passwd"}, NavigationPolicy::cancel, false},
        {{NavigationAction::Type::other, "file:///etc/passwd"}, NavigationPolicy::allow, false},
        {{NavigationAction::Type::reload, "https://nuvlo.example"}, NavigationPolicy::allow, false},
    };
    for (const auto& c : cases) {
        const auto before = platform->workspace->openedURLs().size();
        EXPECT_EQ(webView->decidePolicy(c.action), c.policy) << c.action.url;
        EXPECT_EQ(platform->workspace->openedURLs().size(), before + (c.opened ? 1 : 0)) << c.action.url;
    }
    const auto before = platform->workspace->openedURLs().size();
    EXPECT_TRUE(webView->requestNewWindow({NavigationAction::Type::linkActivated, "https://nuvlo.example/new", NavigationAction::TargetFrame::none}));
    EXPECT_TRUE(webView->requestNewWindow({NavigationAction::Type::other, "file:///tmp/a.html", NavigationAction::TargetFrame::none}));
    EXPECT_EQ(platform->workspace->openedURLs().size(), before + 1);
    EXPECT_EQ(platform->workspace->openedURLs().back(), "https://nuvlo.example/new");
    EXPECT_EQ(platform->webViews->webViews().size(), made);
}

TEST_F(SetupAssistantWebViewTest, ConsoleLinesReachTheLogFromAnyFrame)
{
    entries.clear();
    for (const auto& body : {boost::json::value{{"message", "hi"}}, boost::json::value{{"level", "warn"}, {"message", "careful"}},
                             boost::json::value{{"message", 3}}, boost::json::value("hi")})
        webView->postScriptMessage("jsLog", body, "about:srcdoc", false);
    env.settle();
    EXPECT_EQ(setupLines(), (std::vector<std::string>{"[INFO] [SetupAssistant JS log] hi", "[INFO] [SetupAssistant JS warn] careful"}));
}

TEST_F(SetupAssistantWebViewTest, TheDeviceFlowPollFollowsTheIntervalsAndRefreshesTheNewConnection)
{
    backend->script("POST", "/settings/connections/github/poll_device_flow",
                    {ScriptedAnswer::json(200, R"({"status":"pending","interval":8})"),
                     ScriptedAnswer::json(200, R"({"status":"ok","connection":)" + testing::connectionJSON("gh1") + "}")});
    backend->script("GET", "/settings/connections/gh1/tools", {ScriptedAnswer::json(200, testing::connectionJSON("gh1"))});
    testing::StartedTask<void> poll(SetupAssistantWebView::pollGitHubDeviceFlow(client(), "secret-device-code", 3));
    const auto polled = [&] { return requestsTo("/settings/connections/github/poll_device_flow").size(); };
    env.fastForwardBy(4900ms);
    EXPECT_EQ(polled(), 0u);
    env.fastForwardBy(200ms);
    EXPECT_EQ(polled(), 1u);
    env.fastForwardBy(7700ms);
    EXPECT_EQ(polled(), 1u);
    env.fastForwardBy(400ms);
    EXPECT_EQ(polled(), 2u);
    env.fastForwardBy(1s);
    ASSERT_TRUE(poll.done());
    poll.value();
    EXPECT_EQ(requestsTo("/settings/connections/github/poll_device_flow")[0].body, R"({"device_code":"secret-device-code"})");
    EXPECT_EQ(requestsTo("/settings/connections/gh1/tools").size(), 1u);
    // The code is a credential until the flow ends: no log line shows it.
    for (const auto& line : logLines())
        EXPECT_EQ(line.find("secret-device-code"), std::string::npos) << line;
    for (const auto& entry : entries)
        EXPECT_EQ(entry.text.find("secret-device-code"), std::string::npos) << entry.text;
}

// Any interval from the backend, the start's or a "pending" answer's, is a wait of at least 5 s and
// at most a day before the next poll; a "pending" answer whose interval its record does not read
// ends the flow with no further poll.
TEST_F(SetupAssistantWebViewTest, EveryIntervalFromTheBackendIsAWaitOfFiveSecondsToADay)
{
    constexpr const char* pollPath = "/settings/connections/github/poll_device_flow";
    for (const auto& number : testing::outsideNumbers()) {
        SCOPED_TRACE(number.text);
        const auto pending = ScriptedAnswer::json(200, std::string(R"({"status":"pending","interval":)") + number.text + "}");
        const auto pollsBefore = requestsTo(pollPath).size();
        const auto polls = [&] { return requestsTo(pollPath).size() - pollsBefore; };
        if (!number.signed64) {
            backend->script("POST", pollPath, {pending});
            testing::StartedTask<void> poll(SetupAssistantWebView::pollGitHubDeviceFlow(client(), "dc", 5));
            env.fastForwardBy(24h);
            ASSERT_TRUE(poll.done());
            EXPECT_EQ(polls(), 1u);
            continue;
        }
        backend->script("POST", pollPath, {pending, pending, ScriptedAnswer::json(200, R"({"status":"expired"})")});
        testing::StartedTask<void> poll(SetupAssistantWebView::pollGitHubDeviceFlow(client(), "dc", *number.signed64));
        const auto wait = std::chrono::seconds(std::clamp<std::int64_t>(*number.signed64, 5, 24 * 3600));
        for (std::size_t sent = 1; sent <= 3; ++sent) {
            env.fastForwardBy(wait - 1s);
            EXPECT_EQ(polls(), sent - 1) << "a poll came before its wait of " << wait.count() << " s";
            env.fastForwardBy(1s);
            EXPECT_EQ(polls(), sent) << "no poll once its wait of " << wait.count() << " s was over";
        }
        ASSERT_TRUE(poll.done());
        poll.value();
    }
}

TEST_F(SetupAssistantWebViewTest, ADeviceFlowWaitCutShortSendsOneMorePollAndEndsOnPending)
{
    backend->script("POST", "/settings/connections/github/poll_device_flow", {ScriptedAnswer::json(200, R"({"status":"pending"})")});
    entries.clear();
    testing::StartedTask<void> poll(SetupAssistantWebView::pollGitHubDeviceFlow(client(), "dc", 5));
    env.fastForwardBy(2s);
    poll.cancel();
    env.settle();
    env.fastForwardBy(1s);
    ASSERT_TRUE(poll.done());
    poll.value();
    EXPECT_EQ(requestsTo("/settings/connections/github/poll_device_flow").size(), 1u);
    env.fastForwardBy(30s);
    EXPECT_EQ(requestsTo("/settings/connections/github/poll_device_flow").size(), 1u);
    EXPECT_TRUE(setupLines().empty());
}

TEST_F(SetupAssistantWebViewTest, AFailedPollEndsTheFlowWithOneErrorLine)
{
    backend->script("POST", "/settings/connections/github/poll_device_flow",
                    {ScriptedAnswer::json(500, R"({"detail":"broken"})"), ScriptedAnswer::json(200, R"({"status":"pending"})")});
    entries.clear();
    run(SetupAssistantWebView::pollGitHubDeviceFlow(client(), "dc", 0)).value();
    env.fastForwardBy(30s);
    EXPECT_EQ(requestsTo("/settings/connections/github/poll_device_flow").size(), 1u);
    const auto lines = setupLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("[ERROR] [SetupAssistantWebView] GitHub device flow polling failed: ")) << lines[0];
}

} // namespace
} // namespace nuvlo
