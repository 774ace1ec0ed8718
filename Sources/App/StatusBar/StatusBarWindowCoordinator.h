// Opens the status item's panels; here, the agent-task capture panel and the board.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nuvlo {

class AgentTaskCaptureInputWindowController;

class StatusBarWindowCoordinator {
public:
    static constexpr auto acknowledgementWait = std::chrono::seconds(5);

    // Nothing when a capture panel is showing; otherwise a new panel for the task id, waiting
    // `acknowledgementWait` for the backend's acknowledgement when asked to.
    void showAgentTaskCaptureWidget(std::optional<std::string> preGeneratedAgentTaskId,
                                    bool awaitingBackendAcknowledgment);

    const std::shared_ptr<AgentTaskCaptureInputWindowController>& captureController() const { return captureController_; }

    // The audio-file upload window; without the program's delegate only a line on standard output.
    void showAudioFileUploader();

    // Hides the board when it is the key window, otherwise opens it (and makes it the key window).
    void toggleNuvloBoard();
    bool isNuvloBoardVisible() const { return isNuvloBoardVisible_; }
    bool isNuvloBoardKeyWindow() const { return isNuvloBoardKeyWindow_; }
    // Another window becomes the key window.
    void nuvloBoardResignedKey() { isNuvloBoardKeyWindow_ = false; }

    // The board's detached tab window for `tabId` showing a task's origin; the meeting window
    // selecting a meeting. Neither window exists yet: the requests are kept.
    struct OriginTabRequest {
        std::string tabId;
        std::string originType;
        std::string originId;
        bool operator==(const OriginTabRequest&) const = default;
    };
    void openNuvloBoardAgentTaskOriginTab(std::string tabId, std::string originType, std::string originId)
    {
        originTabRequests.push_back({std::move(tabId), std::move(originType), std::move(originId)});
    }
    void openMeetingWorkspace(std::string meetingId) { meetingWorkspaceRequests.push_back(std::move(meetingId)); }
    std::vector<OriginTabRequest> originTabRequests;
    std::vector<std::string> meetingWorkspaceRequests;

private:
    std::shared_ptr<AgentTaskCaptureInputWindowController> captureController_;
    bool isNuvloBoardVisible_ = false;
    bool isNuvloBoardKeyWindow_ = false;
};

} // namespace nuvlo
