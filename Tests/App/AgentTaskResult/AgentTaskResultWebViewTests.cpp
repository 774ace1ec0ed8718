#include <gtest/gtest.h>

#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/AgentTaskResult/AgentTaskResultTest.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "Platform/Headless/HeadlessFilePanels.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWebView.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/WebView.h"
#include "Support/WebView/FileURL.h"
#include "Support/Windows/WindowDragAreaView.h"

#include <fstream>

#include <boost/json/serialize.hpp>

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

class AgentTaskResultPage : public AgentTaskResultTest {
protected:
    std::shared_ptr<AgentTaskResultWebView> host = AgentTaskResultWebView::make();
    platform::headless::HeadlessWebView& view = page(*host);
    int readies = 0;

    AgentTaskResultPage()
    {
        host->onReady = [this] { ++readies; };
    }
    ~AgentTaskResultPage() override { host->tearDown(); }

    std::vector<boost::json::value> inits() { return takeCalls(view, "window.nuvloAgentTask?.onInit"); }
};

TEST_F(AgentTaskResultPage, TheInitWaitsForATrustedPortAndIsResentUntilAcknowledged)
{
    finishLoad(*host);
    // An untrusted port counts as none.
    port = {4321, false};
    env.fastForwardBy(1400ms);
    EXPECT_TRUE(inits().empty());
    env.fastForwardBy(50ms);
    port = {4321, true};
    env.fastForwardBy(49ms);
    EXPECT_TRUE(inits().empty());
    env.fastForwardBy(1ms);
    const auto first = inits();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].at("wsUrl"), "ws://localhost:4321/ws");
    EXPECT_EQ(first[0].at("port"), 4321);
    EXPECT_EQ(first[0].at("embedded"), false);
    EXPECT_FALSE(first[0].as_object().contains("initialReferencePaths"));
    EXPECT_FALSE(first[0].as_object().contains("initialAgentTaskId"));

    env.fastForwardBy(3 * 350ms);
    EXPECT_EQ(inits().size(), 3u);
    post(*host, {{"type", "resultWidgetReady"}});
    post(*host, {{"type", "resultWidgetReady"}});
    env.fastForwardBy(10s);
    EXPECT_TRUE(inits().empty());
    EXPECT_EQ(readies, 1);
}

TEST_F(AgentTaskResultPage, AReloadOrATearDownVoidsThePendingSteps)
{
    port = {4321, true};
    finishLoad(*host);
    ASSERT_EQ(inits().size(), 1u);
    view.reload();
    env.settle();
    env.fastForwardBy(2s);
    EXPECT_TRUE(inits().empty());
    finishLoad(*host);
    EXPECT_EQ(inits().size(), 1u);
    host->tearDown();
    env.fastForwardBy(10s);
    EXPECT_TRUE(inits().empty());
    EXPECT_FALSE(post(*host, {{"type", "resultWidgetReady"}}));
}

TEST_F(AgentTaskResultPage, TheInitGivesUpAfterThirtyOnePortPolls)
{
    finishLoad(*host);
    env.fastForwardBy(3050ms);
    port = {4321, true};
    env.fastForwardBy(5s);
    EXPECT_TRUE(inits().empty());
}

TEST_F(AgentTaskResultPage, MessagesFromSubFramesOrForeignPagesDoNothing)
{
    int closes = 0;
    host->onClose = [&] { ++closes; };
    const std::string foreign = "file://" + home.path().string() + "/elsewhere/agent-task-result.html";
    struct Case {
        bool mainFrame;
        std::optional<std::string> url;
        int closes;
    };
    for (const auto& c : std::vector<Case>{{false, std::nullopt, 0}, {true, foreign, 0}, {true, "https://x/page", 0},
                                           {true, std::nullopt, 1}}) {
        closes = 0;
        post(*host, {{"type", "closeWidget"}}, c.mainFrame, c.url);
        EXPECT_EQ(closes, c.closes) << c.mainFrame << " " << c.url.value_or("page");
    }
    // The console log is taken from any frame, and does nothing.
    EXPECT_TRUE(view.postScriptMessage("jsLog", boost::json::object{{"level", "log"}, {"message", "x"}}, foreign, false));
}

