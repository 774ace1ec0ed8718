// The local web preview window: where its frames may go, the init offered until the shell
// acknowledges it, the session stop on close, the console tail and the evidence of a validation
// session, screenshots, and the validation menu's fixture entries.
#include <fstream>

#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/ArtifactPreviews/AgentTaskLocalWebPreviewWindowController.h"
#include "App/ArtifactPreviews/LocalPreviewFileSchemeHandler.h"
#include "App/Runtime/ManifestFixture.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Window.h"
#include "Support/PageCalls.h"
#include "Support/WebView/FileURL.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Controller = AgentTaskLocalWebPreviewWindowController;
using Host = AgentTaskLocalWebPreviewWindowHost;
using platform::NavigationAction;
using platform::NavigationPolicy;
using testing::ScriptedAnswer;

class LocalWebPreviewWindowTest : public testing::AppDelegateTest {
protected:
    LocalWebPreviewWindowTest()
    {
        run(client().updatePortAndCheckStatus()).value();
        platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}}});
        controller.client = &client();
        controller.webViewOptions = [] { return NuvloWebViewConfigurationFactory::Options{}; };
        fs::create_directories(shell().parent_path());
        std::ofstream(shell()) << "<html></html>";
    }
    ~LocalWebPreviewWindowTest() override
    {
        controller.tearDown();
        controller.client = nullptr;
        controller.webViewOptions = WebViewBackendAccess::defaultOptions;
        NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::normal());
        env.runUntilIdle();
    }

    fs::path shell() const { return *platform->mainBundle->resourcePath() / "AgentTaskWebAssets/src/entries/local-web-preview.html"; }
    void enterValidationSession()
    {
        fs::create_directories(fixture.sessionRoot());
        NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::validation(json::decode<ValidationSessionManifest>(fixture.json())));
    }
    std::shared_ptr<Host> open(std::string mode, std::string target, std::optional<std::string> sessionId = {})
    {
        return controller.openHost({std::move(mode), std::move(target), "art", "task", {}, {}, std::move(sessionId), "Preview"});
    }
    static std::shared_ptr<platform::headless::HeadlessWebView> view(const Host& host)
    {
        return std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(host.webView());
    }
    void post(const Host& host, boost::json::object body, bool mainFrame = true)
    {
        view(host)->postScriptMessage("localWebPreviewBridge", std::move(body), FileURL::fromPath(shell().string()), mainFrame);
        env.settle();
    }
    void log(const Host& host, boost::json::object body, bool mainFrame = true)
    {
        view(host)->postScriptMessage("jsLog", std::move(body), "https://example.com/frame", mainFrame);
    }
    std::vector<std::string> takeCalls(const Host& host) { return testing::takePageCalls(env, *view(host)); }
    static std::size_t countOf(const std::vector<std::string>& calls, std::string_view function)
    {
        return std::count_if(calls.begin(), calls.end(), [&](const auto& call) { return call.starts_with(function); });
    }
    std::vector<std::string> alertTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& alert : platform->alerts->alerts())
            texts.push_back(alert->messageText() + ": " + alert->informativeText());
        return texts;
    }

    Controller& controller = Controller::shared();
    testing::ManifestFixture fixture{home.path()};
};

TEST_F(LocalWebPreviewWindowTest, FramesGoOnlyWhereTheModeAllows)
{
    const auto site = home.path() / "site";
    fs::create_directories(site);
    const auto staticHost = open("static", FileURL::fromPath((site / "my page.html").string()));
    const auto devHost = open("devServer", "http://127.0.0.1:5173/");
    EXPECT_EQ(staticHost->previewContentUrl(), "nuvlo-preview-file://preview/my%20page.html");
    ASSERT_TRUE(staticHost->fileSchemeHandler());
    EXPECT_EQ(staticHost->fileSchemeHandler()->roots(), std::vector<fs::path>{site});
    EXPECT_FALSE(devHost->previewContentUrl());

    using Frame = NavigationAction::TargetFrame;
    const auto shellURL = FileURL::fromPath(shell().string());
    struct Case {
        const Host* host;
        std::string url;
        Frame frame;
        NavigationPolicy expected;
    };
    const Case cases[] = {
        {staticHost.get(), "http://127.0.0.1:5173/", Frame::sub, NavigationPolicy::cancel},
        {devHost.get(), "http://127.0.0.1:5173/app", Frame::sub, NavigationPolicy::allow},
        {devHost.get(), "http://localhost:5173/", Frame::sub, NavigationPolicy::cancel},
        {devHost.get(), "https://127.0.0.1:5173/", Frame::sub, NavigationPolicy::cancel},
        {devHost.get(), "nuvlo-preview-file://preview/index.html", Frame::sub, NavigationPolicy::cancel},
        {staticHost.get(), "nuvlo-preview-file://preview/my%20page.html", Frame::sub, NavigationPolicy::allow},
        // The main frame shows only the shell, in any frame; nothing opens a new window.
        {devHost.get(), "http://127.0.0.1:5173/", Frame::main, NavigationPolicy::cancel},
        {devHost.get(), "http://127.0.0.1:5173/", Frame::none, NavigationPolicy::cancel},
        {devHost.get(), shellURL, Frame::main, NavigationPolicy::allow},
        {staticHost.get(), shellURL, Frame::sub, NavigationPolicy::allow},
        {devHost.get(), "", Frame::sub, NavigationPolicy::cancel},
    };
    for (const auto& [host, url, frame, expected] : cases)
        EXPECT_EQ(view(*host)->decidePolicy({NavigationAction::Type::linkActivated, url, frame}), expected) << url;
}

