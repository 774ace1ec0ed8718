#include "App/Wiring/ApplicationWindows.h"

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "App/AgentTaskResult/AgentTaskFollowUpCaptureLease.h"
#include "App/AgentTaskResult/AgentTaskFollowUpFocusRegistry.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/AssistantSession/AssistantSessionHotkeyFlow.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "App/Conversation/ConversationWidgetManager.h"
#include "App/ModelDownload/GlobalModelDownloadMonitor.h"
#include "App/PowerUserGuide/PowerUserGuideWindowController.h"
#include "App/ProblemReport/ProblemReportService.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Settings/Shell/SettingsShellWindowController.h"

namespace nuvlo {

namespace {

std::shared_ptr<StatusBarManager> statusBarManager()
{
    const auto delegate = AppDelegate::current();
    return delegate ? delegate->statusBarManager : nullptr;
}

// The capture panel the status item opened, while it captures.
std::shared_ptr<AgentTaskCaptureViewModel> capturingModel()
{
    const auto manager = statusBarManager();
    const auto& controller = manager ? manager->windowCoordinator.captureController() : nullptr;
    auto model = controller ? controller->viewModel : nullptr;
    return model && model->isCapturing.get() ? model : nullptr;
}

const std::shared_ptr<AssistantSessionWindowController>& assistantSession()
{
    return AssistantSessionWindowController::sharedController();
}

bool assistantRecords()
{
    const auto& controller = assistantSession();
    return controller && controller->viewModel && controller->viewModel->isRecording.get();
}

// A new capture panel from the status item, unless one shows.
void showCapturePanel(bool awaitingAcknowledgement)
{
    if (const auto manager = statusBarManager())
        manager->windowCoordinator.showAgentTaskCaptureWidget(std::nullopt, awaitingAcknowledgement);
}

boost::asio::awaitable<void> refreshStatusItemActivityCapture()
{
    const auto manager = statusBarManager();
    if (manager)
        co_await manager->refreshActivityCaptureState();
}

} // namespace

ApplicationWindows::ApplicationWindows(SettingsWindow settingsWindow)
    : settingsWindow_(std::move(settingsWindow))
{
}

bool ApplicationWindows::hasStatusItem() const { return statusBarManager() != nullptr; }

std::shared_ptr<TranscriptionHotkeyControlling> ApplicationWindows::dictation() const
{
    const auto manager = statusBarManager();
    return manager ? manager->transcriptionController : nullptr;
}

bool ApplicationWindows::isCapturing() const { return capturingModel() != nullptr; }

void ApplicationWindows::finishCapture()
{
    if (const auto model = capturingModel())
        model->finishCapture();
}

void ApplicationWindows::cancelCapture()
{
    const auto manager = statusBarManager();
    if (manager && manager->windowCoordinator.captureController())
        manager->windowCoordinator.captureController()->cancelActiveCapture();
}

void ApplicationWindows::openCapturePanelAwaitingAcknowledgement() { showCapturePanel(true); }

void ApplicationWindows::dismissCapturePanelAfterRejection()
{
    if (auto active = AgentTaskCaptureInputWindowController::activeController().lock())
        active->dismissAfterBackendRejection(runtime::Runtime::current().clock().now());
}

bool ApplicationWindows::followUpRecords() const { return AgentTaskFollowUpCaptureLease::shared().ownerID.has_value(); }

bool ApplicationWindows::completeFollowUpCapture()
{
    // A copy: finishing the capture gives the lease up.
    const auto complete = AgentTaskFollowUpCaptureLease::shared().completeAction;
    if (!complete)
        return false;
    complete();
    return true;
}

void ApplicationWindows::cancelFollowUpCapture()
{
    if (const auto cancel = AgentTaskFollowUpCaptureLease::shared().cancelAction)
        cancel();
}

bool ApplicationWindows::startFocusedFollowUp() { return AgentTaskFollowUpFocusRegistry::shared().startFocusedFollowUp(); }

bool ApplicationWindows::assistantSessionRecords() const { return assistantRecords(); }

void ApplicationWindows::stopAssistantSessionRecording()
{
    if (assistantRecords())
        assistantSession()->viewModel->stopRecording();
}

void ApplicationWindows::cancelAssistantSession()
{
    if (const auto& controller = assistantSession())
        controller->viewModel->cancelOperation();
}

boost::asio::awaitable<void> ApplicationWindows::toggleAssistantSession(APIClient& client)
{
    return AssistantSessionHotkeyFlow::handlePress(client);
}

void ApplicationWindows::toggleConversationWidget() { ConversationWidgetManager::shared().toggle(); }

void ApplicationWindows::toggleBoard()
{
    if (const auto manager = statusBarManager())
        manager->windowCoordinator.toggleNuvloBoard();
}

bool ApplicationWindows::windowRecords() const
{
    const auto manager = statusBarManager();
    const auto& dictation = manager ? manager->transcriptionController : nullptr;
    return (dictation && dictation->viewModel() && dictation->viewModel()->isRecording.get()) || assistantRecords();
}

std::optional<AgentTaskFocusedRow> ApplicationWindows::visibleFocusedRow() const
{
    const auto& presentation = AgentTaskResultPresentationCoordinator::shared();
    if (!presentation.isStandaloneVisible && !presentation.isBoardVisible)
        return std::nullopt;
    return presentation.authoritativeFocusedRowState();
}

bool ApplicationWindows::consumeCapturePanelAcknowledgement()
{
    return AgentTaskCaptureInputWindowController::consumeBackendAcknowledgment(runtime::Runtime::current().clock().now());
}

bool ApplicationWindows::finishActiveCapture()
{
    const auto active = AgentTaskCaptureInputWindowController::activeController().lock();
    const auto model = active ? active->viewModel : nullptr;
    if (!model || !model->isCapturing.get())
        return false;
    model->finishCapture();
    return true;
}

void ApplicationWindows::openCapturePanel() { showCapturePanel(false); }

boost::asio::awaitable<void> ApplicationWindows::refreshActivityCapture() { return refreshStatusItemActivityCapture(); }

void ApplicationWindows::updateActivityCaptureEnabledState(bool enabled)
{
    if (const auto manager = statusBarManager())
        manager->updateActivityCaptureEnabledState(enabled);
}

void ApplicationWindows::modelDownloadActivity() { GlobalModelDownloadMonitor::shared().wake(); }

void ApplicationWindows::openSettings(std::optional<std::string> tab)
{
    auto& settings = settingsWindow_ ? settingsWindow_() : SettingsShellWindowController::shared();
    if (tab)
        settings.pendingSettingsShellNavigation = SettingsShellWindowController::Navigation{{"tabId", *tab}};
    settings.show();
}

void ApplicationWindows::showTask(std::string taskId)
{
    AgentTaskResultPresentationRouter::showExistingAgentTask(std::move(taskId));
}

boost::asio::awaitable<void> ApplicationWindows::refreshMeetingDetectionState()
{
    const auto manager = statusBarManager();
    if (manager)
        co_await manager->refreshMeetingDetectionState();
}

boost::asio::awaitable<void> ApplicationWindows::refreshAmbientSuggestionState()
{
    const auto manager = statusBarManager();
    if (manager)
        co_await manager->refreshAmbientSuggestionState();
}

bool ApplicationWindows::openSetupAssistant()
{
    const auto delegate = AppDelegate::current();
    if (delegate)
        delegate->presentSetupAssistantWindowFromDelegate();
    return delegate != nullptr;
}

bool ApplicationWindows::openPowerUserGuide()
{
    const auto delegate = AppDelegate::current();
    if (!delegate)
        return false;
    PowerUserGuideWindowController::shared(&delegate->api()).show();
    return true;
}

boost::asio::awaitable<void> ApplicationWindows::reportProblem(APIClient& client)
{
    const auto workspace = platform::environment().workspace;
    auto reporting = ProblemReportService::report("settings_home", std::nullopt, true, ProblemReportDestination::mail, client,
                                                  *workspace);
    co_await std::move(reporting);
}

} // namespace nuvlo
