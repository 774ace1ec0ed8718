#include "App/Meeting/Windows/MeetingAnalysisWebWindowController.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>

#include "App/Meeting/Windows/MeetingAnalysisMarkdownExport.h"
#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "App/Meeting/Windows/MeetingIntentPayload.h"
#include "App/Meeting/Windows/MeetingPageAttachment.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "Platform/Alert.h"
#include "Platform/ContentTypes.h"
#include "Platform/FilePanels.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Logging/DevLogger.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/PageClipboard.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/ClosableBorderlessPanel.h"
#include "Support/Windows/FilePanelPresentation.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowCollapseController.h"

namespace nuvlo::meeting {

namespace {

using Controller = MeetingAnalysisWebWindowController;

constexpr const char* analysisExportFallbackName = "meeting-analysis.md";

// Shown even when the analysis window has gone meanwhile.
void alertAnalysisSaveFailed(std::string reason)
{
    auto alert = platform::environment().alerts->makeAlert();
    alert->setStyle(platform::AlertStyle::warning);
    alert->setMessageText(Controller::saveFailedMessage);
    alert->setInformativeText(std::move(reason));
    alert->addButton("OK");
    boost::asio::co_spawn(
        runtime::Runtime::current().mainExecutor(),
        [](std::shared_ptr<platform::Alert> shown) -> boost::asio::awaitable<void> { co_await shown->runModal(); }(
            std::move(alert)),
        boost::asio::detached);
}

void writeAnalysisExport(const std::string& path, const std::string& content)
{
    const auto written = platform::environment().fileSystem->writeFile(path, content, platform::WriteMode::atomic);
    if (written)
        return;
    const auto& reason = written.error().description;
    DevLogger::shared().error("[MeetingAnalysisWebWindowController] Failed to save analysis to " + path + ": " + reason,
                              "LiveTranscription");
    alertAnalysisSaveFailed(reason);
}

// The content and the file name offered, as the page asked or from the result kept.
std::optional<std::pair<std::string, std::string>> analysisExportChoice(const boost::json::object& payload,
                                                                        const std::optional<MeetingAnalysisResultDTO>& kept)
{
    if (auto text = MeetingIntentPayload::string("text", payload))
        return std::pair{std::move(*text),
                         MeetingIntentPayload::string("filenameSuggestion", payload).value_or(analysisExportFallbackName)};
    if (!kept)
        return std::nullopt;
    return std::pair{MeetingAnalysisMarkdownExport::exportMarkdown(*kept), MeetingAnalysisMarkdownExport::suggestedFilename(*kept)};
}

} // namespace

MeetingAnalysisWebWindowController::MeetingAnalysisWebWindowController(std::shared_ptr<MeetingSessionCoordinator> coordinator)
    : coordinator_(std::move(coordinator))
{
}

MeetingAnalysisWebWindowController::~MeetingAnalysisWebWindowController()
{
    windowEvents_ = {};
    if (window_)
        window_->close();
}

void MeetingAnalysisWebWindowController::show(std::optional<MeetingAnalysisResultDTO> result)
{
    pendingResult_ = std::move(result);
    if (!window_) {
        makeWindow();
        attachPage();
        meetingWebView_->loadContent();
    }
    raise();
}

void MeetingAnalysisWebWindowController::raise()
{
    if (window_->isMiniaturized())
        window_->deminiaturize();
    window_->makeKeyAndOrderFront();
    window_->orderFront();
}

void MeetingAnalysisWebWindowController::makeWindow()
{
    auto panel = ClosableBorderlessPanel::make(*platform::environment().windows, {{0, 0}, contentSize});
    panel->setResizable(true);
    panel->setTitle(windowTitle);
    panel->setLevel(platform::WindowLevel::floating);
    auto traits = panel->traits();
    traits.collectionBehavior = {.canJoinAllSpaces = true, .ignoresCycle = true, .fullScreenAuxiliary = true};
    traits.hidesOnDeactivate = false;
    traits.movableByBackground = true;
    traits.hasShadow = false;
    traits.isOpaque = false;
    panel->setTraits(traits);
    panel->setBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    BlueprintRevealVisibilityReporter::attach(panel);
    auto limits = panel->sizeLimits();
    limits.minSize = minimumSize;
    panel->setSizeLimits(limits);
    windowEvents_ = panel->observe([weak = weak_from_this()](platform::WindowEvent event) {
        if (event != platform::WindowEvent::willClose)
            return;
        if (auto self = weak.lock())
            self->windowWillClose();
    });
    window_ = std::move(panel);
}

void MeetingAnalysisWebWindowController::attachPage()
{
    meetingWebView_ = MeetingAssistantWebView::make({analysisEntry, false}, WebViewBackendAccess::defaultOptions());
    const auto& view = meetingWebView_->webView();
    view->setFrame(window_->contentView()->bounds());
    view->setAutoresizing({true, true});
    meetingWebView_->installDragArea(headerHeight, leadingInteractiveWidth, trailingInteractiveWidth);
    std::weak_ptr<Controller> weak = weak_from_this();
    meetingWebView_->onClose = [weak] {
        if (auto self = weak.lock(); self && self->window_)
            self->window_->close();
    };
    meetingWebView_->onMinimize = [weak] {
        if (auto self = weak.lock(); self && self->window_)
            self->window_->miniaturize();
    };
    meetingWebView_->onToggleCollapse = [weak](bool collapsed) {
        if (auto self = weak.lock())
            self->applyCollapse(collapsed);
    };
    attachment_ = std::make_unique<MeetingPageAttachment>(coordinator_.lock(), meetingWebView_);
    // Copy and export are this window's own; the attachment answers the rest.
    meetingWebView_->onIntent = [weak, forward = std::move(meetingWebView_->onIntent)](MeetingBridgeIntent intent,
                                                                                      const boost::json::object& body) {
        if (intent != MeetingBridgeIntent::copyText && intent != MeetingBridgeIntent::exportAnalysis) {
            forward(intent, body);
            return;
        }
        if (auto self = weak.lock())
            self->handle(intent, body);
    };
    window_->addWebView(view);
    WebKitWindowChromeAppearance::apply(window_);
    window_->center();
    collapseController_ = std::make_unique<WindowCollapseController>(window_, compactSize, contentSize);
}

void MeetingAnalysisWebWindowController::applyCollapse(bool collapsed)
{
    if (meetingWebView_)
        meetingWebView_->installDragArea(headerHeight, leadingInteractiveWidth, collapsed ? 0 : trailingInteractiveWidth);
    if (collapseController_ && collapseController_->window())
        collapseController_->setCollapsed(collapsed);
}

void MeetingAnalysisWebWindowController::handle(MeetingBridgeIntent intent, const boost::json::object& payload)
{
    if (intent == MeetingBridgeIntent::exportAnalysis) {
        exportAnalysis(payload);
        return;
    }
    const auto text = MeetingIntentPayload::string("text", payload);
    if (!text)
        return;
    copyPageTextToPasteboard(*text, MeetingIntentPayload::boolean("rich", payload).value_or(false));
}

void MeetingAnalysisWebWindowController::exportAnalysis(const boost::json::object& payload)
{
    auto choice = analysisExportChoice(payload, pendingResult_);
    if (!choice)
        return;
    auto panel = platform::environment().filePanels->makeSavePanel();
    FilePanelPresentation::applyNuvloThemedAppearance(*panel);
    panel->setAllowedContentTypes({platform::ContentTypes::forFilenameExtension("md").value_or("public.plain-text")});
    panel->setNameFieldStringValue(std::move(choice->second));
    // The completion keeps the panel and the content, not this window: a save confirmed after
    // the window closed is still written. The page is not told either way.
    FilePanelPresentation::beginAboveFloatingWindows(
        *panel, [shown = panel, content = std::move(choice->first)](platform::ModalResponse response) {
            const auto urls = shown->urls();
            if (response != platform::modalResponseOK || urls.empty())
                return;
            if (const auto path = FileURL::path(urls.front()))
                writeAnalysisExport(*path, content);
        });
}

void MeetingAnalysisWebWindowController::windowWillClose()
{
    const auto self = shared_from_this();
    if (attachment_)
        std::exchange(attachment_, nullptr)->detach();
    collapseController_.reset();
    windowEvents_ = {};
    // The page's close request may still be on the stack: the page and the window go on a later turn.
    boost::asio::post(runtime::Runtime::current().mainExecutor(),
                      [self, page = std::exchange(meetingWebView_, nullptr), window = std::exchange(window_, nullptr)] {});
    if (onClosed)
        onClosed();
}

} // namespace nuvlo::meeting
