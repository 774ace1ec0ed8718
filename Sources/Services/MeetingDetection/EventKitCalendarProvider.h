// The calendar provider over the system's calendar store: the timed events that carry a link to a
// call. Without full calendar access every query is empty and the system is not asked.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Platform/Calendar.h"
#include "Services/MeetingDetection/MeetingCalendarProviding.h"

namespace nuvlo {

class EventKitCalendarProvider final : public MeetingCalendarProviding {
public:
    // Made on first use; it reads the calendar store installed at the time of each query.
    static const std::shared_ptr<EventKitCalendarProvider>& shared();

    // Asks the user for full access to events on every call; a failed request counts as refused.
    boost::asio::awaitable<bool> requestAccess();
    boost::asio::awaitable<std::optional<MeetingCalendarEvent>> currentEvent() override;
    boost::asio::awaitable<std::vector<MeetingCalendarEvent>> joinableEvents(runtime::WallTime from,
                                                                             runtime::WallTime to) override;

    // A call application's scheme, or a web-meeting host or one of its subdomains under http or https.
    static bool isMeetingURL(std::string_view url);
    // The first call link of a text, host-first links ("host/path") read as "http://host/path".
    static std::optional<std::string> firstMeetingURL(std::string_view text);

private:
    static std::vector<MeetingCalendarEvent> eventsBetween(runtime::WallTime from, runtime::WallTime to);
    static std::optional<std::string> meetingURL(const platform::CalendarEventItem& event);
};

} // namespace nuvlo
