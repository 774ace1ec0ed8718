// The status item's manager: the item and its menu, the features' states it shows, the dictation
// widget, the panels it opens, and the quit that asks the backend to shut down first.
#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>

#include "App/StatusBar/StatusBarItem.h"
#include "App/StatusBar/StatusBarWindowCoordinator.h"
#include "App/Transcription/TranscriptionWindowController.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo::platform {
class StatusBar;
}

namespace nuvlo {

class APIClient;

class StatusBarManager {
public:
    // The menu's disabled notice that the program is still starting up.
    static constexpr int startupNoticeTag = 117;
    static constexpr const char* startupNoticeTitle =
        "Nuvlo is still starting up. Hot keys and voice turn on when it is ready.";

    // Puts the status item with its menu on `statusBarProvider`; without one there is no item.
    // The states are read through `client`, the shared client when none is given.
    explicit StatusBarManager(std::shared_ptr<platform::StatusBar> statusBarProvider = {}, APIClient* client = nullptr);
    ~StatusBarManager();

    std::shared_ptr<TranscriptionWindowController> transcriptionController =
        std::make_shared<TranscriptionWindowController>();
    StatusBarWindowCoordinator windowCoordinator;
    StatusBarItem statusBarItem;

    // Closes the dictation widget when it is open, otherwise opens it without recording.
    void toggleTranscriptionWidget();

    runtime::Observable<bool> isVoiceListenerEnabled{false};
    runtime::Observable<bool> isActivityCaptureEnabled{false};
    runtime::Observable<bool> isActivityCaptureActive{false};
    runtime::Observable<bool> isAmbientSuggestionsEnabled{false};
    runtime::Observable<bool> isAmbientSuggestionsRunning{false};
    runtime::Observable<bool> isMeetingDetectionEnabled{false};
    runtime::Observable<bool> isMeetingDetectionRunning{false};

    // Each reads its feature's state from the backend into the flags and redraws the icon; a
    // failed read changes nothing and reaches no caller.
    boost::asio::awaitable<void> loadInitialVoiceListenerState();
    boost::asio::awaitable<void> refreshActivityCaptureState();
    boost::asio::awaitable<void> refreshAmbientSuggestionState();
    boost::asio::awaitable<void> refreshMeetingDetectionState();
    // Whether automatic capture is on, as the activity-capture pane stored it; off also ends the
    // active state. The menu is rebuilt when there is one, and the icon redrawn.
    void updateActivityCaptureEnabledState(bool enabled);
    // At start-up, once: voice mode resumes when the backend says it was switched on.
    boost::asio::awaitable<void> startVoiceModeIntegration();
    // The menu's voice-mode action: the voice panel.
    void openVoiceMode();
    // The menu's board action: the home board through the window coordinator.
    void openNuvloBoard();

    // Takes the status item off the status bar, its menu detached; nothing when there is none.
    // It finishes before it returns, so the termination can call it in its last moments.
    void disableStatusItem();
    // Marks the backend's shutdown, waits for its POST /shutdown (answer and failure ignored),
    // then asks the application to terminate.
    void quitApp();

private:
    APIClient& client() const;
    void buildMenu();

    std::shared_ptr<platform::StatusBar> statusBarProvider_;
    APIClient* client_;
    runtime::TaskScope tasks_{"StatusBarManager"};
    bool voiceModeIntegrationStarted_ = false;
};

} // namespace nuvlo
