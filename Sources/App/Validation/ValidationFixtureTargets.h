// The windows of other features that the validation menu drives, as the operations it calls on
// them. The application delegate binds each to the feature's own controller; an empty one does
// nothing. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace nuvlo {

struct ValidationFixtureTargets {
    // A static local web preview of one document.
    struct PreviewHost {
        std::string mode;
        std::string targetUrl;
        std::string artifactId;
        std::string agentTaskId;
        std::optional<std::string> rootTaskId;
        std::optional<std::string> canonicalPath;
        std::optional<std::string> sessionId;
        std::string displayName;
        bool operator==(const PreviewHost&) const = default;
    };

    // The settings window.
    std::function<void()> showSettings;
    // The home board through the status item's window coordinator, when the status item exists.
    std::function<void()> openNuvloBoard;

    // The shared result widget (made when there is none), shown at the top right 172 points
    // further left than the plain placement, with its sidebar expanded and no task.
    std::function<void()> showResultWidgetForFixtures;
    // The shared result widget showing one existing task, placed at the top right.
    std::function<void(const std::string& agentTaskId)> showExistingAgentTask;
    // Closes the shared result widget when there is one.
    std::function<void()> dismissResultWidget;
    // Sends (or queues until its page is ready) the managed-history restore to the shared widget.
    std::function<void(const std::string& requestId)> restoreManagedHistory;

    // The detached window of one task chain.
    std::function<void(const std::string& rootTaskId)> openDetachedWindow;
    std::function<void(const std::string& rootTaskId)> closeDetachedWindow;
    // Asks the chain's open window for its focused run state; nothing without an open window.
    std::function<void(const std::string& rootTaskId, const std::string& requestId)> requestRunState;
    std::function<void(const std::string& rootTaskId, const std::string& requestId, const std::string& runId)> focusRun;

    // Opens a preview host and keeps it in the preview controller's hosts until it closes.
    std::function<void(const PreviewHost& host)> openPreviewHost;
    // Closes the most recently opened preview host, when there is one.
    std::function<void()> closeLastPreviewHost;
    std::function<void()> submitHTMLPreviewFeedback;
    std::function<void()> openLocalServerPreview;
    std::function<void()> submitLocalServerPreviewFeedback;
};

} // namespace nuvlo
