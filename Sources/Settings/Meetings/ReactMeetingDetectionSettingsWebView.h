// The meeting-detection pane's bridge on the settings web view: its intents, checked key by key,
// and its events. A malformed intent reaches only `onMalformedIntent`.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactMeetingDetectionSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloMeetingDetectionSettingsBridge";
    static const std::set<std::string>& allowedModes();

    using SwitchIntent = std::function<void(const std::string& requestId, bool enabled)>;
    using NumberIntent = std::function<void(const std::string& requestId, double value)>;
    using TextIntent = std::function<void(const std::string& requestId, const std::string& value)>;

    SwitchIntent onRequestUpdateEnabled;
    TextIntent onRequestUpdateMode;
    NumberIntent onRequestUpdatePollSeconds;
    NumberIntent onRequestUpdateCooldownMinutes;
    SwitchIntent onRequestUpdateUseCalendarEnrichment;
    SwitchIntent onRequestUpdateRequireCalendarMatch;
    SwitchIntent onRequestUpdateAutoEnd;
    NumberIntent onRequestUpdateInactivityTimeoutMinutes;
    std::function<void(const std::string& requestId, const std::vector<std::string>& names)> onRequestUpdateExcludedAppNames;
    TextIntent onRequestAddExcludedBundleId;
    TextIntent onRequestRemoveExcludedBundleId;
    std::function<void()> onRequestAvailableApps;
    TextIntent onRequestSearchApps;

    // The state payloads come from MeetingDetectionSettingsPayloadBuilder.
    void sendAvailableApps(boost::json::array apps) const;
    void sendAppSearchResults(const std::string& requestId, boost::json::array apps) const;

private:
    friend class SettingsPaneBridge;
    explicit ReactMeetingDetectionSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
    // False when the type is none of these.
    bool handleSwitchIntent(const std::string& type, const std::string& requestId, const Body& body);
    bool handleNumberIntent(const std::string& type, const std::string& requestId, const Body& body);
    bool handleTextIntent(const std::string& type, const std::string& requestId, const Body& body);
};

} // namespace nuvlo
