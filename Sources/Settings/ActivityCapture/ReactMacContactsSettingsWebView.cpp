#include "Settings/ActivityCapture/ReactMacContactsSettingsWebView.h"

#include "Platform/JSON/ValueOrNull.h"
#include "Support/TextChecks.h"

namespace nuvlo {

std::optional<ReactMacContactsSettingsUpdateRequest> ReactMacContactsSettingsUpdateRequest::fromBody(
    const SettingsPaneBridge::Body& body)
{
    auto requestId = SettingsPaneBridge::stringValue(body, "requestId");
    const auto* enabled = body.if_contains("enabled");
    if (!requestId || isBlank(*requestId) || !enabled || !enabled->is_bool())
        return std::nullopt;
    return ReactMacContactsSettingsUpdateRequest{std::move(*requestId), enabled->get_bool()};
}

void ReactMacContactsSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    if (type == "updateEnabled")
        if (const auto request = ReactMacContactsSettingsUpdateRequest::fromBody(body))
            return fire(onUpdateEnabled, *request);
    malformed(type);
}

SettingsPaneBridge::Body ReactMacContactsSettingsWebView::statePayload(const MacContactsStatusResponse& status)
{
    return {{"fields",
             {{"available", status.available},
              {"preferenceEnabled", status.preferenceEnabled},
              {"authorizationStatus", status.authorizationStatus},
              {"canLookup", status.canLookup},
              {"detail", json::valueOrNull(status.detail)}}}};
}

} // namespace nuvlo