TEST_F(LocalWebPreviewWindowTest, ASitePreviewKeepsOutThePortFileOfTheClientOfItsWindow)
{
    // A client whose support folder is not the one the process's client would have.
    auto configuration = this->configuration();
    configuration.applicationSupportDirectory = home.path() / "Other Support";
    APIClient own(std::move(configuration), false);
    controller.client = &own;
    const auto site = home.path() / "Other Support";
    home.write("Other Support/index.html", "<html></html>");
    home.write("Other Support/com.nuvlo.client/server_port", "8000");

    const auto host = open("static", FileURL::fromPath((site / "index.html").string()));
    ASSERT_TRUE(host->fileSchemeHandler());
    const auto served = [&](const std::string& path) {
        platform::URLSchemeRequest request;
        request.url = "nuvlo-preview-file://preview/" + path;
        return std::holds_alternative<platform::URLSchemeResponse>(host->fileSchemeHandler()->start(request));
    };
    EXPECT_TRUE(served("index.html"));
    EXPECT_FALSE(served("com.nuvlo.client/server_port"));
    controller.tearDown();
}

TEST_F(LocalWebPreviewWindowTest, TheShellIsOfferedInitUntilItAcknowledges)
{
    const auto host = open("devServer", "http://127.0.0.1:5173/");
    EXPECT_EQ(host->window()->frame().size, (platform::Size{960, 720}));
    EXPECT_EQ(host->window()->title(), "Preview");
    view(*host)->reportNavigation({});
    env.fastForwardBy(100s);
    const auto unanswered = takeCalls(*host);
    EXPECT_EQ(countOf(unanswered, "window.nuvloLocalWebPreview.onInit("), 240u);
    EXPECT_NE(unanswered.front().find("\"wsUrl\":\"ws://localhost:"), std::string::npos);

    view(*host)->reportNavigation({});
    env.fastForwardBy(1s);
    EXPECT_GT(countOf(takeCalls(*host), "window.nuvloLocalWebPreview.onInit("), 3u);
    post(*host, {{"type", "initAck"}});
    env.fastForwardBy(10s);
    EXPECT_EQ(countOf(takeCalls(*host), "window.nuvloLocalWebPreview.onInit("), 0u);
    // Acknowledged once, a reload and the shell's renderer report start chains that stop at once.
    view(*host)->reportNavigation({});
    post(*host, {{"type", "rendererReady"}});
    env.fastForwardBy(10s);
    EXPECT_EQ(countOf(takeCalls(*host), "window.nuvloLocalWebPreview.onInit("), 0u);
}

// As every page window, a local preview closes with the quit, and its page with it.
TEST_F(LocalWebPreviewWindowTest, TheQuitClosesEveryPreviewWindowAndLetsGoOfItsPage)
{
    std::vector<std::weak_ptr<platform::Window>> windows;
    std::vector<std::weak_ptr<platform::WebView>> pages;
    for (const auto& host : {open("static", FileURL::fromPath((home.path() / "index.html").string())),
                             open("devServer", "http://127.0.0.1:5173/")}) {
        windows.push_back(host->window());
        pages.push_back(host->webView());
    }
    env.settle();
    PageWindowHost::closeAll();
    env.runUntilIdle();
    EXPECT_TRUE(controller.hosts().empty());
    for (const auto& window : windows)
        EXPECT_TRUE(window.expired() || window.lock()->isClosed());
    for (const auto& page : pages)
        EXPECT_TRUE(page.expired());
}

