// The observers that open the small panels when the backend's events arrive over the event socket,
// and close the detected-meeting panel once a meeting recording has started.
#include <optional>
#include <string>

#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"
#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWebView.h"
#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWindowController.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWindowController.h"
#include "Platform/Application.h"
#include "Platform/JSON/Coding.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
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

// A run's row: its task where tasks are shown now, anchored on the capture panel while one is open.
void showScheduledRunTask(const std::string& agentTaskId)
{
    if (agentTaskId.empty())
        return;
    std::optional<platform::Rect> anchor;
    if (const auto capture = AgentTaskCaptureInputWindowController::activeController().lock(); capture && capture->panel())
        anchor = capture->panel()->frame();
    AgentTaskResultPresentationRouter::showExistingAgentTask(agentTaskId, anchor);
    platform::environment().application->activate(true);
}

void handleScheduledRunEvent(AppDelegate& delegate, const std::string& eventType, const boost::json::object&)
{
    if (eventType != "scheduled_agent_task_run_started")
        return;
    if (!delegate.scheduledRunMiniPanelController) {
        delegate.scheduledRunMiniPanelController = std::make_shared<ScheduledRunMiniPanelWindowController>();
        delegate.scheduledRunMiniPanelController->onOpenAgentTask = [](const std::string& agentTaskId, const std::string&) {
            showScheduledRunTask(agentTaskId);
        };
    }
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

} // namespace

void AppDelegate::registerScheduledRunMiniPanelObserver()
{
    if (!scheduledRunMiniPanelObserverToken.isActive())
        scheduledRunMiniPanelObserverToken =
            observeEvents("NuvloScheduledAgentTaskWSEvent", weak_from_this(), handleScheduledRunEvent);
}

AmbientSuggestionsPanelWindowController& AppDelegate::ambientSuggestionsPanel()
{
    if (!ambientSuggestionsPanelController)
        ambientSuggestionsPanelController = std::make_shared<AmbientSuggestionsPanelWindowController>(&api());
    return *ambientSuggestionsPanelController;
}

void AppDelegate::showAmbientSuggestionsPanel() { ambientSuggestionsPanel().showPanel(); }

void AppDelegate::registerAmbientSuggestionsObserver()
{
    if (!ambientSuggestionsObserverToken.isActive())
        ambientSuggestionsObserverToken =
            observeEvents("NuvloAmbientSuggestionWSEvent", weak_from_this(), handleAmbientSuggestionEvent);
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
