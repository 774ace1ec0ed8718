#include "Support/SystemSettingsPrivacyPane.h"

#include <array>

namespace nuvlo {

namespace {

struct PaneEntry {
    SystemSettingsPrivacyPane::Case pane;
    std::string_view anchor;
    std::string_view permissionKind; // empty: none
};

// In the order of the cases.
constexpr std::array<PaneEntry, 6> panes{{
    {SystemSettingsPrivacyPane::privacy, "Privacy", ""},
    {SystemSettingsPrivacyPane::microphone, "Privacy_Microphone", "microphone"},
    {SystemSettingsPrivacyPane::accessibility, "Privacy_Accessibility", "accessibility"},
    {SystemSettingsPrivacyPane::inputMonitoring, "Privacy_ListenEvent", "input_monitoring"},
    {SystemSettingsPrivacyPane::automation, "Privacy_Automation", "apple_events"},
    {SystemSettingsPrivacyPane::screenRecording, "Privacy_ScreenCapture", "screen_recording"},
}};

} // namespace

std::optional<SystemSettingsPrivacyPane> SystemSettingsPrivacyPane::forPermissionKind(std::string_view permissionKind)
{
    for (const auto& entry : panes)
        if (!entry.permissionKind.empty() && entry.permissionKind == permissionKind)
            return SystemSettingsPrivacyPane(entry.pane);
    return std::nullopt;
}

std::string_view SystemSettingsPrivacyPane::anchor() const { return panes.at(std::size_t(case_)).anchor; }

std::string SystemSettingsPrivacyPane::url() const
{
    return "x-apple.systempreferences:com.apple.preference.security?" + std::string(anchor());
}

} // namespace nuvlo
