// The reconciliation workspace: one window through the launcher, its geometry and configuration,
// the page's window requests, the one end however it comes, and the discard that follows it.
#include <gtest/gtest.h>

#include "App/ProfileEditor/SkillWindowsTest.h"
#include "App/ReconciliationWorkspace/ReconciliationWorkspaceWebView.h"
#include "App/ReconciliationWorkspace/ReconciliationWorkspaceWindowController.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Window.h"
#include "Settings/ReasoningMemory/ReconciliationWorkspaceLauncher.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Workspace = ReconciliationWorkspaceWebView;

class ReconciliationWorkspaceWindowTest : public SkillWindowsTest {
protected:
    ReconciliationWorkspaceWindowTest()
    {
        writePage(Workspace::assetFolderName, Workspace::pagePath);
        ReconciliationWorkspaceWindowController::installInLauncher(client(), plainOptions);
    }
    ~ReconciliationWorkspaceWindowTest() override { ReconciliationWorkspaceLauncher::shared().uninstall(); }

    void open(std::string name)
    {
        ReconciliationWorkspaceLauncher::shared().open([this, name] { closes.push_back(name); });
        env.runUntilIdle();
    }
    void postToWorkspace(boost::json::value body, bool mainFrame = true)
    {
        post(Workspace::handlerName, Workspace::assetFolderName, Workspace::pagePath, std::move(body), mainFrame);
    }
    std::shared_ptr<platform::Window> window() const { return platform->windows->windows().back(); }

    std::vector<std::string> closes;
};

TEST_F(ReconciliationWorkspaceWindowTest, OpenedTwiceItIsOneWindowOfItsSize)
{
    open("first");
    open("second");
    EXPECT_EQ(platform->webViews->webViews().size(), 1u);
    const auto workspace = window();
    EXPECT_EQ(workspace->title(), "Skill Reconciliation");
    EXPECT_EQ(workspace->frame().size, (platform::Size{920, 660}));
    EXPECT_EQ(workspace->sizeLimits().contentMinSize, (platform::Size{740, 520}));
    EXPECT_TRUE(workspace->isKeyWindow());

    backend->script("POST", "/memory/reconciliation/session/discard", {ScriptedAnswer::json(200, "{}")});
    postToWorkspace(boost::json::object{{"action", "close"}});
    EXPECT_EQ(closes, std::vector<std::string>{"first"});
    EXPECT_TRUE(workspace->isClosed());
    env.fastForwardBy(1s);
    const auto discards = requestsTo("/memory/reconciliation/session/discard");
    ASSERT_EQ(discards.size(), 1u);
    EXPECT_EQ(discards[0].body, "");
    EXPECT_FALSE(ReconciliationWorkspaceLauncher::shared().hasWindow());

    open("third");
    EXPECT_EQ(platform->webViews->webViews().size(), 2u);
    EXPECT_NE(window(), workspace);
}

TEST_F(ReconciliationWorkspaceWindowTest, TheOpenerIsToldBeforeTheDiscardIsAnsweredEvenWithTheBackendDown)
{
    ScriptedAnswer slow = ScriptedAnswer::json(200, "{}");
    slow.delay = 5s;
    backend->script("POST", "/memory/reconciliation/session/discard", {slow});
    open("slow");
    window()->performClose();
    env.runUntilIdle();
    EXPECT_EQ(closes, std::vector<std::string>{"slow"});
    env.fastForwardBy(10s);
    EXPECT_EQ(requestsTo("/memory/reconciliation/session/discard").size(), 1u);

    backend->stopListening();
    open("down");
    pressCommandW(*window());
    EXPECT_EQ(closes, (std::vector<std::string>{"slow", "down"}));
    env.fastForwardBy(60s);
    EXPECT_FALSE(ReconciliationWorkspaceLauncher::shared().hasWindow());
}

