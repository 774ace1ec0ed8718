// The command-security pane's bridge on the settings web view: policy changes and whitelist
// additions, edits and removals from the page, and the pane's state to it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Settings/Permissions/PermissionsCommandSecurityPatch.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class PermissionsSettingsViewModel;

class ReactPermissionsCommandSecurityWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloPermissionsCommandSecurityBridge";

    std::function<void(const std::string& requestId, const PermissionsCommandSecurityPatch& patch)>
        onRequestUpdateApprovalSetting;
    // A missing description reads as empty.
    std::function<void(const std::string& requestId, const std::string& pattern, const std::string& patternType,
                       const std::string& description)>
        onRequestAddWhitelistPattern;
    std::function<void(const std::string& requestId, const std::string& id, const std::string& pattern,
                       const std::string& patternType, const std::string& description)>
        onRequestUpdateWhitelistPattern;
    std::function<void(const std::string& requestId, const std::string& id)> onRequestDeleteWhitelistPattern;

    void sendInit(const PermissionsSettingsViewModel& viewModel) const;
    void sendSnapshot(const PermissionsSettingsViewModel& viewModel) const;

    // "isLoading", "error" (null without one), "approvalSettings" (null without) and
    // "whitelistPatterns", as the model holds them now; dates as "…Z" to the second.
    static Body statePayload(const PermissionsSettingsViewModel& viewModel);

private:
    friend class SettingsPaneBridge;
    explicit ReactPermissionsCommandSecurityWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
