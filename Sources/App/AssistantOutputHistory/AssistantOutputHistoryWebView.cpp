#include "App/AssistantOutputHistory/AssistantOutputHistoryWebView.h"

#include "App/AssistantSession/AssistantSessionBridgeController.h"
#include "App/AssistantSession/AssistantSessionViewModel.h"
#include "App/AssistantSession/AssistantSessionWebView.h"
#include "Platform/JSON/IntegerValue.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Support/MarkdownUtils.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo {

std::shared_ptr<AssistantOutputHistoryWebView> AssistantOutputHistoryWebView::make()
{
    return make(AssistantSessionWebView::hostOptions()());
}

std::shared_ptr<AssistantOutputHistoryWebView>
AssistantOutputHistoryWebView::make(const NuvloWebViewConfigurationFactory::Options& options)
{
    std::shared_ptr<AssistantOutputHistoryWebView> host(new AssistantOutputHistoryWebView());
    host->page_ = BundledPageHost::make({std::string(handlerName), assetFolderName, pagePath}, options, host);
    return host;
}

void AssistantOutputHistoryWebView::installDragArea(double headerHeight)
{
    dragAreaView_ = WindowDragAreaView::installAlongTop(*webView(), headerHeight, 92, 0);
}

void AssistantOutputHistoryWebView::handleMessage(const boost::json::value& body)
{
    const auto* object = body.if_object();
    const auto type = object ? json::stringMember(*object, "type") : std::nullopt;
    if (!type)
        return;
    if (*type == "historyWidgetReady") {
        hasReceivedReadyAck_ = true;
        if (onReady)
            onReady();
    } else if (*type == "closeWindow") {
        if (onClose)
            onClose();
    } else if (*type == "minimizeWindow") {
        if (onMinimize)
            onMinimize();
    } else if (*type == "toggleChromeCollapse") {
        const auto* collapsed = object->if_contains("collapsed");
        if (onToggleChromeCollapse)
            onToggleChromeCollapse(collapsed && collapsed->is_bool() && collapsed->as_bool());
    } else if (*type == "refineFromHistory") {
        // A fraction is cut; a number no 64-bit id holds names no output.
        const auto id = json::integerMember<std::int64_t>(*object, "assistantOutputId", json::Fraction::truncated);
        if (!id || !onRefineFromHistory)
            return;
        const auto input = json::stringMember(*object, "input") == "typed" ? AssistantSessionRefinementInput::typed
                                                                         : AssistantSessionRefinementInput::voice;
        onRefineFromHistory(*id, input);
    } else if (*type == "copyHistoryMarkdown") {
        if (const auto content = json::stringMember(*object, "content")) {
            auto& pasteboard = *platform::environment().pasteboard;
            pasteboard.clearContents();
            pasteboard.setData(platform::PasteboardType::plainText, *content);
        }
    } else if (*type == "copyHistoryRichText") {
        if (const auto content = json::stringMember(*object, "content"))
            AssistantSessionViewModel::putStyledText(*content, MarkdownUtils::containsMarkdown(*content));
    } else if (*type == "openHistoryExternalUrl") {
        if (const auto url = json::stringMember(*object, "url"))
            AssistantSessionBridgeController::openWebLink(*url);
    }
}

void AssistantOutputHistoryWebView::send(boost::json::object event)
{
    callNuvloFunction(webView(), pageFunction, {boost::json::value(std::move(event))});
}

void AssistantOutputHistoryWebView::sendInit(const std::string& baseUrl, bool anchoredToWidget, boost::json::object theme)
{
    send({{"type", "init"}, {"baseUrl", baseUrl}, {"anchoredToWidget", anchoredToWidget}, {"theme", std::move(theme)}});
}

void AssistantOutputHistoryWebView::sendThemeChanged(boost::json::object theme)
{
    theme["type"] = "themeChanged";
    send(std::move(theme));
}

void AssistantOutputHistoryWebView::sendHistoryUpdated() { send({{"type", "historyUpdated"}}); }

void AssistantOutputHistoryWebView::sendHistoryActionError(const std::string& message)
{
    send({{"type", "historyActionError"}, {"message", message}});
}

} // namespace nuvlo