TEST_F(AgentTaskResultPage, TheScheduledRunsPageTakesOnlyItsTrustedMainFrame)
{
    NuvloWebViewConfigurationFactory::Options options = AgentTaskResultWebView::hostOptions()();
    auto panel = ScheduledRunMiniPanelWebView::make(options);
    auto& panelView = dynamic_cast<platform::headless::HeadlessWebView&>(*panel->webView());
    int dismissed = 0;
    panel->onDismissPanel = [&] { ++dismissed; };
    const auto pageURL =
        FileURL::fromPath((resources() / ScheduledRunMiniPanelWebView::assetFolderName / ScheduledRunMiniPanelWebView::pagePath).string());
    panelView.postScriptMessage("miniPanelBridge", boost::json::object{{"type", "dismissPanel"}}, pageURL, false);
    panelView.postScriptMessage("miniPanelBridge", boost::json::object{{"type", "dismissPanel"}}, resultPageURL(), true);
    EXPECT_EQ(dismissed, 0);
    panelView.postScriptMessage("miniPanelBridge", boost::json::object{{"type", "dismissPanel"}}, pageURL, true);
    EXPECT_EQ(dismissed, 1);
    port = {4321, true};
    panelView.postScriptMessage("miniPanelBridge", boost::json::object{{"type", "reactReady"}}, pageURL, true);
    panelView.postScriptMessage("miniPanelBridge", boost::json::object{{"type", "reactReady"}}, pageURL, true);
    env.settle();
    EXPECT_EQ(takeCalledFunctions(panelView), std::vector<std::string>{"window.nuvloMiniPanel.onInit"});
}

TEST_F(AgentTaskResultPage, OnlyClickedWebLinksAreKeptFromThePage)
{
    using Type = platform::NavigationAction::Type;
    struct Case {
        Type type;
        std::string url;
        platform::NavigationPolicy policy;
    };
    for (const auto& c : std::vector<Case>{{Type::linkActivated, "https://example.com", platform::NavigationPolicy::cancel},
                                           {Type::linkActivated, "http://example.com", platform::NavigationPolicy::cancel},
                                           {Type::linkActivated, "nuvlo-inline-preview:///a.png", platform::NavigationPolicy::allow},
                                           {Type::other, "https://example.com", platform::NavigationPolicy::allow}})
        EXPECT_EQ(view.decidePolicy({c.type, c.url, platform::NavigationAction::TargetFrame::main}), c.policy) << c.url;
}

TEST_F(AgentTaskResultPage, TheFocusedTaskCompletesOnlyWhenTheSameTaskStopsProcessingTerminally)
{
    int completions = 0;
    host->onFocusedAgentTaskCompleted = [&] { ++completions; };
    auto status = [&](std::optional<std::string> id, bool processing, bool terminal) {
        boost::json::object body{{"type", "agentStatusChanged"}, {"isProcessing", processing}, {"isTerminal", terminal}};
        if (id)
            body["agentTaskId"] = *id;
        post(*host, body);
    };
    status("a", true, false);
    status("a", false, true);
    EXPECT_EQ(completions, 1);
    status("a", true, false);
    status("b", false, true);
    status("b", true, false);
    status("b", false, false);
    status("b", true, false);
    status(std::nullopt, false, true);
    status("b", false, true);
    EXPECT_EQ(completions, 1);
}

TEST_F(AgentTaskResultPage, ResizeAndHeaderMessagesReadTheirFieldsStrictly)
{
    std::vector<AgentTaskResultResizeRequest> resizes;
    host->onResize = [&](const AgentTaskResultResizeRequest& request) { resizes.push_back(request); };
    post(*host, {{"type", "requestResize"}, {"width", 500}, {"height", 320}, {"resizeIntent", "layout"}, {"minimumWidth", "520"}});
    post(*host, {{"type", "requestResize"}, {"width", 500}, {"height", 320}, {"resizeIntent", "sideways"}, {"minimumWidth", 520}});
    post(*host, {{"type", "requestResize"}, {"width", 500}});
    ASSERT_EQ(resizes.size(), 2u);
    EXPECT_EQ(resizes[0], (AgentTaskResultResizeRequest{{500, 320}, AgentTaskResultResizeIntent::layout, std::nullopt}));
    EXPECT_EQ(resizes[1], (AgentTaskResultResizeRequest{{500, 320}, AgentTaskResultResizeIntent::content, 520}));

    // A header lies within the page it heads.
    host->webView()->setFrame({{0, 0}, {440, 600}});
    host->installDragArea();
    const auto before = host->dragAreaView()->frame();
    post(*host, {{"type", "widgetHeaderHeight"}, {"height", 601}});
    EXPECT_EQ(host->dragAreaView()->frame(), before);
    post(*host, {{"type", "widgetHeaderDragGeometry"}, {"height", 60}});
    post(*host, {{"type", "widgetHeaderHeight"}, {"height", -3}});
    EXPECT_EQ(host->dragAreaView()->frame(), before);
    post(*host, {{"type", "widgetHeaderHeight"}, {"height", 60}});
    EXPECT_EQ(host->dragAreaView()->frame().size.height, 60);
}

