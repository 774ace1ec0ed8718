// The observers that open the small panels when the backend's events arrive over the event socket,
// and close the detected-meeting panel once a meeting recording has started.
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWebView.h"
#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWindowController.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/AppDelegate/DetectedMeetingJoinLink.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/JSON/Coding.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Platform/Workspace.h"
#include "Services/MeetingDetection/DetectedMeetingInfo.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

std::string text(const boost::json::object& object, std::string_view key)
{
    const auto* value = object.if_contains(key);
    return value && value->is_string() ? std::string(value->get_string()) : std::string();
}

// The observer of `name`, for events with an "event_type", calling `handle` on the delegate.
runtime::Subscription observeEvents(std::string name, std::weak_ptr<AppDelegate> weak,
                                    void (*handle)(AppDelegate&, const std::string&, const boost::json::object&))
{
    return platform::environment().notifications->addObserver(
        std::move(name), [weak, handle](const platform::Notification& notification) {
            const auto eventType = text(notification.userInfo, "event_type");
            if (eventType.empty())
                return;
            if (auto self = weak.lock())
                handle(*self, eventType, notification.userInfo);
        });
}

void handleScheduledRunEvent(AppDelegate& delegate, const std::string& eventType, const boost::json::object&)
{
    if (eventType != "scheduled_agent_task_run_started")
        return;
    if (!delegate.scheduledRunMiniPanelController)
        delegate.scheduledRunMiniPanelController = std::make_shared<ScheduledRunMiniPanelWindowController>();
    delegate.scheduledRunMiniPanelController->orderFrontIfHidden();
}

// None for anything that is not a whole suggestion record.
std::optional<AmbientSuggestionRecord> decodeAmbientSuggestion(const boost::json::value* value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    try {
        return json::decode<AmbientSuggestionRecord>(*value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void handleAmbientSuggestionEvent(AppDelegate& delegate, const std::string& eventType, const boost::json::object& message)
{
    auto& panel = delegate.ambientSuggestionsPanel();
    if (eventType == "ambient_suggestion_status_changed") {
        const auto* status = message.if_contains("status");
        if (status && status->is_object() && panel.webViewHost())
            panel.webViewHost()->statusChanged(status->get_object());
        return;
    }
    if (eventType != "ambient_suggestion_created" && eventType != "ambient_suggestion_updated")
        return;
    const auto suggestion = decodeAmbientSuggestion(message.if_contains("suggestion"));
    if (!suggestion)
        return;
    if (eventType == "ambient_suggestion_updated" && suggestion->outcome != "suggested")
        panel.removeSuggestion(suggestion->suggestionId);
    else
        panel.presentSuggestion(*suggestion);
}

// Seconds since 1970 as a wall time; none for what no clock can hold.
std::optional<runtime::WallTime> wallTimeAtSeconds(const boost::json::value* seconds)
{
    if (!seconds || !seconds->is_number())
        return std::nullopt;
    const auto value = seconds->to_number<double>();
    if (!std::isfinite(value) || std::abs(value) > 1e11)
        return std::nullopt;
    return runtime::WallTime(std::chrono::duration_cast<runtime::WallTime::duration>(std::chrono::duration<double>(value)));
}

// The recorder's automatic end follows the meeting application: its end stops a recording it
// started by itself, and a countdown runs before that end or stops when the end is called off.
void handleMeetingEndEvent(AppDelegate& delegate, const std::string& eventType, const boost::json::object& message)
{
    const auto bundleID = text(message, "bundle_id");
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

void handleMeetingDetectedEvent(AppDelegate& delegate, const std::string& eventType, const boost::json::object& message)
{
    if (eventType == "meeting_detected") {
        const auto* meeting = message.if_contains("meeting");
        // A meeting set to start by itself needs the meeting windows, which this platform lacks.
        if (!meeting || !meeting->is_object() || text(meeting->get_object(), "mode") == "auto_start")
            return;
        if (!delegate.meetingDetectedMiniPanelController)
            delegate.meetingDetectedMiniPanelController = std::make_shared<MeetingDetectedMiniPanelWindowController>();
        delegate.meetingDetectedMiniPanelController->present(message);
    } else if (eventType == "meeting_ended" || eventType == "meeting_ending" || eventType == "meeting_end_canceled") {
        handleMeetingEndEvent(delegate, eventType, message);
    } else if (eventType == "meeting_prompt_expired" && delegate.meetingDetectedMiniPanelController) {
        auto key = text(message, "prompt_key");
        if (key.empty())
            key = text(message, "calendar_event_id");
        if (!key.empty())
            delegate.meetingDetectedMiniPanelController->removeCard(key);
    }
}

} // namespace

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

void AppDelegate::registerScheduledRunMiniPanelObserver()
{
    if (!scheduledRunMiniPanelObserverToken.isActive())
        scheduledRunMiniPanelObserverToken =
            observeEvents("NuvloScheduledAgentTaskWSEvent", weak_from_this(), handleScheduledRunEvent);
}

AmbientSuggestionsPanelWindowController& AppDelegate::ambientSuggestionsPanel()
{
    if (!ambientSuggestionsPanelController)
        ambientSuggestionsPanelController = std::make_shared<AmbientSuggestionsPanelWindowController>();
    return *ambientSuggestionsPanelController;
}

void AppDelegate::showAmbientSuggestionsPanel() { ambientSuggestionsPanel().showPanel(); }

void AppDelegate::registerAmbientSuggestionsObserver()
{
    if (!ambientSuggestionsObserverToken.isActive())
        ambientSuggestionsObserverToken =
            observeEvents("NuvloAmbientSuggestionWSEvent", weak_from_this(), handleAmbientSuggestionEvent);
}

void AppDelegate::registerMeetingDetectedMiniPanelObserver()
{
    if (!meetingDetectedObserverToken.isActive())
        meetingDetectedObserverToken =
            observeEvents("NuvloMeetingDetectedWSEvent", weak_from_this(), handleMeetingDetectedEvent);
}

void AppDelegate::registerRecordingDidStartObserver()
{
    if (recordingDidStartObserverToken.isActive())
        return;
    recordingDidStartObserverToken = platform::environment().notifications->addObserver(
        "liveTranscriptionRecordingDidStart", [weak = weak_from_this()](const platform::Notification&) {
            auto self = weak.lock();
            if (!self || !self->meetingDetectedMiniPanelController)
                return;
            auto& panel = *self->meetingDetectedMiniPanelController;
            if (panel.panel() && panel.panel()->isVisible())
                panel.hide(false);
            else
                panel.meetings.clear();
        });
}

} // namespace nuvlo
