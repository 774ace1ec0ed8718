#include "App/AgentTaskResult/AgentTaskResultValidationTargets.h"

#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowController.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowManager.h"
#include "App/ArtifactPreviews/AgentTaskLocalWebPreviewWindowController.h"
#include "App/Validation/ValidationFixtureTargets.h"

namespace nuvlo {

void AgentTaskResultValidationTargets::bind(ValidationFixtureTargets& targets)
{
    using Widget = AgentTaskResultWidgetController;
    targets.showResultWidgetForFixtures = [] {
        Widget::sharedOrMake()->show(Widget::Placement::topRightInset(), true, std::nullopt, false, std::nullopt, {});
    };
    targets.showExistingAgentTask = [](const std::string& agentTaskId) {
        // An open widget only comes forward and shows the task.
        Widget::sharedOrMake()->show(Widget::Placement::topRight(), false, agentTaskId, false, std::nullopt, {});
    };
    targets.dismissResultWidget = [] {
        if (const auto widget = Widget::shared())
            widget->dismiss();
    };
    targets.restoreManagedHistory = [](const std::string& requestId) {
        Widget::sharedOrMake()->dispatchOrQueueWebCommand({AgentTaskResultPendingWebCommand::RestoreValidationManagedHistory{requestId}});
    };
    targets.openDetachedWindow = [](const std::string& rootTaskId) {
        DetachedAgentTaskWindowManager::shared().open(rootTaskId, nullptr);
    };
    targets.closeDetachedWindow = [](const std::string& rootTaskId) { DetachedAgentTaskWindowManager::shared().close(rootTaskId); };
    targets.requestRunState = [](const std::string& rootTaskId, const std::string& requestId) {
        if (const auto controller = DetachedAgentTaskWindowManager::shared().controller(rootTaskId))
            controller->requestValidationRunState(requestId);
    };
    targets.focusRun = [](const std::string& rootTaskId, const std::string& requestId, const std::string& runId) {
        DetachedAgentTaskWindowManager::shared().focusValidationRun(rootTaskId, requestId, runId);
    };
    using Previews = AgentTaskLocalWebPreviewWindowController;
    targets.openPreviewHost = [](const ValidationFixtureTargets::PreviewHost& host) {
        Previews::shared().openHost({host.mode, host.targetUrl, host.artifactId, host.agentTaskId, host.rootTaskId,
                                     host.canonicalPath, host.sessionId, host.displayName});
    };
    targets.closeLastPreviewHost = [] { Previews::shared().closeLastPreviewHost(); };
    targets.submitHTMLPreviewFeedback = [] { Previews::shared().submitValidationHTMLPreviewFeedback(); };
    targets.openLocalServerPreview = [] { Previews::shared().openValidationLocalServerPreview(); };
    targets.submitLocalServerPreviewFeedback = [] { Previews::shared().submitValidationLocalServerPreviewFeedback(); };
}

} // namespace nuvlo
