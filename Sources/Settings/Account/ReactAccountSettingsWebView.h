// The account pane's bridge on the settings web view: sign-in, registration, the browser
// sign-in, sign-out, the API-key preference and account deletion from the page, and the pane's
// state to it. Texts are passed on exactly as the page sent them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

struct AccountSettingsViewModel;

class ReactAccountSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloAccountSettingsBridge";

    std::function<void(const std::string& requestId, const std::string& email, const std::string& password)> onRequestLogin;
    std::function<void(const std::string& requestId, const std::string& email, const std::string& password,
                       const std::string& confirmPassword)>
        onRequestSignup;
    std::function<void(const std::string& requestId)> onRequestGoogleSignIn;
    std::function<void(const std::string& requestId)> onRequestSignOut;
    std::function<void(const std::string& requestId, const std::string& preference)> onRequestSetApiKeyPreference;
    std::function<void(const std::string& requestId)> onRequestDeleteAccount;

    void sendInit(const AccountSettingsViewModel& viewModel) const;
    void sendSnapshot(const AccountSettingsViewModel& viewModel) const;

    // The account fields, the preference, and the usage with its texts; the models in code-point
    // order of their names, each with its cost only.
    static Body statePayload(const AccountSettingsViewModel& viewModel);

private:
    friend class SettingsPaneBridge;
    explicit ReactAccountSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler), VersionRule::wholePartOne)
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
