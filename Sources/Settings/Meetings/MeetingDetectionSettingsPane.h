// The meeting-detection pane: the ready handshake with its load generation, and every update run on
// the detection model and answered with a snapshot and its result, judged by the model's status
// text. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactMeetingDetectionSettingsWebView;
class MeetingDetectionSettingsViewModel;

class MeetingDetectionSettingsPane final : public SettingsPaneOf<MeetingDetectionSettingsPane> {
public:
    explicit MeetingDetectionSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

    // The home pane shows and changes the same detection settings.
    const std::shared_ptr<MeetingDetectionSettingsViewModel>& detectionViewModel() const { return meetingDetectionViewModel; }

private:
    void wireMeetingDetectionSettingsWebView(const std::shared_ptr<ReactMeetingDetectionSettingsWebView>& bridge);
    boost::asio::awaitable<void> loadMeetingDetectionSettingsAndSendInit();
    void performMeetingDetectionUpdate(const std::string& requestId,
                                       std::function<boost::asio::awaitable<void>(MeetingDetectionSettingsViewModel&)> step);
    boost::asio::awaitable<void> answerMeetingDetectionUpdate(
        std::string requestId, std::function<boost::asio::awaitable<void>(MeetingDetectionSettingsViewModel&)> step);

    std::shared_ptr<ReactMeetingDetectionSettingsWebView> meetingDetectionWebView;
    std::shared_ptr<MeetingDetectionSettingsViewModel> meetingDetectionViewModel;
    std::int64_t meetingDetectionLoadGeneration = 0;
};

} // namespace nuvlo
