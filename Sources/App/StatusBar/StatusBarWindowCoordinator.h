// Opens, and keeps alive, the windows the status menu, the hot keys and other windows ask for: the
// agent-task capture panel, the home board with its detached tab windows, and the one meeting
// session coordinator. Each is made on first use and then kept. Main thread only.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {
struct DetectedMeetingInfo;
}

namespace nuvlo::meeting {
class MeetingSessionCoordinator;
}

namespace nuvlo {

class APIClient;
class AgentTaskCaptureInputWindowController;
class DetachedNuvloBoardTabWindowManager;
class NuvloBoardWindowController;

class StatusBarWindowCoordinator {
public:
    static constexpr auto acknowledgementWait = std::chrono::seconds(5);

    // The meeting session asks `client`, the shared one when none is given.
    explicit StatusBarWindowCoordinator(APIClient* client = nullptr);
    ~StatusBarWindowCoordinator();
    StatusBarWindowCoordinator(const StatusBarWindowCoordinator&) = delete;
    StatusBarWindowCoordinator& operator=(const StatusBarWindowCoordinator&) = delete;

    // Nothing when a capture panel is showing; otherwise a new panel for the task id, waiting
    // `acknowledgementWait` for the backend's acknowledgement when asked to.
    void showAgentTaskCaptureWidget(std::optional<std::string> preGeneratedAgentTaskId,
                                    bool awaitingBackendAcknowledgment);

    const std::shared_ptr<AgentTaskCaptureInputWindowController>& captureController() const { return captureController_; }

    // The audio-file upload window; without the program's delegate only a line on standard output.
    void showAudioFileUploader();

    // Shows the main board, then tells it which tabs are detached.
    void openNuvloBoard();
    // Hides the board when it is the key window (keeping it), otherwise opens it.
    void toggleNuvloBoard();
    // The detached tab window for `tabId`, navigated to a task's origin.
    void openNuvloBoardAgentTaskOriginTab(const std::string& tabId, const std::string& originType,
                                          const std::string& originId);
    // The one meeting session coordinator, made on first use.
    std::shared_ptr<meeting::MeetingSessionCoordinator> meetingSessionCoordinator();
    // A detected meeting: armed for its application, or, for a calendar call to join with no
    // application, recorded at once.
    void showLiveTranscriptionWindow(const DetectedMeetingInfo& info);

    const std::shared_ptr<NuvloBoardWindowController>& nuvloBoardWindowController() const { return nuvloBoardWindowController_; }
    DetachedNuvloBoardTabWindowManager* detachedNuvloBoardTabWindowManager() const { return detachedTabWindowManager_.get(); }
    const std::shared_ptr<meeting::MeetingSessionCoordinator>& meetingSessionCoordinatorStorage() const
    {
        return meetingSessionCoordinatorStorage_;
    }

    // Returns at once; on the next turn the meeting window shows and, when the session has a
    // view model by then, selects the meeting.
    void openMeetingWorkspace(std::string meetingId);
    // The end of an application meeting: stops the recording it started by itself for
    // `endedBundleID`, with the actions after a stop, unless the user dismissed the automatic end.
    // True when it stopped one.
    bool finalizeLiveTranscription(const std::string& endedBundleID);

private:
    DetachedNuvloBoardTabWindowManager& detachedTabWindowManager();

    APIClient* client_;
    std::shared_ptr<AgentTaskCaptureInputWindowController> captureController_;
    std::shared_ptr<NuvloBoardWindowController> nuvloBoardWindowController_;
    std::unique_ptr<DetachedNuvloBoardTabWindowManager> detachedTabWindowManager_;
    std::shared_ptr<meeting::MeetingSessionCoordinator> meetingSessionCoordinatorStorage_;
    // Tasks reach the coordinator only while this lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    runtime::TaskScope tasks_{"StatusBarWindowCoordinator"};
};

} // namespace nuvlo
