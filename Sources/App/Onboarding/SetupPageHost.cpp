#include "App/Onboarding/SetupPageHost.h"

#include "Platform/JSON/EncodingError.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/WebView.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

std::optional<std::string> setupPageJSON(const boost::json::value& value)
{
    try {
        return json::write(value);
    } catch (const json::EncodingError&) {
        return std::nullopt;
    }
}

} // namespace

const std::string SetupPageHost::consoleForwardingScript = R"JS((function () {
  ['log', 'error', 'warn'].forEach(function (level) {
    var original = console[level];
    console[level] = function () {
      try {
        var message = Array.prototype.map.call(arguments, function (part) { return String(part); }).join(' ');
        window.webkit.messageHandlers.jsLog.postMessage({ level: level, message: message });
      } catch (e) {}
      return original.apply(console, arguments);
    };
  });
})();)JS";

std::shared_ptr<SetupPageHost> SetupPageHost::make(std::string pagePath, const boost::json::object& configuration,
                                                   std::string logTag,
                                                   const NuvloWebViewConfigurationFactory::Options& options,
                                                   MessageHandler onMessage)
{
    std::shared_ptr<SetupPageHost> host(new SetupPageHost());
    host->logTag_ = std::move(logTag);
    host->pagePath_ = pagePath;
    host->onMessage_ = std::move(onMessage);
    std::weak_ptr<SetupPageHost> weak = host;
    host->page_ = BundledPageHost::make(
        {std::string(handlerName), assetFolderName, std::move(pagePath)}, options,
        [weak](const boost::json::value& body) {
            if (const auto self = weak.lock())
                self->receive(body);
        },
        [](const platform::NavigationResult&) {});
    auto& content = *host->webView()->configuration().userContentController;
    content.addUserScript({configurationScript(configuration), platform::InjectionTime::atDocumentStart, true});
    content.addUserScript({consoleForwardingScript, platform::InjectionTime::atDocumentStart, false});
    // Console lines are only logged, so they are taken from any frame.
    content.addScriptMessageHandler(std::string(logHandlerName), [weak](const platform::ScriptMessage& message) {
        if (const auto self = weak.lock())
            self->handleLogMessage(message.body);
    });
    return host;
}

SetupPageHost::~SetupPageHost() = default;

const std::shared_ptr<platform::WebView>& SetupPageHost::webView() const { return page_->webView(); }

std::string SetupPageHost::configurationScript(const boost::json::object& configuration)
{
    return BundledPageHost::globalAssignment("nuvloSetupAssistantConfig", configuration);
}

bool SetupPageHost::loadPage(std::string_view logPrefix)
{
    const auto resources = page_->resourcesURLProvider ? page_->resourcesURLProvider() : std::nullopt;
    if (!resources) {
        DevLogger::shared().error(std::string(logPrefix) + "Could not get resource URL", logContext);
        return false;
    }
    return page_->loadPageOrLogAbsence(logPrefix, logContext);
}

void SetupPageHost::receive(const boost::json::value& body) const
{
    const auto* object = body.if_object();
    const auto* name = object ? object->if_contains("name") : nullptr;
    if (!name || !name->is_string() || !onMessage_)
        return;
    std::optional<boost::json::object> payload;
    if (const auto* value = object->if_contains("payload"); value && value->is_object())
        payload = value->get_object();
    std::optional<std::string> requestId;
    if (const auto* value = object->if_contains("requestId"); value && value->is_string())
        requestId = std::string(value->get_string());
    onMessage_(std::string(name->get_string()), payload, requestId);
}

void SetupPageHost::handleLogMessage(const boost::json::value& body) const
{
    const auto* object = body.if_object();
    if (!object)
        return;
    for (const auto& entry : *object)
        if (!entry.value().is_string())
            return;
    const auto text = [&](std::string_view key, std::string_view fallback) {
        const auto* value = object->if_contains(key);
        return value ? std::string(value->get_string()) : std::string(fallback);
    };
    DevLogger::shared().info("[" + logTag_ + " JS " + text("level", "log") + "] " + text("message", ""), logContext);
}

void SetupPageHost::refreshAppearance()
{
    const boost::json::object payload{{"theme", AestheticWebPayload::themePayload()},
                                      {"fonts", AestheticWebPayload::fontPayload()}};
    const auto text = setupPageJSON(payload);
    if (!text)
        return;
    page_->evaluate("window.nuvloSetupAssistantConfig = { ...(window.nuvloSetupAssistantConfig || {}), theme: " + *text
                    + ".theme, fonts: " + *text
                    + ".fonts }; window.dispatchEvent(new CustomEvent('setupAssistantThemeChanged', { detail: " + *text
                    + " }));");
}

bool SetupPageHost::dispatchEvent(std::string_view name, const boost::json::value& detail)
{
    const auto text = setupPageJSON(detail);
    if (!text)
        return false;
    page_->evaluate("window.dispatchEvent(new CustomEvent('" + std::string(name) + "', { detail: " + *text + " }));");
    return true;
}

void SetupPageHost::detach()
{
    page_->detach();
    webView()->configuration().userContentController->removeScriptMessageHandler(std::string(logHandlerName));
    onMessage_ = {};
}

} // namespace nuvlo
