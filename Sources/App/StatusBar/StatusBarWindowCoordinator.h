// Opens the status item's panels; here, the agent-task capture panel and the board.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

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

    // Hides the board when it is the key window, otherwise opens it (and makes it the key window).
    void toggleNuvloBoard();
    bool isNuvloBoardVisible() const { return isNuvloBoardVisible_; }
    bool isNuvloBoardKeyWindow() const { return isNuvloBoardKeyWindow_; }
    // Another window becomes the key window.
    void nuvloBoardResignedKey() { isNuvloBoardKeyWindow_ = false; }

private:
    std::shared_ptr<AgentTaskCaptureInputWindowController> captureController_;
    bool isNuvloBoardVisible_ = false;
    bool isNuvloBoardKeyWindow_ = false;
};

} // namespace nuvlo
