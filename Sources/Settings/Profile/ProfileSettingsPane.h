// The settings window's side of the profile pane: load, save, and the confirmed deletion of all
// personalisation data.
#pragma once

#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Services/Settings/LoadChangeOrder.h"
#include "Settings/Profile/ReactProfileFieldsPayload.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo::platform {
class Alert;
} // namespace nuvlo::platform

namespace nuvlo {

class ReactProfileSettingsWebView;

class ProfileSettingsPane final : public SettingsPaneOf<ProfileSettingsPane> {
public:
    explicit ProfileSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    boost::asio::awaitable<void> loadProfileSettingsAndSendInit();
    boost::asio::awaitable<void> saveProfileFields(std::string requestId, ReactProfileFieldsPayload fields);
    boost::asio::awaitable<void> presentClearProfileConfirmation(std::string requestId);
    static std::shared_ptr<platform::Alert> makeClearProfileConfirmationAlert();

    std::shared_ptr<ReactProfileSettingsWebView> profileWebView;
    // Loads read after the saves and deletions under way, and again when one begins while they
    // read: a late load never shows the profile a change replaced.
    LoadChangeOrder profileOrder_;
};

} // namespace nuvlo
