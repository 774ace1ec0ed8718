// What the event socket asks of, and does to, the application's windows. The application
// installs its own at launch (`Installed<EventSocketWindows>`); until then every answer is that
// of no window and every action does nothing.
#pragma once

#include <optional>

#include <boost/asio/awaitable.hpp>

#include "Services/AgentTasks/AgentTaskFocusedRow.h"

namespace nuvlo {

class EventSocketWindows {
public:
    virtual ~EventSocketWindows() = default;

    // Whether the dictation widget or the writing assistant records.
    virtual bool windowRecords() const { return false; }
    // The focused row of the visible result surface; none while no surface shows or it reports none.
    virtual std::optional<AgentTaskFocusedRow> visibleFocusedRow() const { return std::nullopt; }

    // The backend's go-ahead for a voice capture, in the order it is offered: a capture panel
    // that waited for it (which stops waiting), the active panel's capture, the follow-up that
    // holds the lease, the focused result's chain; each false when there is none to take it.
    virtual bool consumeCapturePanelAcknowledgement() { return false; }
    virtual bool finishActiveCapture() { return false; }
    virtual bool completeFollowUpCapture() { return false; }
    virtual bool startFocusedFollowUp() { return false; }
    // Opens a capture panel from the status item, unless one shows.
    virtual void openCapturePanel() {}

    // The status item reads the activity capture's state again.
    virtual boost::asio::awaitable<void> refreshActivityCapture() { co_return; }
    // The model downloads changed: the download monitor polls at once.
    virtual void modelDownloadActivity() {}
};

} // namespace nuvlo
