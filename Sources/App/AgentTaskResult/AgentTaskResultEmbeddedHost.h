// The result page inside a view of another window: the board's agent-tasks tab and the setup task
// pane. It lays the page out with insets and rounded corners, holds commands until the page is
// ready, runs follow-ups as the widget does, shows failed submissions, and reports itself open.
// Its owner calls tearDown() before dropping it. Main thread only; made with make().
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/AgentTaskResult/AgentTaskResultCommandQueue.h"
#include "App/AgentTaskResult/AgentTaskResultDetachedRootsObserver.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/View.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/AgentTasks/AgentTaskFocusedRow.h"
#include "Support/Appearance/AppearanceRefreshable.h"

namespace nuvlo::platform {
class View;
class Window;
} // namespace nuvlo::platform

namespace nuvlo {

class AgentTaskResultFollowUpCapture;
class AgentTaskResultWebView;

class AgentTaskResultEmbeddedHost final : public AppearanceRefreshable,
                                          public AgentTaskResultDetachedRootsObserver,
                                          public std::enable_shared_from_this<AgentTaskResultEmbeddedHost> {
public:
    using PendingWebCommand = AgentTaskResultPendingWebCommand;

    struct Layout {
        double topInset = 0;
        double leadingInset = 0;
        double trailingInset = 0;
        double bottomInset = 0;
        double cornerRadius = 0;
        platform::CornerMask maskedCorners{};
        bool sidebarInitiallyExpanded = false;
        bool isBoardPresenter = false;
        bool operator==(const Layout&) const = default;
    };

    static std::shared_ptr<AgentTaskResultEmbeddedHost> make(const std::shared_ptr<platform::View>& hostView, Layout layout,
                                                             std::shared_ptr<platform::Window> originatingWindow);
    ~AgentTaskResultEmbeddedHost() override;

    void tearDown();
    void dispatchOrQueueWebCommand(PendingWebCommand command);
    void updateDetachedRoots(const std::vector<std::string>& rootTaskIds) override;
    void refreshAppearance() override;

    void handleFollowUpCaptureStart(const std::string& rootTaskId, const std::optional<std::string>& previousTaskId);
    void handleFollowUpCaptureCancel();

    std::function<void(const std::string&)> onStartNewAgentTaskCapture;
    std::function<void()> onStopNewAgentTaskCapture;
    std::function<void()> onCancelNewAgentTaskCapture;

    const std::shared_ptr<AgentTaskResultWebView>& webView() const { return webView_; }
    bool isWebViewReady() const { return commands_.isWebViewReady(); }
    const std::optional<AgentTaskFocusedRow>& focusedRowState() const { return focusedRowState_; }
    const std::string& followUpCaptureOwnerID() const { return followUpCaptureOwnerID_; }
    std::string windowId() const { return "nuvlo-board-agent-tasks-" + followUpCaptureOwnerID_; }
    const Layout& layout() const { return layout_; }

private:
    AgentTaskResultEmbeddedHost(Layout layout, std::shared_ptr<platform::Window> originatingWindow);
    void build(const std::shared_ptr<platform::View>& hostView);
    void wireWebView();

    Layout layout_;
    std::weak_ptr<platform::Window> originatingWindow_;
    std::weak_ptr<platform::View> hostView_;
    std::shared_ptr<platform::View> clippingContainer_;
    std::shared_ptr<AgentTaskResultWebView> webView_;
    AgentTaskResultCommandQueue commands_;
    std::optional<AgentTaskFocusedRow> focusedRowState_;
    std::string followUpCaptureOwnerID_;
    std::shared_ptr<AgentTaskResultFollowUpCapture> followUp_;
    runtime::Subscription provisionalFailureObserver_;
    bool isTornDown_ = false;
    runtime::TaskScope tasks_{"AgentTaskResultEmbeddedHost"};
};

} // namespace nuvlo
