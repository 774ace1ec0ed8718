#include "Settings/Shell/SettingsPaneBridge.h"

#include <cmath>
#include <limits>
#include <utility>

#include "Platform/JSON/IntegerValue.h"
#include "Platform/WebView.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo {

namespace {

std::string pageFunctionFor(std::string_view handlerName)
{
    std::string object(handlerName);
    if (object.ends_with("Bridge"))
        object.resize(object.size() - 6);
    return "window." + object + " && window." + object + ".onEvent";
}

} // namespace

SettingsPaneBridge::SettingsPaneBridge(std::shared_ptr<platform::WebView> webView, std::string handlerName,
                                       VersionRule readyVersion)
    : webView_(std::move(webView))
    , handlerName_(std::move(handlerName))
    , pageFunction_(pageFunctionFor(handlerName_))
    , trustedRoot_(TrustedPageFrame::defaultRoot())
    , readyVersion_(readyVersion)
{
}

SettingsPaneBridge::~SettingsPaneBridge() = default;

void SettingsPaneBridge::registerHandler()
{
    webView_->configuration().userContentController->addScriptMessageHandler(
        handlerName_, [target = weak_from_this()](const platform::ScriptMessage& message) {
            if (auto bridge = target.lock())
                bridge->handleScriptMessage(message);
        });
}

void SettingsPaneBridge::unregisterHandler()
{
    if (const auto webView = std::exchange(webView_, nullptr))
        webView->configuration().userContentController->removeScriptMessageHandler(handlerName_);
}

void SettingsPaneBridge::handleScriptMessage(const platform::ScriptMessage& message)
{
    if (message.name != handlerName_ || !trustedRoot_ || !TrustedPageFrame::isTrustedMainFrame(message, *trustedRoot_))
        return;
    const auto* body = message.body.if_object();
    if (!body)
        return;
    const auto type = stringValue(*body, "type");
    if (!type)
        return;
    handleMessage(*type, *body);
}

void SettingsPaneBridge::handleMessage(const std::string& type, const Body& body)
{
    if (type != "reactReady") {
        handleIntent(type, body);
        return;
    }
    if (isProtocolVersionOne(body, readyVersion_))
        fire(onReady);
    else
        malformed(type);
}

void SettingsPaneBridge::handleIntent(const std::string& type, const Body&) { malformed(type); }

void SettingsPaneBridge::malformed(const std::string& type) const { fire(onMalformedIntent, type); }

void SettingsPaneBridge::callJS(std::string_view expression, std::vector<boost::json::value> args) const
{
    if (args.size() != 1 || !webView_)
        return;
    callNuvloEventHandler(webView_, expression, std::move(args.front()));
}

void SettingsPaneBridge::sendEvent(Body event) const { callJS(pageFunction_, {boost::json::value(std::move(event))}); }

void SettingsPaneBridge::sendInit(Body payload) const
{
    Body event;
    event["type"] = "init";
    for (auto& [key, value] : payload)
        event[key] = std::move(value);
    event["protocolVersion"] = 1;
    sendEvent(std::move(event));
}

void SettingsPaneBridge::sendSnapshot(Body payload) const
{
    Body event;
    event["type"] = "snapshot";
    for (auto& [key, value] : payload)
        event[key] = std::move(value);
    sendEvent(std::move(event));
}

void SettingsPaneBridge::sendIntentResult(const std::string& requestId, const std::string& status,
                                          const std::optional<std::string>& message) const
{
    Body event{{"type", "intentResult"}, {"requestId", requestId}, {"status", status}};
    if (message)
        event["message"] = *message;
    sendEvent(std::move(event));
}

void SettingsPaneBridge::sendLoadError(const std::string& message) const
{
    sendEvent({{"type", "loadError"}, {"message", message}});
}

bool SettingsPaneBridge::isProtocolVersionOne(const Body& body, VersionRule rule)
{
    const auto version = numberValue(body, "protocolVersion");
    if (!version)
        return false;
    return (rule == VersionRule::wholePartOne ? std::trunc(*version) : *version) == 1.0;
}

std::optional<std::string> SettingsPaneBridge::stringValue(const Body& body, std::string_view key)
{
    const auto* value = body.if_contains(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string(value->get_string());
}

const SettingsPaneBridge::Body* SettingsPaneBridge::objectValue(const Body& body, std::string_view key)
{
    const auto* value = body.if_contains(key);
    return value ? value->if_object() : nullptr;
}

std::optional<std::int64_t> SettingsPaneBridge::integerValue(const Body& body, std::string_view key)
{
    const auto* value = body.if_contains(key);
    if (!value || !value->is_number())
        return std::nullopt;
    if (const auto whole = json::integerValue<std::int64_t>(*value, json::Fraction::truncated))
        return whole;
    // Beyond the range: held to its nearer end.
    return value->to_number<double>() < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

std::optional<bool> SettingsPaneBridge::boolValue(const Body& body, std::string_view key)
{
    const auto* value = body.if_contains(key);
    if (!value || !value->is_bool())
        return std::nullopt;
    return value->get_bool();
}

std::optional<double> SettingsPaneBridge::numberValue(const Body& body, std::string_view key)
{
    const auto* value = body.if_contains(key);
    if (!value)
        return std::nullopt;
    switch (value->kind()) {
    case boost::json::kind::int64: return double(value->get_int64());
    case boost::json::kind::uint64: return double(value->get_uint64());
    case boost::json::kind::double_: return value->get_double();
    default: return std::nullopt;
    }
}

} // namespace nuvlo
