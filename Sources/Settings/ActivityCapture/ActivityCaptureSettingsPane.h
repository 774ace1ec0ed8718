// The settings window's wiring of the activity-capture pane: its load, intents and the two
// confirmations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo::platform {
class Alert;
} // namespace nuvlo::platform

namespace nuvlo {

class ReactActivityCaptureSettingsWebView;
class ActivityCaptureSettingsViewModel;
class APIClient;
class WebSocketService;

class ActivityCaptureSettingsPane final : public SettingsPaneOf<ActivityCaptureSettingsPane> {
public:
    ActivityCaptureSettingsPane(SettingsPaneHost& host, const std::shared_ptr<WebSocketService>& eventSocket);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

    // The home pane shows and changes the same settings.
    const std::shared_ptr<ActivityCaptureSettingsViewModel>& viewModel() const { return activityCaptureViewModel; }

private:
    static std::shared_ptr<ActivityCaptureSettingsViewModel> makeActivityCaptureViewModel(
        APIClient& client, const std::shared_ptr<WebSocketService>& eventSocket);
    boost::asio::awaitable<void> loadActivityCaptureSettingsAndSendInit();
    using ActivityCaptureApply = std::function<boost::asio::awaitable<void>(ActivityCaptureSettingsViewModel&)>;
    // Runs `apply` in a task, then answers with a snapshot, the status, the progress and the intent's result.
    void performActivityCaptureUpdate(const std::string& requestId, ActivityCaptureApply apply);
    boost::asio::awaitable<void> runActivityCaptureUpdate(std::string requestId, ActivityCaptureApply apply);
    // Asks first; "canceled" unless the user confirms, then `apply` goes the update path.
    boost::asio::awaitable<void> presentActivityCaptureConfirmation(std::string requestId, std::shared_ptr<platform::Alert> alert,
                                                                    ActivityCaptureApply apply);
    static std::shared_ptr<platform::Alert> makeClearActivityCaptureBacklogConfirmationAlert();
    static std::shared_ptr<platform::Alert> makeClearAllCapturesConfirmationAlert();
    void wireActivityCaptureSettingsIntents(ReactActivityCaptureSettingsWebView& bridge);

    std::shared_ptr<ReactActivityCaptureSettingsWebView> activityCaptureWebView;
    std::shared_ptr<ActivityCaptureSettingsViewModel> activityCaptureViewModel;
    std::int64_t activityCaptureLoadGeneration = 0;
};

} // namespace nuvlo
