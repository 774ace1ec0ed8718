// The meeting-automation pane's bridge on the settings web view: its intents, checked key by key,
// and its events. A malformed intent reaches only `onMalformedIntent`.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactMeetingAutomationSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloMeetingAutomationSettingsBridge";
    static const std::set<std::string>& allowedTimings();

    struct AnalysisModeOption {
        std::string_view id;
        std::string_view label;
    };
    static constexpr std::array<AnalysisModeOption, 6> analysisModeOptions{{
        {"action_items", "Action Items"},
        {"suggested_actions", "To-Do Candidates"},
        {"summary", "Summary"},
        {"decisions", "Key Decisions"},
        {"questions", "Questions & Answers"},
        {"sentiment", "Sentiment Analysis"},
    }};

    using SwitchIntent = std::function<void(const std::string& requestId, bool enabled)>;
    using TextIntent = std::function<void(const std::string& requestId, const std::string& text)>;

    SwitchIntent onRequestUpdateAutoRetranscribeOnStop;
    SwitchIntent onRequestUpdateAutoRetranscribeDuringRecording;
    // Finite, and its whole minutes in seconds fit 64 bits.
    std::function<void(const std::string& requestId, double minutes)> onRequestUpdateRetranscribeWindowMinutes;
    SwitchIntent onRequestUpdateAutoAnalyzeOnComplete;
    std::function<void(const std::string& requestId, const std::string& mode, bool isOn)> onRequestUpdateAutoAnalyzeMode;
    TextIntent onRequestUpdateAutoAnalyzeCustomInstructions;
    TextIntent onRequestUpdateAutoAnalyzeTiming;
    SwitchIntent onRequestUpdateLiveTranscriptionByDefault;

    // {"type": "init", "settings", "protocolVersion": 1, "analysisModes"}
    void sendInit(boost::json::object settings) const;
    void sendSnapshot(boost::json::object settings) const;

private:
    friend class SettingsPaneBridge;
    explicit ReactMeetingAutomationSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler), VersionRule::wholePartOne)
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
    // False when the type is none of these.
    bool handleSwitchIntent(const std::string& type, const std::string& requestId, const Body& body);
    bool handleTextIntent(const std::string& type, const std::string& requestId, const Body& body);
    void handleMinutes(const std::string& type, const std::string& requestId, const Body& body);
};

} // namespace nuvlo
