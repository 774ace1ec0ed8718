// The settings window's wiring of the contacts pane: the backend's access state, and the switch,
// which asks the backend for the access before it allows the contacts. A load reads after the
// switch's changes under way, and again when one begins meanwhile.
#pragma once

#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Services/Settings/LoadChangeOrder.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactMacContactsSettingsWebView;
struct ReactMacContactsSettingsUpdateRequest;

class ContactsSettingsPane final : public SettingsPaneOf<ContactsSettingsPane> {
public:
    explicit ContactsSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    boost::asio::awaitable<void> loadMacContactsAndSendInit();
    // Outlives the window's close, so the behaviour cache holds what the backend took; answers the
    // page that asked.
    boost::asio::awaitable<void> updateMacContactsEnabled(ReactMacContactsSettingsUpdateRequest request);

    std::shared_ptr<ReactMacContactsSettingsWebView> macContactsSettingsWebView;
    LoadChangeOrder macContactsOrder_;
};

} // namespace nuvlo
