#include "Models/UpdateBrowserAutomationSettingsRequest.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

UpdateBrowserAutomationSettingsRequest UpdateBrowserAutomationSettingsRequest::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.sensitiveFillPolicy = object.optional<BrowserSensitiveFillPolicy>("sensitive_fill_policy"),
            .foregroundControlPolicy = object.optional<BrowserForegroundControlPolicy>("foreground_control_policy"),
            .defaultSessionMode = object.optional<BrowserAutomationSessionMode>("default_session_mode"),
            .preferredUserBrowser = object.optional<BrowserPreferredUserBrowser>("preferred_user_browser"),
            .showActionHighlights = object.optional<bool>("show_action_highlights"),
            .recordBrowserActionTrace = object.optional<bool>("record_browser_action_trace"),
            .allowVisualFallback = object.optional<bool>("allow_visual_fallback")};
}

boost::json::value UpdateBrowserAutomationSettingsRequest::encode(const json::Encoder& out) const
{
    return out.object()
        .field("sensitive_fill_policy", sensitiveFillPolicy)
        .field("foreground_control_policy", foregroundControlPolicy)
        .field("default_session_mode", defaultSessionMode)
        .field("preferred_user_browser", preferredUserBrowser)
        .field("show_action_highlights", showActionHighlights)
        .field("record_browser_action_trace", recordBrowserActionTrace)
        .field("allow_visual_fallback", allowVisualFallback)
        .finish();
}

} // namespace nuvlo
