#include "Settings/Transcription/CloudTranscriptionSettingsPane.h"

#include "Services/Transcription/CloudTranscriptionAPI.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Settings/Transcription/ReactCloudTranscriptionWebView.h"

namespace nuvlo {

CloudTranscriptionSettingsPane::CloudTranscriptionSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
{
}

void CloudTranscriptionSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    cloudTranscriptionWebView = SettingsPaneBridge::make<ReactCloudTranscriptionWebView>(webView);
    const auto& bridge = cloudTranscriptionWebView;
    bridge->onReady = weakly([](CloudTranscriptionSettingsPane& self) {
        self.startTask("cloud transcription load", self.loadCloudTranscriptionAndSendState());
    });
    bridge->onRequestUpdateSettings = weakly(
        [](CloudTranscriptionSettingsPane& self, const std::string& requestId, const boost::json::object& patch) {
            self.startTask("cloud transcription update", self.runCloudTranscriptionIntent(requestId, "PUT", "/settings", patch));
        });
    bridge->onRequestSaveKey = weakly([](CloudTranscriptionSettingsPane& self, const std::string& requestId,
                                         const std::string& provider, const std::string& key) {
        self.startTask("cloud transcription key",
                       self.runCloudTranscriptionIntent(requestId, "PUT", "/keys/" + provider, boost::json::object{{"api_key", key}}));
    });
    bridge->onRequestRemoveKey =
        weakly([](CloudTranscriptionSettingsPane& self, const std::string& requestId, const std::string& provider) {
            self.startTask("cloud transcription key removal",
                           self.runCloudTranscriptionIntent(requestId, "DELETE", "/keys/" + provider, std::nullopt));
        });
    bridge->onRequestCheck =
        weakly([](CloudTranscriptionSettingsPane& self, const std::string& requestId, const std::string& provider) {
            self.startTask("cloud transcription check", self.runCloudTranscriptionCheck(requestId, provider));
        });
}

void CloudTranscriptionSettingsPane::detach()
{
    detachBridge(cloudTranscriptionWebView);
}

boost::asio::awaitable<void> CloudTranscriptionSettingsPane::loadCloudTranscriptionAndSendState()
{
    std::function<boost::asio::awaitable<CloudTranscriptionOutcome>()> read = [this] {
        return sendCloudTranscriptionRequest(client_, "GET", "", std::nullopt);
    };
    auto loading = cloudTranscriptionOrder.load(std::move(read));
    const auto outcome = co_await std::move(loading);
    if (!cloudTranscriptionWebView)
        co_return;
    if (outcome.isSuccess())
        cloudTranscriptionWebView->sendState(outcome.object());
    else
        cloudTranscriptionWebView->sendLoadError(outcome.message());
}

boost::asio::awaitable<void> CloudTranscriptionSettingsPane::runCloudTranscriptionIntent(std::string requestId, std::string method,
                                                                                      std::string path,
                                                                                      std::optional<boost::json::object> body)
{
    const auto underWay = cloudTranscriptionOrder.beginChange();
    auto turn = co_await cloudTranscriptionRequests.wait();
    auto request = sendCloudTranscriptionRequest(client_, std::move(method), std::move(path), std::move(body));
    const auto outcome = co_await std::move(request);
    if (!cloudTranscriptionWebView)
        co_return;
    if (outcome.isSuccess()) {
        cloudTranscriptionWebView->sendState(outcome.object());
        if (cloudTranscriptionWebView)
            cloudTranscriptionWebView->sendIntentResult(requestId, "success");
    } else {
        cloudTranscriptionWebView->sendIntentResult(requestId, "error", outcome.message());
    }
}

boost::asio::awaitable<void> CloudTranscriptionSettingsPane::runCloudTranscriptionCheck(std::string requestId, std::string provider)
{
    auto turn = co_await cloudTranscriptionRequests.wait();
    auto request = sendCloudTranscriptionRequest(client_, "POST", "/check", boost::json::object{{"provider", provider}});
    const auto outcome = co_await std::move(request);
    if (!cloudTranscriptionWebView)
        co_return;
    if (!outcome.isSuccess()) {
        cloudTranscriptionWebView->sendIntentResult(requestId, "error", outcome.message());
        co_return;
    }
    const auto* ok = outcome.object().if_contains("ok");
    const auto* message = outcome.object().if_contains("message");
    const bool passed = ok && ok->is_bool() && ok->get_bool();
    std::optional<std::string> text;
    if (message && message->is_string())
        text = std::string(message->get_string());
    cloudTranscriptionWebView->sendIntentResult(requestId, passed ? "success" : "error", text);
}

} // namespace nuvlo
