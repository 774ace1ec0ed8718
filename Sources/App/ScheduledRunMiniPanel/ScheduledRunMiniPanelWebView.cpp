#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWebView.h"

#include <fmt/format.h>

#include "App/Transcription/TranscriptionWebView.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/WebView/TrustedPageFrame.h"
#include "Support/Windows/MiniPanelWebPage.h"

namespace nuvlo {

namespace {

constexpr double miniPanelDragHeight = 40;

std::string miniPanelConsoleScript()
{
    // The shared console forwarding, posting to this page's own log handler.
    std::string script = TranscriptionWebView::consoleForwardingScript();
    const std::string from = "messageHandlers.jsLog";
    if (const auto at = script.find(from); at != std::string::npos)
        script.replace(at, from.size(), "messageHandlers.miniPanelLog");
    return script;
}

} // namespace

std::shared_ptr<ScheduledRunMiniPanelWebView> ScheduledRunMiniPanelWebView::make()
{
    return make(WebViewBackendAccess::defaultOptions());
}

std::shared_ptr<ScheduledRunMiniPanelWebView> ScheduledRunMiniPanelWebView::make(NuvloWebViewConfigurationFactory::Options options)
{
    auto webView = MiniPanelWebPage::makeView(options, miniPanelConsoleScript());
    auto root = MiniPanelWebPage::pageRoot(options, assetFolderName);
    std::shared_ptr<ScheduledRunMiniPanelWebView> host(
        new ScheduledRunMiniPanelWebView(std::move(webView), std::move(options.backendPortProvider), std::move(root)));
    std::weak_ptr<ScheduledRunMiniPanelWebView> weak = host;
    const auto& view = host->webView();
    for (const char* name : {handlerName, logHandlerName})
        view->configuration().userContentController->addScriptMessageHandler(name, [weak](const platform::ScriptMessage& message) {
            if (auto self = weak.lock())
                self->handleScriptMessage(message);
        });
    return host;
}

ScheduledRunMiniPanelWebView::ScheduledRunMiniPanelWebView(std::shared_ptr<FirstClickWebView> webView,
                                                           BackendPortProvider port, std::string root)
    : webView_(std::move(webView))
    , port_(std::move(port))
    , trustedPageRoot_(std::move(root))
{
}

const std::shared_ptr<platform::WebView>& ScheduledRunMiniPanelWebView::webView() const { return webView_->webView(); }

void ScheduledRunMiniPanelWebView::installDragArea()
{
    dragArea_ = MiniPanelWebPage::installDragStrip(*webView(), miniPanelDragHeight, dragArea_);
}

void ScheduledRunMiniPanelWebView::loadContent() { MiniPanelWebPage::loadPage(*webView(), trustedPageRoot_, pagePath); }

boost::json::object ScheduledRunMiniPanelWebView::themeRecord() { return AestheticWebPayload::themePayloadWithProcessingRgb(); }

void ScheduledRunMiniPanelWebView::sendInit(std::int64_t port)
{
    callNuvloFunction(webView(), "window.nuvloMiniPanel.onInit",
                      {boost::json::object{{"wsUrl", fmt::format("ws://localhost:{}/ws", port)},
                                           {"port", port},
                                           {"theme", themeRecord()},
                                           {"fonts", AestheticWebPayload::fontPayload()}}});
}

void ScheduledRunMiniPanelWebView::sendThemeChanged()
{
    if (isReactReady_)
        callNuvloFunction(webView(), "window.nuvloMiniPanel.onThemeChanged", {themeRecord(), AestheticWebPayload::fontPayload()});
}

void ScheduledRunMiniPanelWebView::handleScriptMessage(const platform::ScriptMessage& message)
{
    if (message.name != handlerName || !TrustedPageFrame::isTrustedMainFrame(message, trustedPageRoot_) ||
        !message.body.is_object())
        return;
    const auto& body = message.body.get_object();
    const auto* type = body.if_contains("type");
    if (!type || !type->is_string())
        return;
    auto text = [&body](const char* key) -> std::optional<std::string> {
        const auto* value = body.if_contains(key);
        return value && value->is_string() ? std::optional<std::string>(value->get_string()) : std::nullopt;
    };
    const std::string name(type->get_string());
    if (name == "reactReady") {
        isReactReady_ = true;
        if (!hasSentInit_) {
            hasSentInit_ = true;
            // The trusted port only; an untrusted one is no port yet.
            const auto port = port_ ? port_() : BackendPort{};
            sendInit(port.trusted ? port.number : 0);
        }
    } else if (name == "openAgentTaskInResultWidget") {
        if (onOpenAgentTask)
            onOpenAgentTask(text("agentTaskId").value_or(""), text("runId").value_or(""));
    } else if (name == "dismissRow") {
        if (const auto runId = text("runId"); runId && onDismissRow)
            onDismissRow(*runId);
    } else if (name == "dismissPanel" || name == "panelEmpty" || name == "minimizePanel") {
        const auto& action = name == "dismissPanel" ? onDismissPanel : name == "panelEmpty" ? onPanelEmpty : onMinimizePanel;
        if (const auto copy = action)
            copy();
    } else if (name == "requestResize") {
        const auto* width = body.if_contains("width");
        const auto* height = body.if_contains("height");
        if (width && height && width->is_number() && height->is_number() && onRequestResize)
            onRequestResize(width->to_number<double>(), height->to_number<double>());
    }
}

} // namespace nuvlo
