#include "App/Meeting/Windows/MeetingAnalysisWebWindowController.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>

#include "App/Meeting/Windows/MeetingAnalysisMarkdownExport.h"
#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "App/Meeting/Windows/MeetingIntentPayload.h"
#include "Platform/Alert.h"
#include "Platform/ContentTypes.h"
#include "Platform/FilePanels.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Window.h"
#include "Support/Logging/DevLogger.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/PageClipboard.h"
#include "Support/Windows/FilePanelPresentation.h"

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
    : host_(std::move(coordinator), layout)
{
}

void MeetingAnalysisWebWindowController::show(std::optional<MeetingAnalysisResultDTO> result)
{
    pendingResult_ = std::move(result);
    if (!host_.window()) {
        makeWindow();
        attachPage();
        host_.page()->loadContent();
    }
    host_.raise();
}

void MeetingAnalysisWebWindowController::makeWindow()
{
    host_.makePanel(
        [](platform::WindowTraits traits) {
            traits.collectionBehavior = {.canJoinAllSpaces = true, .ignoresCycle = true, .fullScreenAuxiliary = true};
            traits.hidesOnDeactivate = false;
            traits.movableByBackground = true;
            traits.hasShadow = false;
            traits.isOpaque = false;
            return traits;
        },
        [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->windowWillClose();
        });
    host_.window()->setBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
}

void MeetingAnalysisWebWindowController::attachPage()
{
    std::weak_ptr<Controller> weak = weak_from_this();
    host_.makePage(analysisEntry, [weak](bool collapsed) {
        if (auto self = weak.lock())
            self->host_.setCollapsed(collapsed, layout.dragStripHeight, 0);
    });
    host_.attach();
    // Copy and export are this window's own; the attachment answers the rest.
    const auto& page = host_.page();
    page->onIntent = [weak, forward = std::move(page->onIntent)](MeetingBridgeIntent intent,
                                                                 const boost::json::object& body) {
        if (intent != MeetingBridgeIntent::copyText && intent != MeetingBridgeIntent::exportAnalysis) {
            forward(intent, body);
            return;
        }
        if (auto self = weak.lock())
            self->handle(intent, body);
    };
    host_.present();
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
    // The page's close request may still be on the stack: the page and the window go on a later turn.
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [self, released = host_.close()] {});
    if (onClosed)
        onClosed();
}

} // namespace nuvlo::meeting
