// The settings that govern the agent's browser automation, and their four policy enumerations.
#pragma once

#include <array>
#include <vector>

#include "Models/BrowserDomainApproval.h"
#include "Platform/JSON/Fields.h"
#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo {

enum class BrowserSensitiveFillPolicy { never, askEveryTime, approvedDomains };
enum class BrowserForegroundControlPolicy { backgroundOnly, askBeforeForeground, allowForegroundWhenNeeded };
enum class BrowserAutomationSessionMode { userBrowser, nuvloAutomationBrowser };
enum class BrowserPreferredUserBrowser { systemDefault, chrome, edge, safari };

constexpr std::array<json::RawCase<BrowserSensitiveFillPolicy>, 3> rawCases(BrowserSensitiveFillPolicy)
{
    return {{{BrowserSensitiveFillPolicy::never, "never"}, {BrowserSensitiveFillPolicy::askEveryTime, "ask_every_time"}, {BrowserSensitiveFillPolicy::approvedDomains, "approved_domains"}}};
}

constexpr std::array<json::RawCase<BrowserForegroundControlPolicy>, 3> rawCases(BrowserForegroundControlPolicy)
{
    return {{{BrowserForegroundControlPolicy::backgroundOnly, "background_only"}, {BrowserForegroundControlPolicy::askBeforeForeground, "ask_before_foreground"}, {BrowserForegroundControlPolicy::allowForegroundWhenNeeded, "allow_foreground_when_needed"}}};
}

constexpr std::array<json::RawCase<BrowserAutomationSessionMode>, 2> rawCases(BrowserAutomationSessionMode)
{
    return {{{BrowserAutomationSessionMode::userBrowser, "user_browser"}, {BrowserAutomationSessionMode::nuvloAutomationBrowser, "nuvlo_automation_browser"}}};
}

constexpr std::array<json::RawCase<BrowserPreferredUserBrowser>, 4> rawCases(BrowserPreferredUserBrowser)
{
    return {{{BrowserPreferredUserBrowser::systemDefault, "system_default"}, {BrowserPreferredUserBrowser::chrome, "chrome"}, {BrowserPreferredUserBrowser::edge, "edge"}, {BrowserPreferredUserBrowser::safari, "safari"}}};
}

struct BrowserAutomationSettings {
    BrowserSensitiveFillPolicy sensitiveFillPolicy = BrowserSensitiveFillPolicy::never;
    BrowserForegroundControlPolicy foregroundControlPolicy = BrowserForegroundControlPolicy::backgroundOnly;
    BrowserAutomationSessionMode defaultSessionMode = BrowserAutomationSessionMode::userBrowser;
    BrowserPreferredUserBrowser preferredUserBrowser = BrowserPreferredUserBrowser::systemDefault;
    std::vector<BrowserDomainApproval> approvedSensitiveFillDomains;
    bool showActionHighlights = false;
    bool recordBrowserActionTrace = false;
    bool allowVisualFallback = false;

    static constexpr auto fields()
    {
        using T = BrowserAutomationSettings;
        return json::fields(json::required("sensitive_fill_policy", &T::sensitiveFillPolicy),
                            json::required("foreground_control_policy", &T::foregroundControlPolicy),
                            json::required("default_session_mode", &T::defaultSessionMode),
                            json::required("preferred_user_browser", &T::preferredUserBrowser),
                            json::required("approved_sensitive_fill_domains", &T::approvedSensitiveFillDomains),
                            json::required("show_action_highlights", &T::showActionHighlights),
                            json::required("record_browser_action_trace", &T::recordBrowserActionTrace),
                            json::required("allow_visual_fallback", &T::allowVisualFallback));
    }
};

} // namespace nuvlo