TEST_F(AgentTaskResultPage, PreviewAvailabilityListsExistingFilesAsThePageSentThem)
{
    const auto file = home / "report.txt";
    std::ofstream(file) << "text";
    const boost::json::array paths{file.string(), "file://" + file.string(), home.path().string(), (home / "missing").string()};
    post(*host, {{"type", "checkFilePreviewAvailability"}, {"requestId", "r1"}, {"paths", paths}});
    boost::json::array tooMany;
    for (int i = 0; i < 33; ++i)
        tooMany.emplace_back(file.string());
    post(*host, {{"type", "checkFilePreviewAvailability"}, {"requestId", "r2"}, {"paths", tooMany}});
    const auto answers = takeCalls(view, "window.nuvloAgentTask.onFilePreviewAvailability");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (boost::json::object{{"requestId", "r1"},
                                               {"availablePaths", boost::json::array{file.string(), "file://" + file.string()}}}));
}

// Out of the box the page's previews come from the application's own coordinator.
TEST_F(AgentTaskResultPage, PreviewsComeFromTheApplicationsOwnCoordinator)
{
    const auto file = home / "notes.md";
    std::ofstream(file) << "# Notes";
    post(*host, {{"type", "previewFile"}, {"requestId", "p1"}, {"path", file.string()}});
    env.settle();
    const auto previews = takeCalls(view, "window.nuvloAgentTask.onFilePreviewReady");
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].as_object().at("requestId"), "p1");
    EXPECT_EQ(previews[0].as_object().at("content"), "# Notes");
}

// The page's inline previews read a folder only once the page was shown a file in it.
TEST_F(AgentTaskResultPage, InlinePreviewsServeOnlyFoldersOfFilesThePageWasShown)
{
    std::filesystem::create_directories(home / "work");
    const auto file = home / "work/chart.svg";
    std::ofstream(file) << "<svg/>";
    platform::URLSchemeRequest request;
    request.url = "nuvlo-inline-preview://preview" + file.string();
    const auto load = [&] { return view.loadSchemeResource("nuvlo-inline-preview", request); };
    ASSERT_TRUE(load());
    EXPECT_EQ(std::get<platform::URLLoadingError>(*load()), platform::URLLoadingError::fileDoesNotExist);

    post(*host, {{"type", "checkFilePreviewAvailability"}, {"requestId", "r1"}, {"paths", boost::json::array{file.string()}}});
    const auto served = load();
    ASSERT_TRUE(served && std::holds_alternative<platform::URLSchemeResponse>(*served));
    EXPECT_EQ(std::get<platform::URLSchemeResponse>(*served).body, "<svg/>");

    // A reference handed to the page opens its folder too.
    std::filesystem::create_directories(home / "refs");
    std::ofstream(home / "refs/note.txt") << "ref";
    request.url = "nuvlo-inline-preview://preview" + (home / "refs/note.txt").string();
    EXPECT_TRUE(std::holds_alternative<platform::URLLoadingError>(*load()));
    host->sendRegisterAndSelectAgent("t1", std::nullopt, std::nullopt, {home / "refs/note.txt"});
    EXPECT_EQ(std::get<platform::URLSchemeResponse>(*load()).body, "ref");
}

