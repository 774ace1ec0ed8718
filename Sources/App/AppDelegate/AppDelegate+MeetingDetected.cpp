// The backend's detected meetings: a card on the detected-meeting panel, or an immediate start,
// and what starting or dismissing a card tells the backend.
#include <chrono>
#include <optional>
#include <string>

#include "App/AppDelegate/AppDelegate.h"
#include "App/AppDelegate/DetectedMeetingJoinLink.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/WallTimeSinceEpoch.h"
#include "Platform/Workspace.h"
#include "Services/MeetingDetection/DetectedMeetingInfo.h"
#include "Services/MeetingDetection/MeetingDetectionAPI.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

std::string stringField(const boost::json::object& object, std::string_view key)
{
    const auto* value = object.if_contains(key);
    return value && value->is_string() ? std::string(value->get_string()) : std::string();
}

boost::asio::awaitable<void> reportPrompt(APIClient* api, std::string promptKey, bool joined)
{
    try {
        auto dismissing = dismissMeetingDetectionPrompt(*api, std::move(promptKey), joined);
        co_await std::move(dismissing);
    } catch (const std::exception&) {
        // The backend forgets an unanswered prompt by itself.
    }
}

// Seconds since 1970 as a wall time; none for what no clock can hold.
std::optional<runtime::WallTime> wallTimeAtSeconds(const boost::json::value* seconds)
{
    if (!seconds || !seconds->is_number())
        return std::nullopt;
    return runtime::wallTimeSinceEpoch(std::chrono::duration<double>(seconds->to_number<double>()));
}

// The recorder's automatic end follows the meeting application: its end stops a recording it
// started by itself, and a countdown runs before that end or stops when the end is called off.
void handleMeetingEndEvent(AppDelegate& delegate, const std::string& eventType, const boost::json::object& message)
{
    const auto bundleID = stringField(message, "bundle_id");
    if (bundleID.empty() || !delegate.statusBarManager)
        return;
    auto& coordinator = delegate.statusBarManager->windowCoordinator;
    if (eventType == "meeting_ended") {
        coordinator.finalizeLiveTranscription(bundleID);
        return;
    }
    const auto* total = message.if_contains("seconds_until_end");
    const auto deadline = wallTimeAtSeconds(message.if_contains("ends_at"));
    if (eventType == "meeting_ending" && (!deadline || !total || !total->is_number()))
        return;
    const auto recorder = coordinator.meetingSessionCoordinator()->viewModel();
    if (!recorder)
        return;
    if (eventType == "meeting_ending")
        recorder->beginAutoEndCountdown(bundleID, *deadline, total->to_number<double>());
    else
        recorder->endAutoEndCountdown(bundleID);
}

// While a launch is pending or a recording runs no prompt is shown; an application's meeting may
// still become the running recording's automatic-end source.
bool suppressesDetectedMeeting(StatusBarManager& manager, const DetectedMeetingInfo& meeting)
{
    const auto session = manager.windowCoordinator.meetingSessionCoordinator();
    if (!session->shouldSuppressDetectedMeetingPrompt())
        return false;
    if (const auto& recorder = session->viewModel(); recorder && !meeting.calendarEventID)
        recorder->adoptAutoEndSource(meeting.bundleID);
    return true;
}

} // namespace

void AppDelegate::registerMeetingDetectedMiniPanelObserver()
{
    if (meetingDetectedObserverToken.isActive())
        return;
    meetingDetectedObserverToken = platform::environment().notifications->addObserver(
        "NuvloMeetingDetectedWSEvent", [weak = weak_from_this()](const platform::Notification& notification) {
            const auto eventType = stringField(notification.userInfo, "event_type");
            if (eventType.empty())
                return;
            if (auto self = weak.lock())
                self->handleMeetingDetectedWSEvent(eventType, notification.userInfo);
        });
}

void AppDelegate::handleMeetingDetectedWSEvent(const std::string& eventType, const boost::json::object& json)
{
    if (eventType == "meeting_detected") {
        const auto meeting = DetectedMeetingInfo::fromJSON(json);
        if (!meeting)
            return;
        if (statusBarManager && suppressesDetectedMeeting(*statusBarManager, *meeting))
            return;
        if (meeting->mode == "auto_start")
            launchDetectedMeeting(*meeting);
        else
            ensureMeetingDetectedMiniPanelController().present(*meeting);
    } else if (eventType == "meeting_ended" || eventType == "meeting_ending" || eventType == "meeting_end_canceled") {
        handleMeetingEndEvent(*this, eventType, json);
    } else if (eventType == "meeting_prompt_expired" && meetingDetectedMiniPanelController) {
        auto key = stringField(json, "prompt_key");
        if (key.empty())
            key = stringField(json, "calendar_event_id");
        if (!key.empty())
            meetingDetectedMiniPanelController->removeCard(key);
    }
}

MeetingDetectedMiniPanelWindowController& AppDelegate::ensureMeetingDetectedMiniPanelController()
{
    if (meetingDetectedMiniPanelController)
        return *meetingDetectedMiniPanelController;
    meetingDetectedMiniPanelController = std::make_shared<MeetingDetectedMiniPanelWindowController>();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    meetingDetectedMiniPanelController->onStart = [weak](const DetectedMeetingInfo& meeting) {
        if (auto self = weak.lock())
            self->launchDetectedMeeting(meeting);
    };
    meetingDetectedMiniPanelController->onDismissMeeting = [weak](const DetectedMeetingInfo& meeting) {
        if (auto self = weak.lock())
            self->tasks_.spawn("detected meeting dismissal", reportPrompt(&self->api(), meeting.promptKey, false));
    };
    return *meetingDetectedMiniPanelController;
}

void AppDelegate::openDetectedMeetingJoinLink(const DetectedMeetingInfo& meeting)
{
    if (!meeting.calendarJoinURL)
        return;
    // The link is the invitation's, written by others: it is not logged either.
    if (DetectedMeetingJoinLink::isOpenable(*meeting.calendarJoinURL))
        platform::environment().workspace->openURL(*meeting.calendarJoinURL);
    else
        DevLogger::shared().warning("Not opening the detected meeting's join link: not a web or call link", logContext);
}

void AppDelegate::launchDetectedMeeting(const DetectedMeetingInfo& meeting)
{
    if (!statusBarManager)
        return;
    auto& windows = statusBarManager->windowCoordinator;
    const auto session = windows.meetingSessionCoordinator();
    if (!session->reserveDetectedMeetingLaunch())
        return;
    // A start the recorder refuses (a cancel or another start under way) offers the meeting again.
    session->onDetectedLaunchRefused = [weak = weak_from_this()](const DetectedMeetingInfo& refused) {
        if (auto self = weak.lock())
            self->ensureMeetingDetectedMiniPanelController().present(refused);
    };
    tasks_.spawn("detected meeting join", reportPrompt(&api(), meeting.promptKey, true));
    openDetectedMeetingJoinLink(meeting);
    windows.showLiveTranscriptionWindow(meeting);
    platform::environment().application->activate(true);
}

} // namespace nuvlo
