// The backend's detected meetings: a card on the detected-meeting panel, or an immediate start,
// and what starting or dismissing a card tells the backend.
#include <string>

#include <boost/url/parse.hpp>

#include "App/AppDelegate/AppDelegate.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Workspace.h"
#include "Services/MeetingDetection/DetectedMeetingInfo.h"
#include "Services/MeetingDetection/EventKitCalendarProvider.h"
#include "Services/MeetingDetection/MeetingDetectionAPI.h"
#include "Support/Logging/DevLogger.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

std::string stringField(const boost::json::object& object, std::string_view key)
{
    const auto* value = object.if_contains(key);
    return value && value->is_string() ? std::string(value->get_string()) : std::string();
}

// What the backend sends is opened only as a web page or a call application's link.
bool isOpenableJoinLink(const std::string& link)
{
    const auto parsed = boost::urls::parse_absolute_uri(link);
    if (!parsed)
        return false;
    const auto scheme = lowercased(parsed->scheme());
    return scheme == "http" || scheme == "https" || EventKitCalendarProvider::isMeetingURL(link);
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
        // Seam: the meeting session coordinator's prompt suppression (and its automatic-end
        // adoption) goes here once the coordinator exists; until then every prompt is shown.
        if (meeting->mode == "auto_start")
            launchDetectedMeeting(*meeting);
        else
            ensureMeetingDetectedMiniPanelController().present(*meeting);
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

void AppDelegate::launchDetectedMeeting(const DetectedMeetingInfo& meeting)
{
    if (!statusBarManager)
        return;
    // Seam: the meeting session coordinator's launch reservation goes here once it exists; until
    // then every launch goes ahead.
    tasks_.spawn("detected meeting join", reportPrompt(&api(), meeting.promptKey, true));
    if (meeting.calendarJoinURL) {
        if (isOpenableJoinLink(*meeting.calendarJoinURL))
            platform::environment().workspace->openURL(*meeting.calendarJoinURL);
        else
            DevLogger::shared().warning("Detected meeting's join link is not a web or call link; not opened", logContext);
    }
    // Seam: the coordinator's meeting window (armed for the application, or given the calendar
    // context) opens here once it exists.
    platform::environment().application->activate(true);
}

} // namespace nuvlo
