// A partial update of the browser automation settings: only the fields set are sent.
#pragma once

#include <optional>

#include "Models/BrowserAutomationSettings.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct UpdateBrowserAutomationSettingsRequest {
    std::optional<BrowserSensitiveFillPolicy> sensitiveFillPolicy;
    std::optional<BrowserForegroundControlPolicy> foregroundControlPolicy;
    std::optional<BrowserAutomationSessionMode> defaultSessionMode;
    std::optional<BrowserPreferredUserBrowser> preferredUserBrowser;
    std::optional<bool> showActionHighlights;
    std::optional<bool> recordBrowserActionTrace;
    std::optional<bool> allowVisualFallback;

    static constexpr auto fields()
    {
        using T = UpdateBrowserAutomationSettingsRequest;
        return json::fields(json::optional("sensitive_fill_policy", &T::sensitiveFillPolicy),
                            json::optional("foreground_control_policy", &T::foregroundControlPolicy),
                            json::optional("default_session_mode", &T::defaultSessionMode),
                            json::optional("preferred_user_browser", &T::preferredUserBrowser),
                            json::optional("show_action_highlights", &T::showActionHighlights),
                            json::optional("record_browser_action_trace", &T::recordBrowserActionTrace),
                            json::optional("allow_visual_fallback", &T::allowVisualFallback));
    }

    friend bool operator==(const UpdateBrowserAutomationSettingsRequest&,
                           const UpdateBrowserAutomationSettingsRequest&) = default;
};

} // namespace nuvlo
