// The status item's manager: the item and its menu, the features' states it shows, the dictation
// widget, the panels it opens, and the quit that asks the backend to shut down first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "App/StatusBar/StatusBarItem.h"
#include "App/StatusBar/StatusBarWindowCoordinator.h"
#include "App/Transcription/TranscriptionWindowController.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo::platform {
class StatusBar;
struct Notification;
} // namespace nuvlo::platform

namespace nuvlo {

class APIClient;
class HotkeyService;
class SettingsShellWindowController;
class WebSocketService;

class StatusBarManager : public std::enable_shared_from_this<StatusBarManager> {
public:
    // The manager of the program's status item: the coordinator and the dictation widget's
    // controller exist at once; the item and its menu appear on the next main-thread turn, and
    // the icon follows the hot-key and recording notifications from then on.
    static std::shared_ptr<StatusBarManager> make(std::shared_ptr<platform::StatusBar> statusBarProvider, APIClient* client,
                                                  HotkeyService* hotkeys,
                                                  std::shared_ptr<WebSocketService> webSocket = {});
    // Without a status bar (or before `make` starts it) there is no item, no menu and no
    // listener: only the states and the windows. The states are read through `client`, the hot
    // keys are `hotkeys` and the dictation widget talks over `webSocket`, the shared ones when
    // none is given.
    explicit StatusBarManager(std::shared_ptr<platform::StatusBar> statusBarProvider = {}, APIClient* client = nullptr,
                              HotkeyService* hotkeys = nullptr, std::shared_ptr<WebSocketService> webSocket = {});
    ~StatusBarManager();

    // The settings window the menu opens; the process's own when unset.
    std::function<SettingsShellWindowController&()> settingsWindow;

    std::shared_ptr<TranscriptionWindowController> transcriptionController;
    StatusBarWindowCoordinator windowCoordinator;
    StatusBarItem statusBarItem;

    // Every assignment is published, also when the value did not change.
    runtime::Observable<bool> isVoiceListenerEnabled{false};
    runtime::Observable<bool> isActivityCaptureEnabled{false};
    runtime::Observable<bool> isActivityCaptureActive{false};
    runtime::Observable<bool> isAmbientSuggestionsEnabled{false};
    runtime::Observable<bool> isAmbientSuggestionsRunning{false};
    runtime::Observable<bool> isMeetingDetectionEnabled{false};
    runtime::Observable<bool> isMeetingDetectionRunning{false};

    // Builds the status menu, attaches it to the item and sets the two switches.
    void setupMenu();
    // Each reads its feature's state from the backend into the flags, then refreshes the menu and
    // icon; a failed read changes nothing and reaches no caller.
    boost::asio::awaitable<void> loadInitialVoiceListenerState();
    // The settings and the status are asked for together; a failed settings read abandons the
    // status read.
    boost::asio::awaitable<void> refreshActivityCaptureState();
    boost::asio::awaitable<void> refreshAmbientSuggestionState();
    boost::asio::awaitable<void> refreshMeetingDetectionState();
    // Whether automatic capture is on, as the activity-capture pane stored it; off also ends the
    // active state.
    void updateActivityCaptureEnabledState(bool enabled);
    // At start-up, once: the "Voice Mode…" item follows the voice-mode phase, and voice mode
    // resumes when the backend says it was switched on.
    boost::asio::awaitable<void> startVoiceModeIntegration();
    // The menu's board action: the home board through the window coordinator.
    void openNuvloBoard();

    // The menu's items send their action's name here; false for a name the manager has no action for.
    bool performMenuAction(const std::string& action);
    // The actions, as the menu's items name them.
    void openNewSettings();
    void toggleHotkeys();
    void toggleVoiceListener();
    void toggleActivityCapture();
    void toggleMeetingDetection();
    void handleConversationAction();
    // Closes the dictation widget when it is open, otherwise opens it without recording.
    void toggleTranscriptionWidget();
    void openTranscriptionHistory();
    void showAudioFileUploader();
    void openAssistantSession();
    void openAgentTask();
    void openAmbientSuggestions();
    // The meeting window of the one meeting session.
    void openLiveTranscription();
    void openVoiceMode();
    void reportProblem();
    void reportProblemOnGitHub();
    // Marks the backend's shutdown, waits for its POST /shutdown (answer and failure ignored),
    // then asks the application to terminate.
    void quitApp();

    // Takes the status item off the status bar, its menu detached; nothing when there is none.
    // It finishes before it returns, so the termination can call it in its last moments.
    void disableStatusItem();

    // The menu updater, when there is a menu; then, for the second, the icon.
    void updateMenu();
    void refreshMenuAndIcon();

private:
    APIClient& client() const;
    HotkeyService& hotkeys() const;
    SettingsShellWindowController& settings() const;
    void start();
    void handleNotification(const platform::Notification& notification);
    void setRecordingState(bool isRecording);
    void spawnAction(std::string name, boost::asio::awaitable<void> (*action)(std::weak_ptr<StatusBarManager>));

    std::shared_ptr<platform::StatusBar> statusBarProvider_;
    APIClient* client_;
    HotkeyService* hotkeys_;
    std::vector<runtime::Subscription> cancellables_;
    runtime::TaskScope tasks_{"StatusBarManager"};
    bool voiceModeIntegrationStarted_ = false;
};

} // namespace nuvlo