TEST_F(ReconciliationWorkspaceWindowTest, ThePagesCloseThenTheWindowsEndTheWorkspaceOnce)
{
    int completions = 0;
    const auto controller = ReconciliationWorkspaceWindowController::make([&completions] { ++completions; }, client(), plainOptions);
    controller->show();
    postToWorkspace(boost::json::object{{"action", "close"}});
    controller->window()->close();
    env.runUntilIdle();
    EXPECT_EQ(completions, 1);

    // The ended workspace's page is gone: a theme change evaluates nothing.
    const auto before = lastWebView()->pendingEvaluations().size();
    controller->refreshAppearance();
    env.runUntilIdle();
    EXPECT_EQ(lastWebView()->pendingEvaluations().size(), before);
}

TEST_F(ReconciliationWorkspaceWindowTest, ThePageMinimisesCollapsesAndExpandsTheWindow)
{
    const auto controller =
        ReconciliationWorkspaceWindowController::make([] {}, client(), plainOptions, [] { return 1.25; });
    controller->show();
    const auto window = controller->window();
    postToWorkspace(boost::json::object{{"action", "collapse"}});
    env.fastForwardBy(1s);
    EXPECT_EQ(window->frame().size, (platform::Size{380, 80}));
    postToWorkspace(boost::json::object{{"action", "expand"}});
    env.fastForwardBy(1s);
    EXPECT_EQ(window->frame().size, (platform::Size{920, 660}));
    postToWorkspace(boost::json::object{{"action", "minimize"}});
    EXPECT_TRUE(window->isMiniaturized());
}

TEST_F(ReconciliationWorkspaceWindowTest, OtherActionsAndSubFramesAreIgnored)
{
    open("workspace");
    const auto workspace = window();
    postToWorkspace(boost::json::object{{"action", "close"}}, false);
    postToWorkspace(boost::json::object{{"action", "quit"}});
    postToWorkspace(boost::json::object{{"action", true}});
    postToWorkspace(boost::json::string("close"));
    lastWebView()->postScriptMessage(Workspace::handlerName, boost::json::object{{"action", "close"}},
                                     "https://example.com/skill-reconciliation-workspace.html", true);
    env.runUntilIdle();
    EXPECT_TRUE(closes.empty());
    EXPECT_FALSE(workspace->isClosed());
}

TEST_F(ReconciliationWorkspaceWindowTest, ThePageIsConfiguredWithTheBackendsAddresses)
{
    open("workspace");
    const std::string prefix = "window.nuvloReconciliationConfig = ";
    const auto script = userScript(prefix);
    ASSERT_FALSE(script.empty());
    const auto config = json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 1)).as_object();
    EXPECT_EQ(config.size(), 5u);
    const auto port = client().currentPort();
    EXPECT_EQ(config.at("wsUrl").as_string(), "ws://localhost:" + std::to_string(port) + "/ws");
    EXPECT_EQ(config.at("port"), port);
    EXPECT_EQ(config.at("apiBaseUrl").as_string(), client().baseURL());
    EXPECT_TRUE(config.contains("theme"));
    EXPECT_TRUE(config.contains("fonts"));
}

TEST_F(ReconciliationWorkspaceWindowTest, AMissingPageLogsOnceAndTheWindowStillEnds)
{
    std::filesystem::remove_all(resources() / Workspace::assetFolderName);
    open("workspace");
    const auto page = resources() / Workspace::assetFolderName / Workspace::pagePath;
    ASSERT_EQ(devLog.size(), 1u);
    EXPECT_EQ(devLog[0].text, "[ERROR] [ReconciliationWorkspaceWebView] HTML file not found at " + page.string());
    EXPECT_EQ(devLog[0].context, "ReconciliationWorkspace");
    window()->performClose();
    env.runUntilIdle();
    EXPECT_EQ(closes, std::vector<std::string>{"workspace"});
}

} // namespace
} // namespace nuvlo::testing
