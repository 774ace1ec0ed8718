// The settings window's side of the cloud-transcription pane: the backend's state relayed to the
// page, and every change or provider check sent in its turn, one at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Services/Settings/LoadChangeOrder.h"
#include "Services/Settings/SerialQueue.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactCloudTranscriptionWebView;

class CloudTranscriptionSettingsPane final : public SettingsPaneOf<CloudTranscriptionSettingsPane> {
public:
    explicit CloudTranscriptionSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    boost::asio::awaitable<void> loadCloudTranscriptionAndSendState();
    boost::asio::awaitable<void> runCloudTranscriptionIntent(std::string requestId, std::string method, std::string path,
                                                             std::optional<boost::json::object> body);
    boost::asio::awaitable<void> runCloudTranscriptionCheck(std::string requestId, std::string provider);

    std::shared_ptr<ReactCloudTranscriptionWebView> cloudTranscriptionWebView;
    // The pane's changes and provider checks reach the backend one at a time, in the order asked.
    SerialQueue cloudTranscriptionRequests;
    // Loads read after the changes asked for, and again when one is asked while they read: a late
    // load never shows the state a change replaced.
    LoadChangeOrder cloudTranscriptionOrder;
};

} // namespace nuvlo
