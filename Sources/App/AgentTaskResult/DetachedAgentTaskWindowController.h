// The window of one detached task chain: the result page showing only that chain, its follow-ups,
// the failed submissions, its presence towards the backend, and, for the validation fixture chain,
// the run-focus evidence. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/Geometry.h"
#include "Platform/Runtime/Subscription.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class AgentTaskResultFollowUpCapture;
class AgentTaskResultWebView;
class WindowCollapseController;
class WindowFillController;
class WindowKeyboardShortcuts;
struct AgentTaskValidationRunFocusState;

class DetachedAgentTaskWindowController final : public AppearanceRefreshable,
                                                public std::enable_shared_from_this<DetachedAgentTaskWindowController> {
public:
    static constexpr const char* evidenceFileName = "run-history-focus-state.json";

    DetachedAgentTaskWindowController(std::string rootTaskId, platform::Rect initialFrame,
                                      std::function<void(const std::string&)> onDismiss);
    ~DetachedAgentTaskWindowController() override;

    void show();
    void bringToFront();
    void refreshAppearance() override;
    void requestValidationRunState(const std::string& requestId);
    // Closes the window; its close takes the page and what it started down.
    void dismiss();

    const std::string& rootTaskId() const { return rootTaskId_; }
    std::string windowId() const { return "detached-agent-task-" + rootTaskId_; }
    const std::shared_ptr<platform::Window>& panel() const { return window_.window(); }
    const std::shared_ptr<AgentTaskResultWebView>& webView() const { return webView_; }
    const std::string& captureOwnerID() const { return captureOwnerID_; }
    const std::string& presentationOwnerID() const { return presentationOwnerID_; }

    // In a validation session, for the fixture chain.
    bool takesPartInValidation() const;
    void persistValidationRunFocusEvidence(const AgentTaskValidationRunFocusState& state);

private:
    void wireWebView(AgentTaskResultWebView& webView);
    void windowClosed();

    std::string rootTaskId_;
    platform::Rect initialFrame_;
    std::function<void(const std::string&)> onDismiss_;
    std::shared_ptr<AgentTaskResultWebView> webView_;
    std::unique_ptr<WindowCollapseController> collapseController_;
    std::unique_ptr<WindowFillController> fillController_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    std::string captureOwnerID_;
    std::string presentationOwnerID_;
    std::shared_ptr<AgentTaskResultFollowUpCapture> followUp_;
    runtime::Subscription windowEvents_;
    runtime::Subscription provisionalFailures_;
    PageWindowHost window_;
};

} // namespace nuvlo
