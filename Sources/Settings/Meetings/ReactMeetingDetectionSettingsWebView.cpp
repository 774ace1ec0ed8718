#include "Settings/Meetings/ReactMeetingDetectionSettingsWebView.h"

#include <array>
#include <utility>

#include <boost/json/array.hpp>

namespace nuvlo {

namespace {

using Bridge = ReactMeetingDetectionSettingsWebView;

struct SwitchRow {
    std::string_view type;
    Bridge::SwitchIntent Bridge::*callback;
};
constexpr std::array<SwitchRow, 4> switchIntents{{
    {"requestUpdateEnabled", &Bridge::onRequestUpdateEnabled},
    {"requestUpdateUseCalendarEnrichment", &Bridge::onRequestUpdateUseCalendarEnrichment},
    {"requestUpdateRequireCalendarMatch", &Bridge::onRequestUpdateRequireCalendarMatch},
    {"requestUpdateAutoEnd", &Bridge::onRequestUpdateAutoEnd},
}};

struct NumberRow {
    std::string_view type;
    std::string_view key;
    Bridge::NumberIntent Bridge::*callback;
};
constexpr std::array<NumberRow, 3> numberIntents{{
    {"requestUpdatePollSeconds", "pollSeconds", &Bridge::onRequestUpdatePollSeconds},
    {"requestUpdateCooldownMinutes", "cooldownMinutes", &Bridge::onRequestUpdateCooldownMinutes},
    {"requestUpdateInactivityTimeoutMinutes", "minutes", &Bridge::onRequestUpdateInactivityTimeoutMinutes},
}};

struct TextRow {
    std::string_view type;
    std::string_view key;
    Bridge::TextIntent Bridge::*callback;
};
constexpr std::array<TextRow, 4> textIntents{{
    {"requestUpdateMode", "mode", &Bridge::onRequestUpdateMode},
    {"requestAddExcludedBundleId", "bundleId", &Bridge::onRequestAddExcludedBundleId},
    {"requestRemoveExcludedBundleId", "bundleId", &Bridge::onRequestRemoveExcludedBundleId},
    {"requestSearchApps", "query", &Bridge::onRequestSearchApps},
}};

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
    for (const auto& row : switchIntents) {
        if (row.type != type)
            continue;
        if (const auto enabled = boolValue(body, "enabled"))
            fire(this->*row.callback, requestId, *enabled);
        else
            malformed(type);
        return true;
    }
    return false;
}

bool ReactMeetingDetectionSettingsWebView::handleNumberIntent(const std::string& type, const std::string& requestId,
                                                              const Body& body)
{
    for (const auto& row : numberIntents) {
        if (row.type != type)
            continue;
        if (const auto number = numberValue(body, row.key))
            fire(this->*row.callback, requestId, *number);
        else
            malformed(type);
        return true;
    }
    return false;
}

bool ReactMeetingDetectionSettingsWebView::handleTextIntent(const std::string& type, const std::string& requestId,
                                                            const Body& body)
{
    for (const auto& row : textIntents) {
        if (row.type != type)
            continue;
        const auto text = stringValue(body, row.key);
        if (text && (row.key != "mode" || allowedModes().contains(*text)))
            fire(this->*row.callback, requestId, *text);
        else
            malformed(type);
        return true;
    }
    return false;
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