TEST_F(LocalWebPreviewWindowTest, ClosingADevServerWindowStopsItsSessionAsOneSegmentPerId)
{
    backend->script("POST", "/api/v1/agent-tasks/{task}/artifacts/{artifact}/local-preview/sessions/{session}/stop",
                    {ScriptedAnswer::json(200, "{}")});
    const auto stops = [&] {
        std::vector<std::string> paths;
        for (const auto& request : backend->requests())
            if (request.method == "POST" && request.path.ends_with("/stop"))
                paths.push_back(request.target);
        return paths;
    };
    const auto dev = open("devServer", "http://127.0.0.1:5173/", "a/b");
    post(*dev, {{"type", "previewWindowWillClose"}});
    dev->window()->close();
    ASSERT_TRUE(env.runUntil([&] { return stops().size() == 2; }));
    EXPECT_EQ(stops(), std::vector<std::string>(2, "/api/v1/agent-tasks/task/artifacts/art/local-preview/sessions/a%2Fb/stop"));
    EXPECT_TRUE(controller.hosts().empty());

    // A static window never stops anything; a session the shell ended, or an id no segment can
    // carry, sends nothing.
    const auto staticHost = open("static", FileURL::fromPath((home.path() / "index.html").string()), "s-1");
    const auto ended = open("devServer", "http://127.0.0.1:5173/", "s-2");
    post(*ended, {{"type", "previewServerSessionStarted"}});
    const auto refused = open("devServer", "http://127.0.0.1:5173/", "..");
    for (const auto& host : {staticHost, ended, refused})
        host->window()->close();
    env.fastForwardBy(1s);
    env.runUntilIdle();
    EXPECT_EQ(stops().size(), 2u);
}

TEST_F(LocalWebPreviewWindowTest, TheConsoleTailKeepsItsBounds)
{
    const auto host = open("devServer", "http://127.0.0.1:5173/");
    // A body with a value that is no text is ignored; an embedded frame's line counts.
    log(*host, {{"level", "warn"}, {"message", 3}});
    log(*host, {{"level", "warn"}, {"message", "from a frame"}}, false);
    for (int line = 0; line < 200; ++line)
        log(*host, {{"message", "x"}});
    EXPECT_EQ(std::count(host->consoleEvidence().begin(), host->consoleEvidence().end(), '\n'), 200);
    EXPECT_TRUE(host->consoleEvidence().starts_with("[WARN] from a frame\n[LOG] x\n"));

    const auto wide = open("devServer", "http://127.0.0.1:5173/");
    // "[LOG] " and the line feed take 7 characters: two lines of 3,993 fill the 8,000 exactly.
    log(*wide, {{"message", std::string(3993, 'a')}});
    log(*wide, {{"message", std::string(3994, 'b')}});
    log(*wide, {{"message", std::string(3993, 'c')}});
    EXPECT_EQ(wide->consoleEvidence().size(), 8000u);
    EXPECT_EQ(wide->consoleEvidence().find('b'), std::string::npos);
    log(*wide, {{"message", "d"}});
    EXPECT_EQ(wide->consoleEvidence().size(), 8000u);
}

TEST_F(LocalWebPreviewWindowTest, OutsideAValidationSessionNothingIsRecordedOnDisk)
{
    const auto host = open("devServer", "http://127.0.0.1:5173/", "s-1");
    log(*host, {{"message", "hello"}});
    post(*host, {{"type", "previewServerSessionDenied"}, {"lastError", "busy"}});
    EXPECT_FALSE(view(*host)->isInspectable());
    EXPECT_FALSE(Host::validationEvidencePath());
    EXPECT_FALSE(fs::exists(fixture.sessionRoot() / Host::evidenceFileName));
    EXPECT_EQ(host->lastDeniedError(), "busy");
    EXPECT_FALSE(host->activeSessionId());
}

TEST_F(LocalWebPreviewWindowTest, AScreenshotLandsInTheDataFolderAndInTheEvidence)
{
    enterValidationSession();
    const auto data = home.path() / "data";
    platform->processInfo->setEnvironmentValue("NUVLO_DATA_DIR", data.string());
    const auto host = open("devServer", "http://127.0.0.1:5173/", "s-1");
    EXPECT_TRUE(view(*host)->isInspectable());
    post(*host, {{"type", "captureScreenshot"}});
    const auto calls = takeCalls(*host);
    ASSERT_EQ(countOf(calls, "window.nuvloLocalWebPreview.onScreenshotCaptured("), 1u);
    ASSERT_TRUE(host->lastValidationScreenshotPath());
    const fs::path shot = *host->lastValidationScreenshotPath();
    EXPECT_EQ(shot.parent_path(), data / "local_web_preview/screenshots");
    EXPECT_EQ(shot.extension(), ".png");
    EXPECT_TRUE(fs::is_regular_file(shot));
    EXPECT_NE(calls.back().find("{\"path\":\"" + shot.string() + "\"}"), std::string::npos);

    ASSERT_EQ(Host::validationEvidencePath(), fixture.sessionRoot() / Host::evidenceFileName);
    std::ifstream evidenceFile(fixture.sessionRoot() / Host::evidenceFileName);
    const auto evidence = json::parse(std::string(std::istreambuf_iterator<char>(evidenceFile), {})).as_object();
    const auto& record = evidence.at("task").as_object();
    EXPECT_EQ(record.at("screenshotPath").as_string(), shot.string());
    EXPECT_EQ(record.at("sessionID").as_string(), "s-1");
    EXPECT_EQ(record.at("artifactID").as_string(), "art");

    view(*host)->setSnapshotFailure("The web view is not visible.");
    post(*host, {{"type", "captureScreenshot"}});
    EXPECT_NE(takeCalls(*host).back().find("{\"error\":\"The web view is not visible.\"}"), std::string::npos);
}

