#include "Settings/ActivityCapture/ReactBrowserAutomationSettingsWebView.h"

#include <boost/json/array.hpp>

#include "Platform/JSON/RawTextEnum.h"
#include "Settings/ActivityCapture/BrowserAutomationSettingsViewModel.h"

namespace nuvlo {

template <class Value>
bool ReactBrowserAutomationSettingsWebView::fireEnum(const Intent<Value>& callback, const Body& body, std::string_view key) const
{
    const auto requestId = stringValue(body, "requestId");
    const auto raw = stringValue(body, key);
    const auto value = raw ? json::fromRawText<Value>(*raw) : std::nullopt;
    if (!requestId || !value)
        return false;
    fire(callback, *requestId, *value);
    return true;
}

void ReactBrowserAutomationSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto fireSwitch = [&](const Intent<bool>& callback) {
        const auto enabled = boolValue(body, "enabled");
        if (requestId && enabled)
            fire(callback, *requestId, *enabled);
        return requestId && enabled;
    };
    bool handled = false;
    if (type == "requestUpdateSensitiveFillPolicy")
        handled = fireEnum(onRequestUpdateSensitiveFillPolicy, body, "policy");
    else if (type == "requestUpdateForegroundControlPolicy")
        handled = fireEnum(onRequestUpdateForegroundControlPolicy, body, "policy");
    else if (type == "requestUpdateDefaultSessionMode")
        handled = fireEnum(onRequestUpdateDefaultSessionMode, body, "sessionMode");
    else if (type == "requestUpdatePreferredUserBrowser")
        handled = fireEnum(onRequestUpdatePreferredUserBrowser, body, "browser");
    else if (type == "requestUpdateShowActionHighlights")
        handled = fireSwitch(onRequestUpdateShowActionHighlights);
    else if (type == "requestUpdateRecordBrowserActionTrace")
        handled = fireSwitch(onRequestUpdateRecordBrowserActionTrace);
    else if (type == "requestUpdateAllowVisualFallback")
        handled = fireSwitch(onRequestUpdateAllowVisualFallback);
    else if (type == "requestRemoveRememberedDomain") {
        const auto domain = stringValue(body, "domain");
        if ((handled = requestId && domain))
            fire(onRequestRemoveRememberedDomain, *requestId, *domain);
    } else if (type == "requestClearAutomationBrowserProfile") {
        if ((handled = requestId.has_value()))
            fire(onRequestClearAutomationBrowserProfile, *requestId);
    }
    if (!handled)
        malformed(type);
}

SettingsPaneBridge::Body ReactBrowserAutomationSettingsWebView::settingsPayload(const BrowserAutomationSettings& settings)
{
    boost::json::array approvals;
    for (const auto& approval : settings.approvedSensitiveFillDomains)
        approvals.push_back({{"domain", approval.domain},
                             {"createdAt", approval.createdAt.value_or("")},
                             {"lastUsed", approval.lastUsed.value_or("")},
                             {"useCount", approval.useCount},
                             {"allowSensitiveFill", approval.allowSensitiveFill}});
    return {{"sensitiveFillPolicy", json::rawText(settings.sensitiveFillPolicy)},
            {"foregroundControlPolicy", json::rawText(settings.foregroundControlPolicy)},
            {"defaultSessionMode", json::rawText(settings.defaultSessionMode)},
            {"preferredUserBrowser", json::rawText(settings.preferredUserBrowser)},
            {"approvedSensitiveFillDomains", std::move(approvals)},
            {"showActionHighlights", settings.showActionHighlights},
            {"recordBrowserActionTrace", settings.recordBrowserActionTrace},
            {"allowVisualFallback", settings.allowVisualFallback}};
}

SettingsPaneBridge::Body ReactBrowserAutomationSettingsWebView::statePayload(const BrowserAutomationSettingsViewModel& viewModel)
{
    Body payload{{"isLoading", viewModel.isLoading}};
    if (viewModel.settings)
        payload["settings"] = settingsPayload(*viewModel.settings);
    return payload;
}

} // namespace nuvlo
