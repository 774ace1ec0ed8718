#include "Services/MeetingDetection/EventKitCalendarProvider.h"

#include <algorithm>
#include <array>

#include <functional>
#include <memory>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/url/parse.hpp>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/RunOn.h"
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

// Links as a reader sees them in prose: "scheme:rest", or "host.tld/path" without a scheme. The
// look-behinds keep the middle of a word or an e-mail address from counting.
const icu::RegexPattern* linkPattern()
{
    static const icu::RegexPattern* const pattern = [] {
        UParseError where{};
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString(uR"((?<![\w.+\-@])([A-Za-z][A-Za-z0-9+.\-]*:(?![0-9])[^\s<>"'()\[\]\{\}]+))"
                               uR"(|(?<![\w.\-@/:])((?:[A-Za-z0-9](?:[A-Za-z0-9\-]*[A-Za-z0-9])?\.)+[A-Za-z]{2,}))"
                               uR"((?::[0-9]+)?(?:/[^\s<>"'()\[\]\{\}]*)?(?![\w@]))"),
            0, where, status));
        return U_SUCCESS(status) ? compiled.release() : nullptr;
    }();
    return pattern;
}

// A found link without the punctuation that ends a sentence, made absolute; none when it is no URL.
std::optional<std::string> absoluteLink(std::string link, bool hasScheme)
{
    constexpr std::string_view trailing = ".,;:!?";
    while (!link.empty() && trailing.find(link.back()) != std::string_view::npos)
        link.pop_back();
    if (!hasScheme)
        link.insert(0, "http://");
    const auto parsed = boost::urls::parse_uri(link);
    if (!parsed)
        return std::nullopt;
    return std::string(parsed->buffer());
}

std::vector<std::string> linksIn(std::string_view text)
{
    std::vector<std::string> links;
    const auto* pattern = linkPattern();
    if (!pattern)
        return links;
    const auto subject = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(subject, status));
    while (U_SUCCESS(status) && matcher->find(status)) {
        const bool hasScheme = matcher->start(1, status) >= 0;
        std::string found;
        matcher->group(0, status).toUTF8String(found);
        if (auto link = absoluteLink(std::move(found), hasScheme))
            links.push_back(std::move(*link));
    }
    return links;
}

bool isWebScheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

template <class Result>
boost::asio::awaitable<Result> calling(std::function<Result()> blocking)
{
    co_return blocking();
}

// Runs a blocking store call on the background executor.
template <class Result>
boost::asio::awaitable<Result> offMainThread(std::function<Result()> call)
{
    auto work = calling<Result>(std::move(call));
    auto background = runtime::Runtime::current().backgroundExecutor();
    auto running = runtime::runOn(background, std::move(work));
    co_return co_await std::move(running);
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

boost::asio::awaitable<bool> EventKitCalendarProvider::requestAccess()
{
    auto asking = offMainThread<bool>([] {
        auto* calendar = store();
        try {
            return calendar && calendar->requestFullAccessToEvents();
        } catch (const std::exception&) {
            return false;
        }
    });
    co_return co_await std::move(asking);
}

boost::asio::awaitable<std::optional<MeetingCalendarEvent>> EventKitCalendarProvider::currentEvent()
{
    auto reading = offMainThread<std::optional<MeetingCalendarEvent>>([]() -> std::optional<MeetingCalendarEvent> {
        if (!hasFullAccess())
            return std::nullopt;
        const auto now = runtime::Runtime::current().clock().wallNow();
        auto events = eventsBetween(now - std::chrono::seconds(1), now + std::chrono::seconds(1));
        if (events.empty())
            return std::nullopt;
        return std::move(events.front());
    });
    co_return co_await std::move(reading);
}

boost::asio::awaitable<std::vector<MeetingCalendarEvent>> EventKitCalendarProvider::joinableEvents(runtime::WallTime from,
                                                                                                   runtime::WallTime to)
{
    auto reading = offMainThread<std::vector<MeetingCalendarEvent>>([from, to] { return eventsBetween(from, to); });
    co_return co_await std::move(reading);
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
    for (auto& link : linksIn(text))
        if (isMeetingURL(link))
            return std::move(link);
    return std::nullopt;
}

bool EventKitCalendarProvider::isMeetingURL(std::string_view text)
{
    const auto parsed = boost::urls::parse_uri_reference(text);
    if (!parsed)
        return false;
    if (!parsed->has_scheme())
        return false;
    const auto scheme = boost::algorithm::to_lower_copy(std::string(parsed->scheme()));
    if (std::find(callSchemes.begin(), callSchemes.end(), scheme) != callSchemes.end())
        return true;
    // A listed host under another scheme ("javascript://host/…") is no call link.
    if (!isWebScheme(scheme) || !parsed->has_authority() || parsed->host().empty())
        return false;
    const auto host = boost::algorithm::to_lower_copy(std::string(parsed->host()));
    return std::any_of(meetingHosts.begin(), meetingHosts.end(), [&](std::string_view listed) {
        return host == listed || (host.size() > listed.size() && host.ends_with(listed)
                                  && host[host.size() - listed.size() - 1] == '.');
    });
}

} // namespace nuvlo
