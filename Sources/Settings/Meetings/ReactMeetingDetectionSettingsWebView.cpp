#include "Settings/Meetings/ReactMeetingDetectionSettingsWebView.h"

#include <array>
#include <utility>

#include <boost/json/array.hpp>

namespace nuvlo {

namespace {

using Bridge = ReactMeetingDetectionSettingsWebView;

using DetectionSwitchRow = SettingsPaneBridge::IntentRow<Bridge, Bridge::SwitchIntent>;
const std::array<DetectionSwitchRow, 4> switchIntents{{
    {"requestUpdateEnabled", "enabled", &Bridge::onRequestUpdateEnabled},
    {"requestUpdateUseCalendarEnrichment", "enabled", &Bridge::onRequestUpdateUseCalendarEnrichment},
    {"requestUpdateRequireCalendarMatch", "enabled", &Bridge::onRequestUpdateRequireCalendarMatch},
    {"requestUpdateAutoEnd", "enabled", &Bridge::onRequestUpdateAutoEnd},
}};

using DetectionNumberRow = SettingsPaneBridge::IntentRow<Bridge, Bridge::NumberIntent>;
const std::array<DetectionNumberRow, 3> numberIntents{{
    {"requestUpdatePollSeconds", "pollSeconds", &Bridge::onRequestUpdatePollSeconds},
    {"requestUpdateCooldownMinutes", "cooldownMinutes", &Bridge::onRequestUpdateCooldownMinutes},
    {"requestUpdateInactivityTimeoutMinutes", "minutes", &Bridge::onRequestUpdateInactivityTimeoutMinutes},
}};

using DetectionTextRow = SettingsPaneBridge::IntentRow<Bridge, Bridge::TextIntent>;
const std::array<DetectionTextRow, 4> textIntents{{
    {"requestUpdateMode", "mode", &Bridge::onRequestUpdateMode},
    {"requestAddExcludedBundleId", "bundleId", &Bridge::onRequestAddExcludedBundleId},
    {"requestRemoveExcludedBundleId", "bundleId", &Bridge::onRequestRemoveExcludedBundleId},
    {"requestSearchApps", "query", &Bridge::onRequestSearchApps},
}};

constexpr auto anyDetectionValue = [](std::string_view, const auto&) { return true; };

// Only an array made wholly of strings.
std::optional<std::vector<std::string>> stringList(const SettingsPaneBridge::Body& body, std::string_view key)
{
    const auto* value = body.if_contains(key);
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& entry : value->get_array()) {
        if (!entry.is_string())
            return std::nullopt;
        texts.emplace_back(entry.get_string());
    }
    return texts;
}

} // namespace

const std::set<std::string>& ReactMeetingDetectionSettingsWebView::allowedModes()
{
    static const std::set<std::string> modes{"prompt", "auto_start"};
    return modes;
}

void ReactMeetingDetectionSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    if (type == "requestAvailableApps") {
        fire(onRequestAvailableApps);
        return;
    }
    const auto requestId = stringValue(body, "requestId");
    if (!requestId) {
        malformed(type);
        return;
    }
    if (type == "requestUpdateExcludedAppNames") {
        if (const auto names = stringList(body, "excludedAppNames"))
            fire(onRequestUpdateExcludedAppNames, *requestId, *names);
        else
            malformed(type);
        return;
    }
    if (!handleSwitchIntent(type, *requestId, body) && !handleNumberIntent(type, *requestId, body)
        && !handleTextIntent(type, *requestId, body))
        malformed(type);
}

bool ReactMeetingDetectionSettingsWebView::handleSwitchIntent(const std::string& type, const std::string& requestId,
                                                              const Body& body)
{
    return fireRow(*this, switchIntents, type, requestId, body, boolValue, anyDetectionValue);
}

bool ReactMeetingDetectionSettingsWebView::handleNumberIntent(const std::string& type, const std::string& requestId,
                                                              const Body& body)
{
    return fireRow(*this, numberIntents, type, requestId, body, numberValue, anyDetectionValue);
}

bool ReactMeetingDetectionSettingsWebView::handleTextIntent(const std::string& type, const std::string& requestId,
                                                            const Body& body)
{
    return fireRow(*this, textIntents, type, requestId, body, stringValue, [](std::string_view key, const std::string& text) {
        return key != "mode" || allowedModes().contains(text);
    });
}

void ReactMeetingDetectionSettingsWebView::sendAvailableApps(boost::json::array apps) const
{
    sendEvent({{"type", "availableApps"}, {"availableApps", std::move(apps)}});
}

void ReactMeetingDetectionSettingsWebView::sendAppSearchResults(const std::string& requestId, boost::json::array apps) const
{
    sendEvent({{"type", "searchAppsResults"}, {"requestId", requestId}, {"apps", std::move(apps)}});
}

} // namespace nuvlo
