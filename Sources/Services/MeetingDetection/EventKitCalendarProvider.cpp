#include "Services/MeetingDetection/EventKitCalendarProvider.h"

#include <algorithm>
#include <array>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/url/parse.hpp>

#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo {

namespace {

using platform::CalendarEventItem;

constexpr std::array<std::string_view, 4> callSchemes{"zoommtg", "zoomus", "msteams", "facetime"};
constexpr std::array<std::string_view, 11> meetingHosts{
    "zoom.us",       "teams.microsoft.com", "teams.live.com", "meet.google.com",    "webex.com", "gotomeeting.com",
    "bluejeans.com", "whereby.com",         "chime.aws",      "facetime.apple.com", "slack.com"};
constexpr std::string_view defaultTitle = "Meeting";

platform::CalendarStore* store()
{
    auto& environment = platform::environment();
    return environment.calendar.get();
}

bool hasFullAccess()
{
    auto* calendar = store();
    return calendar && calendar->authorizationStatus() == platform::CalendarAuthorization::fullAccess;
}

double secondsSince1970(runtime::WallTime time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// Link-like words of a text, without the punctuation that usually surrounds a link in prose.
std::vector<std::string_view> candidateLinks(std::string_view text)
{
    constexpr std::string_view separators = " \t\r\n<>\"'()[]{}";
    constexpr std::string_view trailing = ".,;:!?";
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while ((start = text.find_first_not_of(separators, start)) != std::string_view::npos) {
        auto end = text.find_first_of(separators, start);
        auto word = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (!word.empty() && trailing.find(word.back()) != std::string_view::npos)
            word.remove_suffix(1);
        if (word.find(':') != std::string_view::npos)
            words.push_back(word);
        if (end == std::string_view::npos)
            break;
        start = end;
    }
    return words;
}

MeetingCalendarEvent record(const CalendarEventItem& event, std::string joinURL)
{
    MeetingCalendarEvent result;
    result.eventIdentifier = event.externalIdentifier && !event.externalIdentifier->empty() ? *event.externalIdentifier
                                                                                            : event.eventIdentifier;
    result.title = event.title.value_or(std::string(defaultTitle));
    result.calendarName = event.calendarTitle;
    for (const auto& attendee : event.attendees)
        if (attendee.name)
            result.attendees.push_back(*attendee.name);
    if (event.start)
        result.startTimestamp = secondsSince1970(*event.start);
    if (event.end)
        result.endTimestamp = secondsSince1970(*event.end);
    result.joinURL = std::move(joinURL);
    result.hasCallInfo = true;
    return result;
}

} // namespace

const std::shared_ptr<EventKitCalendarProvider>& EventKitCalendarProvider::shared()
{
    static const auto* const provider = new std::shared_ptr<EventKitCalendarProvider>(
        std::make_shared<EventKitCalendarProvider>());
    return *provider;
}

boost::asio::awaitable<std::optional<MeetingCalendarEvent>> EventKitCalendarProvider::currentEvent()
{
    if (!hasFullAccess())
        co_return std::nullopt;
    const auto now = runtime::Runtime::current().clock().wallNow();
    auto events = eventsBetween(now - std::chrono::seconds(1), now + std::chrono::seconds(1));
    if (events.empty())
        co_return std::nullopt;
    co_return std::move(events.front());
}

boost::asio::awaitable<std::vector<MeetingCalendarEvent>> EventKitCalendarProvider::joinableEvents(runtime::WallTime from,
                                                                                                   runtime::WallTime to)
{
    co_return eventsBetween(from, to);
}

std::vector<MeetingCalendarEvent> EventKitCalendarProvider::eventsBetween(runtime::WallTime from, runtime::WallTime to)
{
    std::vector<MeetingCalendarEvent> events;
    if (!hasFullAccess())
        return events;
    for (const auto& event : store()->events(from, to)) {
        if (event.isAllDay || (event.start && *event.start > to) || (event.end && *event.end < from))
            continue;
        if (auto url = meetingURL(event))
            events.push_back(record(event, std::move(*url)));
    }
    return events;
}

std::optional<std::string> EventKitCalendarProvider::meetingURL(const CalendarEventItem& event)
{
    for (const auto* text : {&event.url, &event.location, &event.notes, &event.structuredLocationTitle}) {
        if (!*text)
            continue;
        if (isMeetingURL(**text))
            return **text;
        if (auto found = firstMeetingURL(**text))
            return found;
    }
    return std::nullopt;
}

std::optional<std::string> EventKitCalendarProvider::firstMeetingURL(std::string_view text)
{
    for (auto candidate : candidateLinks(text))
        if (isMeetingURL(candidate))
            return std::string(candidate);
    return std::nullopt;
}

bool EventKitCalendarProvider::isMeetingURL(std::string_view text)
{
    const auto parsed = boost::urls::parse_uri_reference(text);
    if (!parsed)
        return false;
    if (parsed->has_scheme()) {
        const auto scheme = boost::algorithm::to_lower_copy(std::string(parsed->scheme()));
        if (std::find(callSchemes.begin(), callSchemes.end(), scheme) != callSchemes.end())
            return true;
    }
    if (!parsed->has_authority() || parsed->host().empty())
        return false;
    const auto host = boost::algorithm::to_lower_copy(std::string(parsed->host()));
    return std::any_of(meetingHosts.begin(), meetingHosts.end(), [&](std::string_view listed) {
        return host == listed || (host.size() > listed.size() && host.ends_with(listed)
                                  && host[host.size() - listed.size() - 1] == '.');
    });
}

} // namespace nuvlo
