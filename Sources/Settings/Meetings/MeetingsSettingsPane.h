// The settings window's side of the meeting-detection and meeting-automation panes: the ready
// handshake with its load generation, and every update answered with a snapshot and its result.
// an update runs `step` on the model and is judged by its status text.
// an update's `step` answers whether the backend stored it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactMeetingDetectionSettingsWebView;
class ReactMeetingAutomationSettingsWebView;
class MeetingDetectionSettingsViewModel;
class TranscriptionSettingsViewModel;

class MeetingsSettingsPane final : public SettingsPaneOf<MeetingsSettingsPane> {
public:
    explicit MeetingsSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

    // The home pane shows and changes the same detection settings.
    const std::shared_ptr<MeetingDetectionSettingsViewModel>& detectionViewModel() const { return meetingDetectionViewModel; }

private:
    void wireMeetingAutomationSettingsWebView(const std::shared_ptr<ReactMeetingAutomationSettingsWebView>& bridge);
    void wireMeetingDetectionSettingsWebView(const std::shared_ptr<ReactMeetingDetectionSettingsWebView>& bridge);
    boost::asio::awaitable<void> loadMeetingDetectionSettingsAndSendInit();
    void performMeetingDetectionUpdate(const std::string& requestId,
                                       std::function<boost::asio::awaitable<void>(MeetingDetectionSettingsViewModel&)> step);
    boost::asio::awaitable<void> answerMeetingDetectionUpdate(
        std::string requestId, std::function<boost::asio::awaitable<void>(MeetingDetectionSettingsViewModel&)> step);
    boost::asio::awaitable<void> loadMeetingAutomationSettingsAndSendInit();
    void performMeetingAutomationUpdate(const std::string& requestId,
                                        std::function<boost::asio::awaitable<bool>(TranscriptionSettingsViewModel&)> step);
    boost::asio::awaitable<void> answerMeetingAutomationUpdate(
        std::string requestId, std::function<boost::asio::awaitable<bool>(TranscriptionSettingsViewModel&)> step);

    std::shared_ptr<ReactMeetingDetectionSettingsWebView> meetingDetectionWebView;
    std::shared_ptr<ReactMeetingAutomationSettingsWebView> meetingAutomationWebView;
    std::shared_ptr<MeetingDetectionSettingsViewModel> meetingDetectionViewModel;
    std::int64_t meetingDetectionLoadGeneration = 0;
    std::shared_ptr<TranscriptionSettingsViewModel> transcriptionAutomationViewModel;
    std::int64_t meetingAutomationLoadGeneration = 0;
};

} // namespace nuvlo
