#include "App/Board/NuvloBoardTest.h"

#include <filesystem>
#include <fstream>

#include "App/AppDelegate/AppDelegate.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/Board/NuvloBoardWebView.h"
#include "App/Conversation/ConversationPresentationCoordinator.h"
#include "App/Conversation/ConversationWidgetManager.h"
#include "App/Conversation/ConversationWindowController.h"
#include "App/Conversation/DetachedConversationThreadWindowController.h"
#include "App/Conversation/DetachedConversationThreadWindowManager.h"
#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Bitmap.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/ConversationWindowsReset.h"
#include "Support/Logging/DevLogger.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {

namespace fs = std::filesystem;

namespace {

const std::string boardEventPrefix = "window.nuvloBoardBridge && window.nuvloBoardBridge.";

} // namespace

NuvloBoardTest::NuvloBoardTest()
{
    for (const char* page : {NuvloBoardWebView::boardPagePath, NuvloBoardWebView::conversationPagePath}) {
        const auto file = resources() / NuvloBoardWebView::assetFolderName / page;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "<!doctype html><title>board</title>";
    }
    const auto icon = platform::Bitmap::make(2, 2, std::vector<platform::Pixel>(4, platform::Pixel{10, 20, 30, 255}));
    std::ofstream(resources() / "StatusBarIcon_TN_MN_BN.png", std::ios::binary) << icon->pngImage()->data;
    NuvloBoardWebView::hostOptions() = AgentTaskResultWebView::hostOptions();
    ConversationWindowController::client() = &client();
    delegate = std::make_shared<AppDelegate>();
    delegate->statusBarManager = std::make_shared<StatusBarManager>(nullptr, &client());
    platform->application->setDelegate(delegate);
    devLog_ = DevLogger::shared().tap([this](const DevLogEntry& entry) {
        std::lock_guard lock(devLinesMutex_);
        devLines_.push_back(entry.text);
    });
}

NuvloBoardTest::~NuvloBoardTest()
{
    testing::closeConversationWindows();
    platform->application->setDelegate(nullptr);
    delegate.reset();
    env.settle();
    ConversationWindowController::client() = nullptr;
    NuvloBoardWebView::hostOptions() = WebViewBackendAccess::defaultOptions;
    ConversationPresentationCoordinator::shared() = {};
    MeetingPresentationCoordinator::shared() = {};
}

std::string NuvloBoardTest::boardPageURL(bool conversation) const
{
    const auto page = conversation ? NuvloBoardWebView::conversationPagePath : NuvloBoardWebView::boardPagePath;
    return FileURL::fromPath((resources() / NuvloBoardWebView::assetFolderName / page).string());
}

platform::headless::HeadlessWebView& NuvloBoardTest::pageOf(const NuvloBoardWebView& host)
{
    return dynamic_cast<platform::headless::HeadlessWebView&>(*host.webView());
}

bool NuvloBoardTest::postBoard(const NuvloBoardWebView& host, boost::json::object body, bool isMainFrame,
                               std::optional<std::string> frameURL)
{
    const bool conversation = host.entryPage() == NuvloBoardWebViewEntryPage::conversation;
    const bool posted = pageOf(host).postScriptMessage(NuvloBoardWebView::handlerName, std::move(body),
                                                       frameURL.value_or(boardPageURL(conversation)), isMainFrame);
    env.settle();
    return posted;
}

void NuvloBoardTest::makeBoardReady(const NuvloBoardWebView& host)
{
    port = {client().currentPort(), true};
    postBoard(host, {{"type", "nuvloBoardReady"}});
    takeEventNames(host);
}

std::vector<std::pair<std::string, boost::json::object>> NuvloBoardTest::takeAllEvents(const NuvloBoardWebView& host)
{
    env.settle();
    auto& view = pageOf(host);
    std::vector<std::pair<std::string, boost::json::object>> events;
    for (const auto& evaluation : view.pendingEvaluations()) {
        const auto& script = evaluation.script;
        if (script.starts_with(boardEventPrefix)) {
            const auto rest = script.substr(boardEventPrefix.size());
            const auto name = rest.substr(0, rest.find(' '));
            const auto call = boardEventPrefix + name + " && window.nuvloBoardBridge." + name + "(";
            events.emplace_back(name, json::parse(script.substr(call.size(), script.size() - call.size() - 2)).as_object());
        }
        view.completeEvaluation(evaluation.identifier, nullptr);
    }
    return events;
}

std::vector<boost::json::object> NuvloBoardTest::takeEvents(const NuvloBoardWebView& host, const std::string& event)
{
    std::vector<boost::json::object> payloads;
    for (auto& [name, payload] : takeAllEvents(host))
        if (name == event)
            payloads.push_back(std::move(payload));
    return payloads;
}

std::vector<std::string> NuvloBoardTest::takeEventNames(const NuvloBoardWebView& host)
{
    std::vector<std::string> names;
    for (const auto& [name, payload] : takeAllEvents(host))
        names.push_back(name);
    return names;
}

std::size_t NuvloBoardTest::logLinesContaining(const std::string& text)
{
    env.settle();
    std::lock_guard lock(devLinesMutex_);
    return std::size_t(std::count_if(devLines_.begin(), devLines_.end(),
                                     [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

} // namespace nuvlo::testing
