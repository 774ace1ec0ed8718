// The application's windows as the services below it reach them: the hot keys, the event
// socket's questions and actions, the backend's native commands and the transcription settings'
// status refresh, and the home pane's opens and problem report. Each answer is read from the windows as they are at the call, through the
// application's delegate and the windows' owners.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Services/EventSocket/EventSocketWindows.h"
#include "Services/EventSocket/NativeCommandWindows.h"
#include "Services/Hotkeys/HotkeyWindows.h"
#include "Settings/ActivityCapture/ActivityCaptureStatusItem.h"
#include "Settings/ActivityCapture/HomeSettingsApplication.h"
#include "Settings/ProactiveSuggestions/AmbientSuggestionStatusItem.h"
#include "Settings/Transcription/MeetingDetectionStatusItem.h"

namespace nuvlo {

class SettingsShellWindowController;

class ApplicationWindows final : public HotkeyWindows,
                                 public EventSocketWindows,
                                 public NativeCommandWindows,
                                 public MeetingDetectionStatusItem,
                                 public ActivityCaptureStatusItem,
                                 public HomeSettingsApplication,
                                 public AmbientSuggestionStatusItem {
public:
    using SettingsWindow = std::function<SettingsShellWindowController&()>;

    // Native commands open `settingsWindow`, the shared settings window when none is given.
    explicit ApplicationWindows(SettingsWindow settingsWindow = {});

    // The hot keys.
    bool hasStatusItem() const override;
    std::shared_ptr<TranscriptionHotkeyControlling> dictation() const override;
    bool isCapturing() const override;
    void finishCapture() override;
    void cancelCapture() override;
    void openCapturePanelAwaitingAcknowledgement() override;
    void dismissCapturePanelAfterRejection() override;
    bool followUpRecords() const override;
    void cancelFollowUpCapture() override;
    bool assistantSessionRecords() const override;
    void stopAssistantSessionRecording() override;
    void cancelAssistantSession() override;
    boost::asio::awaitable<void> toggleAssistantSession(APIClient& client) override;
    void toggleConversationWidget() override;
    void toggleBoard() override;

    // Both the hot keys and the event socket.
    bool completeFollowUpCapture() override;
    bool startFocusedFollowUp() override;

    // The event socket.
    bool windowRecords() const override;
    std::optional<AgentTaskFocusedRow> visibleFocusedRow() const override;
    bool consumeCapturePanelAcknowledgement() override;
    bool finishActiveCapture() override;
    void openCapturePanel() override;
    boost::asio::awaitable<void> refreshActivityCapture() override;
    void modelDownloadActivity() override;

    // Native commands.
    void openSettings(std::optional<std::string> tab) override;
    void showTask(std::string taskId) override;

    // The transcription settings.
    boost::asio::awaitable<void> refreshMeetingDetectionState() override;

    // The proactive-suggestion settings.
    boost::asio::awaitable<void> refreshAmbientSuggestionState() override;

    // The activity-capture pane.
    void updateActivityCaptureEnabledState(bool enabled) override;

    // The home pane; both opens need the application's delegate.
    bool openSetupAssistant() override;
    bool openPowerUserGuide() override;
    boost::asio::awaitable<void> reportProblem(APIClient& client) override;

private:
    SettingsWindow settingsWindow_;
};

} // namespace nuvlo
