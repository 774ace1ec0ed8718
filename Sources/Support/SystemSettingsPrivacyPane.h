// The privacy panes of the system settings, and the URLs that open them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvlo {

class SystemSettingsPrivacyPane {
public:
    enum Case { privacy, microphone, accessibility, inputMonitoring, automation, screenRecording };

    constexpr SystemSettingsPrivacyPane(Case pane)
        : case_(pane)
    {
    }
    // The pane of a permission kind as the backend names it ("microphone", "apple_events", …),
    // compared exactly; nothing for another text. The privacy overview has no permission kind.
    static std::optional<SystemSettingsPrivacyPane> forPermissionKind(std::string_view permissionKind);

    Case paneCase() const { return case_; }
    // The pane's anchor in the privacy section ("Privacy_Microphone", …).
    std::string_view anchor() const;
    // "x-apple.systempreferences:com.apple.preference.security?" followed by the anchor.
    std::string url() const;

    bool operator==(const SystemSettingsPrivacyPane&) const = default;

private:
    Case case_;
};

} // namespace nuvlo
