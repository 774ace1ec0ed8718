#include "App/StatusBar/StatusBarWindowCoordinator.h"

#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/Board/DetachedNuvloBoardTabWindowManager.h"
#include "App/Board/NuvloBoardWebView.h"
#include "App/Board/NuvloBoardWindowController.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/Transcription/AudioFileUploadWindowController.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/StartedLater.h"
#include "Platform/Window.h"
#include "Services/MeetingDetection/DetectedMeetingInfo.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

StatusBarWindowCoordinator::StatusBarWindowCoordinator(APIClient* client)
    : client_(client)
{
}

StatusBarWindowCoordinator::~StatusBarWindowCoordinator() = default;

void StatusBarWindowCoordinator::showAgentTaskCaptureWidget(std::optional<std::string> preGeneratedAgentTaskId,
                                                            bool awaitingBackendAcknowledgment)
{
    if (auto active = AgentTaskCaptureInputWindowController::activeController().lock(); active && active->isShowing())
        return;
    captureController_ = std::make_shared<AgentTaskCaptureInputWindowController>();
    if (awaitingBackendAcknowledgment)
        captureController_->acknowledgementDeadline = runtime::Runtime::current().clock().now() + acknowledgementWait;
    captureController_->show(std::move(preGeneratedAgentTaskId));
}

void StatusBarWindowCoordinator::showAudioFileUploader()
{
    if (!AppDelegate::current()) {
        debugPrint("Error: Could not access AppDelegate to show audio file uploader");
        return;
    }
    AudioFileUploadWindowController::show();
}

DetachedNuvloBoardTabWindowManager& StatusBarWindowCoordinator::detachedTabWindowManager()
{
    if (!detachedTabWindowManager_)
        detachedTabWindowManager_ = std::make_unique<DetachedNuvloBoardTabWindowManager>();
    auto& manager = *detachedTabWindowManager_;
    manager.onOpenMeetingWorkspaceRequested = [this](const std::string& meetingId) { openMeetingWorkspace(meetingId); };
    return manager;
}

void StatusBarWindowCoordinator::openNuvloBoard()
{
    DevLogger::shared().info("Coordinator received NuvloBoard show request", NuvloBoardWebView::logContext);
    auto& manager = detachedTabWindowManager();
    if (!nuvloBoardWindowController_) {
        auto board = std::make_shared<NuvloBoardWindowController>();
        const auto openTab = [this](const std::string& tabId) {
            if (detachedTabWindowManager_)
                detachedTabWindowManager_->openOrFocus(tabId);
        };
        board->onDetachTabRequested = openTab;
        board->onBringTabToFrontRequested = openTab;
        board->onOpenMeetingWorkspaceRequested = [this](const std::string& meetingId) { openMeetingWorkspace(meetingId); };
        nuvloBoardWindowController_ = board;
        manager.onDetachedTabsChanged = [this](const std::vector<std::string>& tabIds) {
            if (nuvloBoardWindowController_)
                nuvloBoardWindowController_->setDetachedTabIds(tabIds);
        };
    }
    nuvloBoardWindowController_->show();
    nuvloBoardWindowController_->setDetachedTabIds(manager.detachedTabIds());
}

void StatusBarWindowCoordinator::toggleNuvloBoard()
{
    const auto& panel = nuvloBoardWindowController_ ? nuvloBoardWindowController_->panel() : nullptr;
    if (panel && panel->isKeyWindow()) {
        panel->orderOut();
        return;
    }
    openNuvloBoard();
}

void StatusBarWindowCoordinator::openNuvloBoardAgentTaskOriginTab(const std::string& tabId, const std::string& originType,
                                                                  const std::string& originId)
{
    detachedTabWindowManager().openOrFocus(tabId, originType, originId);
}

void StatusBarWindowCoordinator::openMeetingWorkspace(std::string meetingId)
{
    tasks_.spawn("open meeting workspace",
                 runtime::startedLater([](StatusBarWindowCoordinator* coordinator, std::weak_ptr<bool> alive,
                                          std::string meetingId) -> boost::asio::awaitable<void> {
                     if (!alive.lock())
                         co_return;
                     const auto session = coordinator->meetingSessionCoordinator();
                     session->showWebMeeting();
                     const auto model = session->viewModel();
                     if (!model)
                         co_return;
                     auto selecting = model->selectMeeting(std::move(meetingId));
                     co_await std::move(selecting);
                 }(this, alive_, std::move(meetingId))));
}

std::shared_ptr<meeting::MeetingSessionCoordinator> StatusBarWindowCoordinator::meetingSessionCoordinator()
{
    if (!meetingSessionCoordinatorStorage_)
        meetingSessionCoordinatorStorage_ = meeting::MeetingSessionCoordinator::make(client_);
    return meetingSessionCoordinatorStorage_;
}

void StatusBarWindowCoordinator::showLiveTranscriptionWindow(const DetectedMeetingInfo& info)
{
    const auto session = meetingSessionCoordinator();
    if (!info.bundleID.empty() || !info.canJoinMeeting())
        session->showAndStart(info);
    else
        session->showWithCalendarContext(info);
}

} // namespace nuvlo
