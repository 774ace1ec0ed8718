// A calendar event with call information, as the meeting probes report it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MeetingCalendarEvent {
    std::string eventIdentifier;
    std::string title;
    std::optional<std::string> calendarName;
    std::vector<std::string> attendees;
    // Seconds since 1970.
    std::optional<double> startTimestamp;
    std::optional<double> endTimestamp;
    std::optional<std::string> joinURL;
    bool hasCallInfo = false;

    static constexpr auto fields()
    {
        using T = MeetingCalendarEvent;
        return json::fields(json::required("event_identifier", &T::eventIdentifier), json::required("title", &T::title),
                            json::optional("calendar_name", &T::calendarName), json::required("attendees", &T::attendees),
                            json::optional("start_timestamp", &T::startTimestamp),
                            json::optional("end_timestamp", &T::endTimestamp), json::optional("join_url", &T::joinURL),
                            json::required("has_call_info", &T::hasCallInfo));
    }
};

} // namespace nuvlo
