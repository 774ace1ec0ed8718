// A calendar event with call information, as the meeting probes report it.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

    bool operator==(const MeetingCalendarEvent&) const = default;
};

} // namespace nuvlo
