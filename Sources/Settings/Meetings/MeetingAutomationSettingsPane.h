// The meeting-automation pane: the ready handshake with its load generation, and every update run
// on the transcription settings and answered with a snapshot and whether the backend stored it.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactMeetingAutomationSettingsWebView;
class TranscriptionSettingsViewModel;

class MeetingAutomationSettingsPane final : public SettingsPaneOf<MeetingAutomationSettingsPane> {
public:
    explicit MeetingAutomationSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    void wireMeetingAutomationSettingsWebView(const std::shared_ptr<ReactMeetingAutomationSettingsWebView>& bridge);
    boost::asio::awaitable<void> loadMeetingAutomationSettingsAndSendInit();
    void performMeetingAutomationUpdate(const std::string& requestId,
                                        std::function<boost::asio::awaitable<bool>(TranscriptionSettingsViewModel&)> step);
    boost::asio::awaitable<void> answerMeetingAutomationUpdate(
        std::string requestId, std::function<boost::asio::awaitable<bool>(TranscriptionSettingsViewModel&)> step);

    std::shared_ptr<ReactMeetingAutomationSettingsWebView> meetingAutomationWebView;
    std::shared_ptr<TranscriptionSettingsViewModel> transcriptionAutomationViewModel;
    std::int64_t meetingAutomationLoadGeneration = 0;
};

} // namespace nuvlo
