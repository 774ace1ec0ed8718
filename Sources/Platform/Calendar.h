// The user's calendar store: whether the program may read events, and the events of a time window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Runtime/Clock.h"

namespace nuvlo::platform {

enum class CalendarAuthorization { notDetermined, restricted, denied, writeOnly, fullAccess };

struct CalendarParticipant {
    std::optional<std::string> name;
    bool operator==(const CalendarParticipant&) const = default;
};

struct CalendarEventItem {
    std::string eventIdentifier;
    std::optional<std::string> externalIdentifier{};
    std::optional<std::string> title{};
    std::string calendarTitle{};
    std::vector<CalendarParticipant> attendees{};
    std::optional<runtime::WallTime> start{};
    std::optional<runtime::WallTime> end{};
    bool isAllDay = false;
    std::optional<std::string> url{};
    std::optional<std::string> location{};
    std::optional<std::string> notes{};
    std::optional<std::string> structuredLocationTitle{};
    bool operator==(const CalendarEventItem&) const = default;
};

class CalendarStore {
public:
    virtual ~CalendarStore() = default;

    virtual CalendarAuthorization authorizationStatus() const = 0;
    // The events of every calendar that overlap the window, in the store's order; empty without
    // full access.
    virtual std::vector<CalendarEventItem> events(runtime::WallTime from, runtime::WallTime to) const = 0;
    // Asks the user for full access to events and blocks until they answer; whether it was granted.
    // Throws when the request itself fails.
    virtual bool requestFullAccessToEvents() = 0;
};

} // namespace nuvlo::platform
