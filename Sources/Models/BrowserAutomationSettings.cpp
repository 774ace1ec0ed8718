#include "Models/BrowserAutomationSettings.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

BrowserAutomationSettings BrowserAutomationSettings::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.sensitiveFillPolicy = object.required<BrowserSensitiveFillPolicy>("sensitive_fill_policy"),
            .foregroundControlPolicy = object.required<BrowserForegroundControlPolicy>("foreground_control_policy"),
            .defaultSessionMode = object.required<BrowserAutomationSessionMode>("default_session_mode"),
            .preferredUserBrowser = object.required<BrowserPreferredUserBrowser>("preferred_user_browser"),
            .approvedSensitiveFillDomains =
                object.required<std::vector<BrowserDomainApproval>>("approved_sensitive_fill_domains"),
            .showActionHighlights = object.required<bool>("show_action_highlights"),
            .recordBrowserActionTrace = object.required<bool>("record_browser_action_trace"),
            .allowVisualFallback = object.required<bool>("allow_visual_fallback")};
}

boost::json::value BrowserAutomationSettings::encode(const json::Encoder& out) const
{
    return out.object()
        .field("sensitive_fill_policy", sensitiveFillPolicy)
        .field("foreground_control_policy", foregroundControlPolicy)
        .field("default_session_mode", defaultSessionMode)
        .field("preferred_user_browser", preferredUserBrowser)
        .field("approved_sensitive_fill_domains", approvedSensitiveFillDomains)
        .field("show_action_highlights", showActionHighlights)
        .field("record_browser_action_trace", recordBrowserActionTrace)
        .field("allow_visual_fallback", allowVisualFallback)
        .finish();
}

} // namespace nuvlo
