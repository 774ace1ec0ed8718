#include "App/AgentTaskResult/AgentTaskResultTest.h"

#include <filesystem>
#include <fstream>

#include "App/AgentTaskResult/AgentTaskFollowUpCaptureLease.h"
#include "App/AgentTaskResult/AgentTaskFollowUpFocusRegistry.h"
#include "App/AgentTaskResult/AgentTaskResultFollowUpCapture.h"
#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"
#include "App/AgentTaskResult/AgentTaskResultStandardPageServices.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowManager.h"
#include "Platform/Headless/HeadlessBundle.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Services/EventSocket/AgentTaskWindowPresenceReporter.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

AgentTaskResultTest::AgentTaskResultTest()
{
    platform->mainBundle = platform::headless::HeadlessBundle::forExecutable(home / "NuvloClient.app/Contents/MacOS/NuvloClient");
    // Pasted images go to the test's own folder, never one other test runs share.
    platform->fileSystem->setTemporaryDirectory(home.path());
    platform::installEnvironment(platform->environment());
    const auto page = resources() / AgentTaskResultWebView::assetFolderName / AgentTaskResultWebView::pagePath;
    fs::create_directories(page.parent_path());
    std::ofstream(page) << "<!doctype html><title>result</title>";
    AgentTaskResultWebView::hostOptions() = [this] {
        NuvloWebViewConfigurationFactory::Options options;
        options.webviewToken = [] { return std::optional<std::string>(); };
        options.backendPortProvider = [this] { return port; };
        options.trustedAssetRootPath = resources().string();
        return options;
    };
    AgentTaskResultFollowUpCapture::modelFactory() = [this](const std::string& root, const std::string& previous) {
        return makeModel(root, previous);
    };
    presence = std::make_unique<AgentTaskWindowPresenceReporter>(service());
    auto& services = AgentTaskResultPageServices::installed();
    services.api = &client();
    services.presence = presence.get();
}

AgentTaskResultTest::~AgentTaskResultTest()
{
    if (const auto widget = AgentTaskResultWidgetController::shared())
        widget->dismiss();
    auto& manager = DetachedAgentTaskWindowManager::shared();
    for (const auto& root : manager.rootTaskIds())
        manager.close(root);
    env.settle();
    AgentTaskResultPageServices::installed() = standardAgentTaskResultPageServices();
    AgentTaskResultWebView::hostOptions() = WebViewBackendAccess::defaultOptions;
    AgentTaskResultFollowUpCapture::modelFactory() = [](const std::string& root, const std::string& previous) {
        return AgentTaskCaptureViewModel::make(AgentTaskCaptureViewModel::applicationServices(), root, previous);
    };
    AgentTaskFollowUpFocusRegistry::shared() = {};
    AgentTaskFollowUpCaptureLease::shared() = {};
    AgentTaskResultPresentationCoordinator::shared() = {};
}

fs::path AgentTaskResultTest::resources() const { return *platform->mainBundle->resourcePath(); }

std::string AgentTaskResultTest::resultPageURL() const
{
    return FileURL::fromPath((resources() / AgentTaskResultWebView::assetFolderName / AgentTaskResultWebView::pagePath).string());
}

platform::headless::HeadlessWebView& AgentTaskResultTest::page(const AgentTaskResultWebView& host)
{
    return dynamic_cast<platform::headless::HeadlessWebView&>(*host.webView());
}

bool AgentTaskResultTest::post(const AgentTaskResultWebView& host, boost::json::object body, bool isMainFrame,
                               std::optional<std::string> frameURL)
{
    const bool posted = page(host).postScriptMessage(AgentTaskResultWebView::handlerName, std::move(body),
                                                     frameURL.value_or(resultPageURL()), isMainFrame);
    env.settle();
    return posted;
}

void AgentTaskResultTest::finishLoad(const AgentTaskResultWebView& host)
{
    page(host).reportNavigation({platform::NavigationResult::Kind::finished, {}});
    env.settle();
}

void AgentTaskResultTest::makeReady(const AgentTaskResultWebView& host)
{
    port = {client().currentPort(), true};
    finishLoad(host);
    env.fastForwardBy(100ms);
    post(host, {{"type", "resultWidgetReady"}});
    takeCalledFunctions(page(host));
}

std::vector<boost::json::value> AgentTaskResultTest::takeCalls(platform::headless::HeadlessWebView& view,
                                                               const std::string& function)
{
    env.settle();
    std::vector<boost::json::value> arguments;
    for (const auto& evaluation : view.pendingEvaluations()) {
        if (!evaluation.script.starts_with(function + "("))
            continue;
        const auto* first = evaluation.arguments.if_contains("arg0");
        arguments.push_back(first ? *first : boost::json::value());
        view.completeEvaluation(evaluation.identifier, nullptr);
    }
    return arguments;
}

std::vector<std::string> AgentTaskResultTest::takeCalledFunctions(platform::headless::HeadlessWebView& view)
{
    env.settle();
    std::vector<std::string> functions;
    for (const auto& evaluation : view.pendingEvaluations()) {
        functions.push_back(evaluation.script.substr(0, evaluation.script.find('(')));
        view.completeEvaluation(evaluation.identifier, nullptr);
    }
    return functions;
}

std::vector<boost::json::value> AgentTaskResultTest::presenceFrames() const
{
    std::vector<boost::json::value> frames;
    for (const auto& text : framesReceived()) {
        const auto value = json::parse(text);
        if (value.is_object() && value.get_object().contains("agent_task_action"))
            frames.push_back(value);
    }
    return frames;
}

} // namespace nuvlo::testing
