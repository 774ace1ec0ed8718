// What the hot keys do to the application's windows. The application installs its own at launch
// (`Installed<HotkeyWindows>`); until then every answer is that of no window and every action
// does nothing.
#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>

#include "Services/Hotkeys/TranscriptionHotkeyControlling.h"

namespace nuvlo {

class APIClient;

class HotkeyWindows {
public:
    virtual ~HotkeyWindows() = default;

    // Whether the status item is up; the dictation widget and the capture panel belong to it.
    virtual bool hasStatusItem() const { return false; }
    // The status item's dictation widget.
    virtual std::shared_ptr<TranscriptionHotkeyControlling> dictation() const { return nullptr; }

    // The agent-task capture panel the status item opened, while it captures.
    virtual bool isCapturing() const { return false; }
    virtual void finishCapture() {}
    virtual void cancelCapture() {}
    // A new capture panel, unless one shows, waiting for the backend's acknowledgement.
    virtual void openCapturePanelAwaitingAcknowledgement() {}
    // The active capture panel closes when it still waits for the acknowledgement.
    virtual void dismissCapturePanelAfterRejection() {}

    // The follow-up capture of a result window: whether one records, finishing it (false when
    // none records) and cancelling it.
    virtual bool followUpRecords() const { return false; }
    virtual bool completeFollowUpCapture() { return false; }
    virtual void cancelFollowUpCapture() {}
    // Continues the focused result's chain; false when no focused result takes a follow-up.
    virtual bool startFocusedFollowUp() { return false; }

    // The writing assistant.
    virtual bool assistantSessionRecords() const { return false; }
    virtual void stopAssistantSessionRecording() {}
    virtual void cancelAssistantSession() {}
    // A press of its hot key: stop the instruction, refine a finished draft or start anew.
    virtual boost::asio::awaitable<void> toggleAssistantSession(APIClient&) { co_return; }

    virtual void toggleConversationWidget() {}
    virtual void toggleBoard() {}
};

} // namespace nuvlo
