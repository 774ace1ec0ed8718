// The floating result widget: at most one, shared. It builds its window where the caller asks,
// hosts the result page, holds commands until the page is ready, resizes, collapses and fills its
// window as the page asks, cancels running tasks, runs follow-ups, shows failed submissions, and
// tells the presentation coordinator, the detached-window manager and the backend that it is
// open. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/AgentTaskResult/AgentTaskResultCommandQueue.h"
#include "App/AgentTaskResult/AgentTaskResultDetachedRootsObserver.h"
#include "App/AgentTaskResult/AgentTaskResultResizeRequest.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/AgentTasks/AgentTaskFocusedRow.h"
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

class AgentTaskResultWidgetController final : public AppearanceRefreshable,
                                              public AgentTaskResultDetachedRootsObserver,
                                              public std::enable_shared_from_this<AgentTaskResultWidgetController> {
public:
    // The focused row of a result page.
    using FocusedRowState = AgentTaskFocusedRow;
    using PendingWebCommand = AgentTaskResultPendingWebCommand;

    static constexpr const char* windowId = "agent-task-result-widget";
    static constexpr platform::Size windowSize{444, 400};
    static constexpr platform::Size minimumSize{444, 300};

    struct Placement {
        enum class Kind { besideAnchor, topRightOfScreen, topRight, topRightInset };
        Kind kind = Kind::topRightInset;
        // The anchor, or the frame whose screen is meant.
        platform::Rect frame{};

        static Placement besideAnchor(platform::Rect anchor) { return {Kind::besideAnchor, anchor}; }
        static Placement topRightOfScreen(platform::Rect frame) { return {Kind::topRightOfScreen, frame}; }
        static Placement topRight() { return {Kind::topRight, {}}; }
        static Placement topRightInset() { return {Kind::topRightInset, {}}; }
    };

    // The widget while one lives; dismiss() clears it.
    static std::shared_ptr<AgentTaskResultWidgetController>& shared();
    // The widget every request goes to: a new one when there is none or its page asked to close.
    static std::shared_ptr<AgentTaskResultWidgetController> sharedOrMake();
    static std::shared_ptr<AgentTaskResultWidgetController> showStandaloneHistory(std::optional<platform::Rect> anchorFrame);
    static std::shared_ptr<AgentTaskResultWidgetController> showExistingAgentTask(const std::string& agentTaskId,
                                                                                  std::optional<platform::Rect> anchorFrame);

    AgentTaskResultWidgetController();
    ~AgentTaskResultWidgetController() override;

    // Builds the window, or brings the open one forward (a minimise its page asked for included)
    // and hands it the initial task.
    void show(Placement placement, bool sidebarExpanded, std::optional<std::string> initialAgentTaskId,
              bool initiallyProcessing, std::optional<std::string> initialAgentTask,
              std::vector<std::filesystem::path> initialReferencePaths);
    void dismiss();
    void dispatchOrQueueWebCommand(PendingWebCommand command);
    void updateDetachedRoots(const std::vector<std::string>& rootTaskIds) override;
    void refreshAppearance() override;

    void handleFollowUpCaptureStart(const std::string& rootTaskId, const std::optional<std::string>& previousTaskId);
    void handleFollowUpCaptureCancel();
    void handleRefinementStart();
    void handleRefinementStop();

    // Screen points, y upwards; the screens come from the installed window server.
    static platform::Rect frameForPlacement(platform::Size size, const Placement& placement,
                                            const platform::Rect& fallbackFrame);

    std::optional<FocusedRowState> focusedRowState;
    // Overrides for the page's new-task capture requests.
    std::function<void(const std::string&)> onStartNewAgentTaskCapture;
    std::function<void()> onStopNewAgentTaskCapture;
    std::function<void()> onCancelNewAgentTaskCapture;
    std::vector<std::string> lastKnownDetachedRoots;

    const std::shared_ptr<platform::Window>& panel() const { return panel_; }
    const std::shared_ptr<AgentTaskResultWebView>& webView() const { return commands_.webView(); }
    bool isWebViewReady() const { return commands_.isWebViewReady(); }
    const std::vector<PendingWebCommand>& pendingWebCommands() const { return commands_.pending(); }
    const std::string& followUpCaptureOwnerID() const { return followUpCaptureOwnerID_; }
    const std::shared_ptr<AgentTaskResultFollowUpCapture>& followUpCapture() const { return followUp_; }
    WindowCollapseController* collapseController() const { return collapseController_.get(); }

private:
    void buildWindow(const Placement& placement);
    void wireWebView(AgentTaskResultWebView& webView);
    void handleWebViewReady();
    void handleResize(const AgentTaskResultResizeRequest& request);
    void handleDragAreaDoubleClick();
    void cancelRunningAgentTask(const std::string& agentTaskId);
    void handleWindowEvent(int event);

    std::shared_ptr<platform::Window> panel_;
    AgentTaskResultCommandQueue commands_;
    std::unique_ptr<WindowCollapseController> collapseController_;
    std::unique_ptr<WindowFillController> fillController_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    std::string followUpCaptureOwnerID_;
    std::shared_ptr<AgentTaskResultFollowUpCapture> followUp_;
    runtime::Subscription provisionalFailureObserver_;
    runtime::Subscription windowEvents_;
    // Its close, the quit's included, is the widget's dismiss.
    PageWindowHost host_;
    runtime::TaskScope tasks_{"AgentTaskResultWidgetController"};
};

} // namespace nuvlo
