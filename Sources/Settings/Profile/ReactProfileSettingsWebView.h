// The profile pane's bridge: the personalisation profile, its save, and the request to delete
// all personalisation data.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Models/UserProfile.h"
#include "Settings/Profile/ReactProfileFieldsPayload.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactProfileSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloProfileSettingsBridge";

    std::function<void(const std::string& requestId, const ReactProfileFieldsPayload&)> onSaveProfile;
    std::function<void(const std::string& requestId)> onRequestClearProfile;

    void sendInit(const UserProfile& profile) const;
    void sendSnapshot(const UserProfile& profile) const;

private:
    friend class SettingsPaneBridge;
    explicit ReactProfileSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
