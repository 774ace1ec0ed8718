#include "Settings/Meetings/ReactMeetingAutomationSettingsWebView.h"

#include <cmath>

#include <boost/json/array.hpp>

namespace nuvlo {

namespace {

using AutomationBridge = ReactMeetingAutomationSettingsWebView;

using AutomationSwitchRow = SettingsPaneBridge::IntentRow<AutomationBridge, AutomationBridge::SwitchIntent>;
const std::array<AutomationSwitchRow, 4> automationSwitches{{
    {"requestUpdateAutoRetranscribeOnStop", "enabled", &AutomationBridge::onRequestUpdateAutoRetranscribeOnStop},
    {"requestUpdateAutoRetranscribeDuringRecording", "enabled", &AutomationBridge::onRequestUpdateAutoRetranscribeDuringRecording},
    {"requestUpdateAutoAnalyzeOnComplete", "enabled", &AutomationBridge::onRequestUpdateAutoAnalyzeOnComplete},
    {"requestUpdateLiveTranscriptionByDefault", "enabled", &AutomationBridge::onRequestUpdateLiveTranscriptionByDefault},
}};

using AutomationTextRow = SettingsPaneBridge::IntentRow<AutomationBridge, AutomationBridge::TextIntent>;
const std::array<AutomationTextRow, 2> automationTexts{{
    {"requestUpdateAutoAnalyzeCustomInstructions", "text", &AutomationBridge::onRequestUpdateAutoAnalyzeCustomInstructions},
    {"requestUpdateAutoAnalyzeTiming", "timing", &AutomationBridge::onRequestUpdateAutoAnalyzeTiming},
}};

// The whole minutes, as seconds, within the 64-bit range.
bool isStorableMinutes(double minutes)
{
    constexpr double limit = 9223372036854775807.0 / 60;
    return std::isfinite(minutes) && std::fabs(std::trunc(minutes)) < limit;
}

} // namespace

const std::set<std::string>& ReactMeetingAutomationSettingsWebView::allowedTimings()
{
    static const std::set<std::string> timings{"after", "before"};
    return timings;
}

void ReactMeetingAutomationSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    if (!requestId) {
        malformed(type);
        return;
    }
    if (type == "requestUpdateRetranscribeWindowMinutes") {
        handleMinutes(type, *requestId, body);
        return;
    }
    if (type == "requestUpdateAutoAnalyzeMode") {
        const auto mode = stringValue(body, "mode");
        const auto isOn = boolValue(body, "isOn");
        if (mode && isOn)
            fire(onRequestUpdateAutoAnalyzeMode, *requestId, *mode, *isOn);
        else
            malformed(type);
        return;
    }
    if (!handleSwitchIntent(type, *requestId, body) && !handleTextIntent(type, *requestId, body))
        malformed(type);
}

void ReactMeetingAutomationSettingsWebView::handleMinutes(const std::string& type, const std::string& requestId,
                                                          const Body& body)
{
    const auto minutes = numberValue(body, "minutes");
    if (minutes && isStorableMinutes(*minutes))
        fire(onRequestUpdateRetranscribeWindowMinutes, requestId, *minutes);
    else
        malformed(type);
}

bool ReactMeetingAutomationSettingsWebView::handleSwitchIntent(const std::string& type, const std::string& requestId,
                                                               const Body& body)
{
    return fireRow(*this, automationSwitches, type, requestId, body, boolValue, [](std::string_view, bool) { return true; });
}

bool ReactMeetingAutomationSettingsWebView::handleTextIntent(const std::string& type, const std::string& requestId,
                                                             const Body& body)
{
    return fireRow(*this, automationTexts, type, requestId, body, stringValue, [](std::string_view key, const std::string& text) {
        return key != "timing" || allowedTimings().contains(text);
    });
}

void ReactMeetingAutomationSettingsWebView::sendInit(boost::json::object settings) const
{
    boost::json::array modes;
    for (const auto& option : analysisModeOptions)
        modes.push_back(boost::json::object{{"id", option.id}, {"label", option.label}});
    SettingsPaneBridge::sendInit({{"settings", std::move(settings)}, {"analysisModes", std::move(modes)}});
}

void ReactMeetingAutomationSettingsWebView::sendSnapshot(boost::json::object settings) const
{
    SettingsPaneBridge::sendSnapshot({{"settings", std::move(settings)}});
}

} // namespace nuvlo