// The chosen file URLs reach the page as paths, their folders open to the inline previews; a
// cancelled panel or one with no file URL tells the page nothing.
TEST_F(AgentTaskResultPage, PickedFilesReachThePageAsPathsAndOpenTheirFolders)
{
    std::filesystem::create_directories(home / "picked");
    const auto file = home / "picked/plan.md";
    std::ofstream(file) << "plan";
    const auto& panels = platform->filePanels->openPanels();
    const auto pick = [&](std::optional<std::vector<std::string>> urls) {
        post(*host, {{"type", "pickFiles"}});
        EXPECT_EQ(panels.back()->title(), "Attach Files or Folders");
        if (urls)
            panels.back()->choose(std::move(*urls));
        else
            panels.back()->cancel();
        return takeCalls(view, "window.nuvloAgentTask.onFilesPicked");
    };

    platform::URLSchemeRequest request;
    request.url = "nuvlo-inline-preview://preview" + file.string();
    const auto load = [&] { return view.loadSchemeResource("nuvlo-inline-preview", request); };

    EXPECT_TRUE(pick(std::nullopt).empty());
    EXPECT_TRUE(pick(std::vector<std::string>{"https://example.com/plan.md"}).empty());
    EXPECT_TRUE(std::holds_alternative<platform::URLLoadingError>(*load()));
    const auto picked = pick(std::vector<std::string>{"https://example.com/a", FileURL::fromPath(file.string())});
    EXPECT_EQ(picked, (std::vector<boost::json::value>{boost::json::array{file.string()}}));
    const auto served = load();
    ASSERT_TRUE(served && std::holds_alternative<platform::URLSchemeResponse>(*served));
    EXPECT_EQ(std::get<platform::URLSchemeResponse>(*served).body, "plan");
}

// The page names a file by path or file URL; the one open policy opens documents and folders,
// only reveals what could run, and acts on nothing the system would read as another name.
TEST_F(AgentTaskResultPage, APageOpensExactlyTheFileItNamesAsTheOpenPolicyAllows)
{
    const auto folder = home / "G";
    std::filesystem::create_directories(folder / "Folder");
    std::filesystem::create_directories(folder / "Some.app");
    for (const auto* name : {"tool.sh", "evil.command", "evil.sh", "doc.txt", "report pdf.pdf"})
        std::ofstream(folder / name) << "x";
    std::ofstream(folder / "run") << "#!/bin/sh\n";
    std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    const auto in = [&](std::string_view name) { return boost::json::value((folder / std::string(name)).string()); };
    const auto url = [&](std::string_view name) { return boost::json::value("file://" + (folder / std::string(name)).string()); };
    const auto& workspace = *platform->workspace;
    enum class Act { open, reveal, nothing };
    struct Case {
        const char* type;
        boost::json::value target;
        Act act;
        const char* acted; // in the folder
    };
    const std::vector<Case> cases{
        {"openFile", in(std::string_view("tool.sh\0.txt", 12)), Act::nothing, nullptr},
        {"openFile", in(std::string_view("evil.command\0.pdf", 17)), Act::nothing, nullptr},
        {"openFile", in(std::string_view("run\0.pdf", 8)), Act::nothing, nullptr},
        {"openExternalUrl", url("tool.sh%00.txt"), Act::nothing, nullptr},
        {"openExternalUrl", url("evil.command%00.pdf"), Act::nothing, nullptr},
        {"openExternalUrl", url("evil.sh%00"), Act::nothing, nullptr},
        {"openExternalUrl", url("Folder%00.pdf"), Act::nothing, nullptr},
        {"openExternalUrl", url("run%00.pdf"), Act::nothing, nullptr},
        {"openFile", in("doc.txt"), Act::open, "doc.txt"},
        {"openFile", url("Folder/../report%20pdf.pdf"), Act::open, "report pdf.pdf"},
        {"openFile", in("Folder"), Act::open, "Folder"},
        {"openFile", in("tool.sh"), Act::reveal, "tool.sh"},
        {"openFile", in("run"), Act::reveal, "run"},
        {"openFile", in("Some.app"), Act::reveal, "Some.app"},
        {"openFile", in("missing.txt"), Act::nothing, nullptr},
        {"openFile", boost::json::value("G/doc.txt"), Act::nothing, nullptr},
        {"openFile", boost::json::value(3), Act::nothing, nullptr},
        {"openExternalUrl", url("doc.txt"), Act::open, "doc.txt"},
        {"openExternalUrl", url("Folder/./../evil.command"), Act::reveal, "evil.command"},
        {"openExternalUrl", url("missing.pdf"), Act::nothing, nullptr},
        {"openExternalUrl", boost::json::value(boost::json::array{url("doc.txt")}), Act::nothing, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + boost::json::serialize(c.target));
        const auto opened = workspace.openedFiles().size();
        const auto revealed = workspace.revealed().size();
        post(*host, {{"type", c.type}, {c.type == std::string("openFile") ? "path" : "url", c.target}});
        const auto newlyOpened = std::vector(workspace.openedFiles().begin() + std::ptrdiff_t(opened), workspace.openedFiles().end());
        const auto newlyRevealed =
            std::vector(workspace.revealed().begin() + std::ptrdiff_t(revealed), workspace.revealed().end());
        EXPECT_EQ(newlyOpened, c.act == Act::open ? std::vector{folder / c.acted} : std::vector<std::filesystem::path>{});
        EXPECT_EQ(newlyRevealed, c.act == Act::reveal ? std::vector<std::vector<std::filesystem::path>>{{folder / c.acted}}
                                                      : std::vector<std::vector<std::filesystem::path>>{});
    }
    EXPECT_TRUE(workspace.openedURLs().empty());
}

