// The backend's meeting probes: which applications are in a call now, and which joinable calendar
// events fall in a window. Both are answered by a POST that carries the probe's "request_id".
#include "Platform/JSON/InternetDate.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Services/EventSocket/BackendAnswer.h"
#include "Services/EventSocket/SocketMessage.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/MeetingDetection/CoreAudioMeetingActivityProbe.h"
#include "Services/MeetingDetection/EventKitCalendarProvider.h"
#include "Services/MeetingDetection/NullMeetingActivityProbe.h"

namespace nuvlo {

namespace {

constexpr std::string_view audioProbePath = "/audio-activity/probe-response";
constexpr std::string_view calendarProbePath = "/meeting-detection/calendar-probe-response";

bool canListProcessAudio()
{
    return platform::environment().processInfo->operatingSystemVersion() >= platform::OperatingSystemVersion{14, 0, 0};
}

// Fixed at first use for the life of the process.
MeetingActivityProbing& meetingActivityProbe()
{
    static const auto* const probe = []() -> std::shared_ptr<MeetingActivityProbing>* {
        if (canListProcessAudio())
            return new std::shared_ptr<MeetingActivityProbing>(
                std::make_shared<CoreAudioMeetingActivityProbe>(EventKitCalendarProvider::shared()));
        return new std::shared_ptr<MeetingActivityProbing>(std::make_shared<NullMeetingActivityProbe>());
    }();
    return **probe;
}

const std::shared_ptr<MeetingCalendarProviding>& meetingCalendarProvider()
{
    static const auto* const provider = new std::shared_ptr<MeetingCalendarProviding>(
        canListProcessAudio() ? EventKitCalendarProvider::shared() : nullptr);
    return *provider;
}

// Only a list made wholly of strings counts.
std::vector<std::string> excludedBundleIDs(const boost::json::object& message)
{
    std::vector<std::string> identifiers;
    const auto* list = message.if_contains("excluded_bundle_ids");
    if (!list || !list->is_array())
        return identifiers;
    for (const auto& entry : list->get_array()) {
        if (!entry.is_string())
            return {};
        identifiers.emplace_back(entry.get_string());
    }
    return identifiers;
}

// The internet date-time form with a zone and without a fraction, within the clock's range.
std::optional<runtime::WallTime> windowDate(const boost::json::object& message, std::string_view key)
{
    const auto text = SocketMessage::string(message, key);
    if (!text)
        return std::nullopt;
    const auto date = json::parseInternetDate(*text, json::FractionalSeconds::refused);
    if (!date)
        return std::nullopt;
    const auto time = date->timePoint();
    if (!time)
        return std::nullopt;
    return std::chrono::time_point_cast<runtime::WallTime::duration>(*time);
}

} // namespace

boost::json::object WebSocketService::meetingEventDictionary(const MeetingCalendarEvent& event)
{
    boost::json::array attendees;
    for (const auto& attendee : event.attendees)
        attendees.emplace_back(attendee);
    boost::json::object object{{"event_identifier", event.eventIdentifier},
                               {"title", event.title},
                               {"attendees", std::move(attendees)},
                               {"has_call_info", event.hasCallInfo}};
    if (event.calendarName && !event.calendarName->empty())
        object["calendar_name"] = *event.calendarName;
    if (event.startTimestamp)
        object["start_timestamp"] = *event.startTimestamp;
    if (event.endTimestamp)
        object["end_timestamp"] = *event.endTimestamp;
    if (event.joinURL)
        object["join_url"] = *event.joinURL;
    return object;
}

namespace {

boost::json::object appObject(const DetectedMeetingApp& app)
{
    return {{"name", app.name},
            {"bundle_id", app.bundleID},
            {"pid", app.pid},
            {"window_title", app.windowTitle ? boost::json::value(*app.windowTitle) : boost::json::value(nullptr)}};
}

boost::asio::awaitable<void> post(std::weak_ptr<WebSocketService> weak, std::string_view path, boost::json::object body)
{
    auto service = weak.lock();
    if (!service)
        co_return;
    auto sending = BackendAnswer::post(service->client(), std::string(path), std::move(body));
    service.reset();
    co_await std::move(sending);
}

boost::asio::awaitable<void> sendAudioProbeResponse(std::weak_ptr<WebSocketService> weak, std::string requestId,
                                                    MeetingProbeResult result)
{
    boost::json::array apps;
    for (const auto& app : result.activeMeetingApps)
        apps.emplace_back(appObject(app));
    boost::json::object body{{"request_id", requestId},
                             {"success", true},
                             {"timestamp", BackendAnswer::timestampMilliseconds()},
                             {"active_meeting_apps", std::move(apps)}};
    body["current_calendar_event"] = result.currentCalendarEvent ? boost::json::value(WebSocketService::meetingEventDictionary(*result.currentCalendarEvent))
                                                                 : boost::json::value(nullptr);
    co_await post(std::move(weak), audioProbePath, std::move(body));
}

boost::asio::awaitable<void> sendCalendarProbeResponse(std::weak_ptr<WebSocketService> weak, std::string requestId,
                                                       std::vector<MeetingCalendarEvent> events, bool success)
{
    boost::json::array joinable;
    for (const auto& event : events)
        joinable.emplace_back(WebSocketService::meetingEventDictionary(event));
    boost::json::object body{{"request_id", requestId},
                             {"success", success},
                             {"timestamp", BackendAnswer::timestampMilliseconds()},
                             {"joinable_events", std::move(joinable)}};
    co_await post(std::move(weak), calendarProbePath, std::move(body));
}

boost::asio::awaitable<void> probeAndAnswer(std::weak_ptr<WebSocketService> weak, std::string requestId,
                                            std::vector<std::string> excluded)
{
    auto result = co_await meetingActivityProbe().probe(std::move(excluded));
    co_await sendAudioProbeResponse(std::move(weak), std::move(requestId), std::move(result));
}

boost::asio::awaitable<void> findEventsAndAnswer(std::weak_ptr<WebSocketService> weak, std::string requestId,
                                                 runtime::WallTime start, runtime::WallTime end)
{
    std::vector<MeetingCalendarEvent> events;
    if (const auto& provider = meetingCalendarProvider()) {
        auto found = co_await provider->joinableEvents(start, end);
        events = std::move(found);
    }
    co_await sendCalendarProbeResponse(std::move(weak), std::move(requestId), std::move(events), true);
}

} // namespace

void WebSocketService::handleAudioActivityProbe(const boost::json::object& message)
{
    auto requestId = SocketMessage::string(message, "request_id");
    if (!requestId)
        return;
    spawn("audio activity probe", probeAndAnswer(weak_from_this(), std::move(*requestId), excludedBundleIDs(message)));
}

void WebSocketService::handleMeetingCalendarProbe(const boost::json::object& message)
{
    auto requestId = SocketMessage::string(message, "request_id");
    if (!requestId)
        return;
    const auto start = windowDate(message, "window_start");
    const auto end = windowDate(message, "window_end");
    if (!start || !end) {
        spawn("calendar probe answer", sendCalendarProbeResponse(weak_from_this(), std::move(*requestId), {}, false));
        return;
    }
    spawn("calendar probe", findEventsAndAnswer(weak_from_this(), std::move(*requestId), *start, *end));
}

} // namespace nuvlo