TEST_F(LocalWebPreviewWindowTest, OutsideAValidationSessionTheFixtureEntriesOnlyExplain)
{
    platform->alerts->answerNextWith("OK");
    platform->alerts->answerNextWith("OK");
    platform->alerts->answerNextWith("OK");
    controller.submitValidationHTMLPreviewFeedback();
    controller.openValidationLocalServerPreview();
    controller.submitValidationLocalServerPreviewFeedback();
    env.runUntilIdle();
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Validation fixture unavailable: The validation session is unavailable.",
                                                      "Validation fixture unavailable: The validation session is unavailable.",
                                                      "Validation fixture unavailable: No local-server preview window is open."}));
    EXPECT_TRUE(controller.hosts().empty());
}

TEST_F(LocalWebPreviewWindowTest, FixtureInstructionsWaitForTheShellAndArriveInOrder)
{
    enterValidationSession();
    const auto folder = fixture.sessionRoot() / "fixtures/documents/local-preview";
    fs::create_directories(folder);
    std::ofstream(folder / "index.html") << "<html></html>";
    platform->alerts->answerNextWith("OK");
    controller.openValidationLocalServerPreview();
    env.runUntilIdle();
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Validation fixture unavailable: The local-server validation fixture is unavailable."});

    std::ofstream(folder / "server.py") << "";
    controller.openValidationLocalServerPreview();
    ASSERT_EQ(controller.hosts().size(), 1u);
    const auto host = controller.hosts().back();
    EXPECT_EQ(host->target().mode, "devServer");
    controller.submitValidationLocalServerPreviewFeedback();
    controller.submitValidationLocalServerPreviewFeedback();
    EXPECT_EQ(countOf(takeCalls(*host), "window.nuvloLocalWebPreview.onValidation"), 0u);

    post(*host, {{"type", "initAck"}});
    std::vector<std::string> harness;
    for (const auto& call : takeCalls(*host))
        if (call.starts_with("window.nuvloLocalWebPreview.onValidation"))
            harness.push_back(call);
    ASSERT_EQ(harness.size(), 3u);
    EXPECT_EQ(harness[0], "window.nuvloLocalWebPreview.onValidationStartServer({\"command\":\"python3\",\"args\":[\"server.py\","
                          "\"--host\",\"127.0.0.1\",\"--port\",\"43123\"],\"cwd\":\"" + folder.string() + "\",\"port\":43123})");
    const std::string feedback = "window.nuvloLocalWebPreview.onValidationFeedback({\"text\":\"Validate the current server-preview "
                                 "lifecycle state and retain the automatic screenshot as reference.\"})";
    EXPECT_EQ(harness[1], feedback);
    EXPECT_EQ(harness[2], feedback);

    // The validation menu's close reaches the newest window.
    controller.closeLastPreviewHost();
    EXPECT_TRUE(controller.hosts().empty());
}

TEST_F(LocalWebPreviewWindowTest, AnEmbeddedFrameCannotDriveTheWindow)
{
    auto host = open("devServer", "http://127.0.0.1:5173/");
    post(*host, {{"type", "closeWidget"}}, false);
    post(*host, {{"type", "initAck"}}, false);
    EXPECT_FALSE(host->window()->isClosed());
    EXPECT_FALSE(host->hasReceivedInitAck());
    const auto window = host->window();
    std::weak_ptr<Host> released = host;
    host.reset();
    // Closed by its own page, the window's host goes with it.
    post(*released.lock(), {{"type", "closeWidget"}});
    EXPECT_TRUE(window->isClosed());
    env.runUntilIdle();
    EXPECT_TRUE(released.expired());
}

} // namespace
} // namespace nuvlo