// Confirms as the test says, counting what it was asked.
class ScriptedConfirmations final : public AgentTaskResultPageServices::AutoApproveConfirmations {
public:
    explicit ScriptedConfirmations(bool answer)
        : answer_(answer)
    {
    }
    boost::asio::awaitable<bool> confirm(std::string, ExecutionApprovalRiskPrompt prompt) override
    {
        prompts.push_back(prompt);
        co_return answer_;
    }
    bool resolve(const std::string&, bool) override { return false; }
    void denyAll() override {}

    inline static std::vector<ExecutionApprovalRiskPrompt> prompts;

private:
    bool answer_;
};

TEST_F(AgentTaskResultPage, TheAutoApproveSwitchAnswersAppliedDeclinedOrFailed)
{
    const std::string path = "/api/v1/agent-tasks/auto-approve/root-1";
    const auto demand = R"({"detail":{"code":"risk_confirmation_required","title":"Allow?","message":"Risky."}})";
    struct Case {
        bool allow;
        std::vector<ScriptedAnswer> answers;
        boost::json::object expected;
        std::size_t requests;
    };
    const std::vector<Case> cases = {
        {false, {ScriptedAnswer::json(428, demand)},
         {{"status", "declined"}, {"enabled", false}, {"approvedWaiting", 0}}, 1},
        {true, {ScriptedAnswer::json(428, demand), ScriptedAnswer::json(200, R"({"enabled":true,"approved_waiting":2})")},
         {{"status", "applied"}, {"enabled", true}, {"approvedWaiting", 2}}, 2},
        {true, {ScriptedAnswer::json(500, "{}")},
         {{"status", "failed"}, {"enabled", false}, {"approvedWaiting", 0}, {"message", "Auto-approve could not be changed."}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.at("status").as_string().c_str());
        ScriptedConfirmations::prompts.clear();
        const bool allow = c.allow;
        AgentTaskResultPageServices::installed().makeAutoApproveConfirmations = [allow](auto) {
            return std::make_unique<ScriptedConfirmations>(allow);
        };
        auto fresh = AgentTaskResultWebView::make();
        backend->script("POST", path, c.answers);
        const auto before = backend->requestCount();
        post(*fresh, {{"type", "setTaskAutoApprove"}, {"requestId", "q"}, {"rootTaskId", "root-1"}, {"enabled", true}});
        drive();
        auto expected = c.expected;
        expected["requestId"] = "q";
        expected["rootTaskId"] = "root-1";
        const auto results = takeCalls(page(*fresh), "window.nuvloAgentTask.onTaskAutoApproveResult");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], expected);
        EXPECT_EQ(backend->requestCount() - before, c.requests);
        EXPECT_EQ(ScriptedConfirmations::prompts.size(), c.answers.size() > 1 || !c.allow ? 1u : 0u);
        fresh->tearDown();
    }
}

TEST_F(AgentTaskResultPage, DroppedFilesJoinARecordingFollowUpAndOtherwiseReachThePage)
{
    auto model = makeModel("root", "root");
    host->routeFileDropsToFollowUpCapture([model] { return model; });
    std::ofstream(home / "a.txt") << "a";
    const std::vector<std::string> dropped{(home / "a.txt").string()};
    ASSERT_TRUE(host->followUpCaptureDropSink);
    EXPECT_FALSE(host->followUpCaptureDropSink(dropped));
    speak(*model);
    EXPECT_TRUE(host->followUpCaptureDropSink(dropped));
    EXPECT_EQ(model->referencePaths.get(), std::vector<std::filesystem::path>{home / "a.txt"});
    model->cancelCapture();
    drive();
}

} // namespace
} // namespace nuvlo::testing
