#include "App/Board/NuvloBoardSurfaces.h"

#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/Board/NuvloBoardWebView.h"
#include "App/Conversation/ConversationPresentationCoordinator.h"
#include "App/Meeting/Windows/MeetingAssistantEmbeddedHost.h"
#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Dragging.h"
#include "Platform/JSON/NumberMember.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/WebView.h"
#include "Support/Logging/DevLogger.h"
#include "Support/UUIDText.h"

namespace nuvlo {

namespace {

StatusBarWindowCoordinator* boardWindowCoordinator()
{
    const auto delegate = AppDelegate::current();
    return delegate && delegate->statusBarManager ? &delegate->statusBarManager->windowCoordinator : nullptr;
}

// In a window, and the drag's window location inside its bounds.
bool boardDragHits(const std::shared_ptr<platform::View>& view, const platform::DraggingInfo& info)
{
    return view && view->window() && view->bounds().contains(view->convertFromWindow(info.location));
}

} // namespace

NuvloBoardSurfaces::NuvloBoardSurfaces(NuvloBoardWebView& board)
    : meetingSessionCoordinatorProvider(defaultMeetingSessionCoordinator)
    , board_(board)
    , presentationObserverID_(newUUIDText())
    , meetingsPresentationObserverID_(newUUIDText())
    , conversationPresentationObserverID_(newUUIDText())
{
}

NuvloBoardSurfaces::~NuvloBoardSurfaces() = default;

std::shared_ptr<meeting::MeetingSessionCoordinator> NuvloBoardSurfaces::defaultMeetingSessionCoordinator()
{
    auto* coordinator = boardWindowCoordinator();
    return coordinator ? coordinator->meetingSessionCoordinator() : nullptr;
}

bool NuvloBoardSurfaces::handle(std::string_view type, const boost::json::object& body)
{
    if (type == "activateBoardAgentTasksSurface") {
        activateAgentTasksSurface();
    } else if (type == "deactivateBoardAgentTasksSurface") {
        deactivateAgentTasksSurface();
    } else if (type == "activateBoardMeetingsSurface") {
        activateMeetingsSurface();
    } else if (type == "deactivateBoardMeetingsSurface") {
        deactivateMeetingsSurface();
    } else if (type == "activateBoardConversationSurface") {
        activateConversationSurface();
    } else if (type == "deactivateBoardConversationSurface") {
        deactivateConversationSurface();
    } else if (type == "reportBoardChromeGeometry") {
        const auto left = json::numberMember(body, "contentLeft");
        const auto top = json::numberMember(body, "contentTop");
        if (left && top) {
            measuredContentLeft_ = left;
            measuredContentTop_ = top;
        }
    } else if (type == "showAgentTaskFromHome" || type == "openExistingAgentTaskWidget") {
        const auto id = json::stringMember(body, "agentTaskId");
        const bool fromHome = type == "showAgentTaskFromHome";
        if (!id || (fromHome && id->empty()))
            emitWidgetLaunchFailed("missing_agent_task_id", "No Tesmar task ID was provided.");
        else if (fromHome)
            showAgentTaskFromHome(*id);
        else
            AgentTaskResultPresentationRouter::showExistingAgentTask(*id);
    } else {
        return false;
    }
    return true;
}

std::function<void()> NuvloBoardSurfaces::weakly(void (NuvloBoardSurfaces::*action)())
{
    std::weak_ptr<NuvloBoardWebView> weak = board_.weak_from_this();
    return [weak, action] {
        if (auto board = weak.lock())
            (board->surfaces().*action)();
    };
}

double NuvloBoardSurfaces::topInset() const
{
    return measuredContentTop_.value_or(board_.detachedTabId() ? 48 : 56);
}

double NuvloBoardSurfaces::leadingInset() const
{
    return measuredContentLeft_.value_or(board_.detachedTabId() ? 4 : 56);
}

void NuvloBoardSurfaces::activateAgentTasksSurface()
{
    auto& coordinator = AgentTaskResultPresentationCoordinator::shared();
    if (!std::exchange(isAgentTasksSurfaceActive_, true)) {
        coordinator.isBoardVisible = true;
        coordinator.notifyObservers();
    }
    coordinator.observers[presentationObserverID_] = weakly(&NuvloBoardSurfaces::reconcileAgentTasksEmbedding);
    reconcileAgentTasksEmbedding();
    deliverPendingHomeAgentTaskIfPossible();
}

void NuvloBoardSurfaces::reconcileAgentTasksEmbedding()
{
    if (AgentTaskResultPresentationCoordinator::shared().isStandaloneVisible) {
        dropAgentTaskHost();
        emitAvailability("onBoardAgentTasksAvailabilityChanged", "separate_window");
        return;
    }
    if (!agentTaskHost_) {
        AgentTaskResultEmbeddedHost::Layout layout;
        layout.topInset = topInset();
        layout.leadingInset = leadingInset();
        layout.trailingInset = 8;
        layout.bottomInset = 8;
        layout.cornerRadius = 16;
        layout.maskedCorners = {false, false, false, true};
        layout.sidebarInitiallyExpanded = true;
        layout.isBoardPresenter = true;
        agentTaskHost_ = AgentTaskResultEmbeddedHost::make(board_.webView(), layout, board_.hostWindow.lock());
        agentTaskHost_->onStartNewAgentTaskCapture = [](const std::string& agentTaskId) {
            if (auto* coordinator = boardWindowCoordinator())
                coordinator->showAgentTaskCaptureWidget(agentTaskId, false);
        };
    }
    emitAvailability("onBoardAgentTasksAvailabilityChanged", "embedded");
}

void NuvloBoardSurfaces::deactivateAgentTasksSurface()
{
    auto& coordinator = AgentTaskResultPresentationCoordinator::shared();
    coordinator.observers.erase(presentationObserverID_);
    if (std::exchange(isAgentTasksSurfaceActive_, false)) {
        coordinator.isBoardVisible = false;
        coordinator.notifyObservers();
    }
    dropAgentTaskHost();
}

void NuvloBoardSurfaces::dropAgentTaskHost()
{
    if (auto host = std::exchange(agentTaskHost_, nullptr))
        host->tearDown();
}

void NuvloBoardSurfaces::showAgentTaskFromHome(const std::string& agentTaskId)
{
    if (AgentTaskResultPresentationCoordinator::shared().isStandaloneVisible) {
        pendingHomeAgentTaskId_.reset();
        AgentTaskResultPresentationRouter::showExistingAgentTask(agentTaskId);
        return;
    }
    pendingHomeAgentTaskId_ = agentTaskId;
    if (isAgentTasksSurfaceActive_ && agentTaskHost_)
        deliverPendingHomeAgentTaskIfPossible();
    else
        board_.emitBridgeCallback("onNavigateBoardTab", {{"tabId", "agent_tasks"}});
}

void NuvloBoardSurfaces::deliverPendingHomeAgentTaskIfPossible()
{
    if (!pendingHomeAgentTaskId_)
        return;
    if (agentTaskHost_) {
        const auto id = *std::exchange(pendingHomeAgentTaskId_, std::nullopt);
        agentTaskHost_->dispatchOrQueueWebCommand({AgentTaskResultPendingWebCommand::ShowExisting{id}});
    } else if (AgentTaskResultPresentationCoordinator::shared().isStandaloneVisible) {
        const auto id = *std::exchange(pendingHomeAgentTaskId_, std::nullopt);
        AgentTaskResultPresentationRouter::showExistingAgentTask(id);
    }
}

void NuvloBoardSurfaces::activateMeetingsSurface()
{
    auto& coordinator = MeetingPresentationCoordinator::shared();
    if (!std::exchange(isMeetingsSurfaceActive_, true))
        coordinator.setBoardVisible(true);
    coordinator.observers[meetingsPresentationObserverID_] = weakly(&NuvloBoardSurfaces::reconcileMeetingsEmbedding);
    reconcileMeetingsEmbedding();
}

void NuvloBoardSurfaces::reconcileMeetingsEmbedding()
{
    if (MeetingPresentationCoordinator::shared().isStandaloneVisible()) {
        dropMeetingHost();
        emitAvailability("onBoardMeetingsAvailabilityChanged", "separate_window");
        return;
    }
    if (!meetingHost_) {
        auto session = meetingSessionCoordinatorProvider ? meetingSessionCoordinatorProvider() : nullptr;
        if (!session) {
            DevLogger::shared().error("[NuvloBoardWebView] No MeetingSessionCoordinator available for Meetings embedding",
                                      NuvloBoardWebView::logContext);
            return;
        }
        meetingHost_ = MeetingAssistantEmbeddedHost::make(board_.webView(), topInset(), leadingInset(), std::move(session));
    }
    emitAvailability("onBoardMeetingsAvailabilityChanged", "embedded");
}

void NuvloBoardSurfaces::deactivateMeetingsSurface()
{
    auto& coordinator = MeetingPresentationCoordinator::shared();
    coordinator.observers.erase(meetingsPresentationObserverID_);
    // A board that never showed the meetings leaves another board's flag alone.
    if (std::exchange(isMeetingsSurfaceActive_, false))
        coordinator.setBoardVisible(false);
    dropMeetingHost();
}

void NuvloBoardSurfaces::dropMeetingHost()
{
    if (auto host = std::exchange(meetingHost_, nullptr))
        host->tearDown();
}

void NuvloBoardSurfaces::activateConversationSurface()
{
    auto& coordinator = ConversationPresentationCoordinator::shared();
    if (!std::exchange(isConversationSurfaceActive_, true) && !coordinator.isBoardVisible) {
        coordinator.isBoardVisible = true;
        coordinator.notifyObservers();
    }
    coordinator.observers[conversationPresentationObserverID_] = weakly(&NuvloBoardSurfaces::emitBoardConversationAvailability);
    emitBoardConversationAvailability();
}

void NuvloBoardSurfaces::emitBoardConversationAvailability()
{
    const bool widgetUp = ConversationPresentationCoordinator::shared().isStandaloneVisible();
    emitAvailability("onBoardConversationAvailabilityChanged", widgetUp ? "unavailable" : "available");
}

void NuvloBoardSurfaces::deactivateConversationSurface()
{
    auto& coordinator = ConversationPresentationCoordinator::shared();
    coordinator.observers.erase(conversationPresentationObserverID_);
    if (std::exchange(isConversationSurfaceActive_, false) && coordinator.isBoardVisible) {
        coordinator.isBoardVisible = false;
        coordinator.notifyObservers();
    }
}

void NuvloBoardSurfaces::tearDown()
{
    deactivateAgentTasksSurface();
    deactivateConversationSurface();
    deactivateMeetingsSurface();
}

std::shared_ptr<platform::View> NuvloBoardSurfaces::embeddedDragDestination(const platform::DraggingInfo& info) const
{
    if (agentTaskHost_ && agentTaskHost_->webView() && boardDragHits(agentTaskHost_->webView()->webView(), info))
        return agentTaskHost_->webView()->webView();
    if (meetingHost_ && boardDragHits(meetingHost_->webView(), info))
        return meetingHost_->webView();
    return nullptr;
}

void NuvloBoardSurfaces::emitAvailability(const char* event, const char* availability)
{
    board_.emitBridgeCallback(event, {{"availability", availability}});
}

void NuvloBoardSurfaces::emitWidgetLaunchFailed(const std::string& reason, const std::string& message)
{
    board_.emitBridgeCallback("onWidgetLaunchFailed", {{"reason", reason}, {"message", message}});
}

} // namespace nuvlo
