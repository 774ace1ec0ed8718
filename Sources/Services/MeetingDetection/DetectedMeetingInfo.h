// One meeting the backend detected, as its "meeting_detected" event describes it: what the
// detected-meeting prompt shows as a card and what starting that meeting arms.
#pragma once

#include <boost/json/object.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nuvlo {

struct DetectedMeetingInfo {
    std::string promptKey;
    std::string appName;
    std::string bundleID;
    std::optional<std::int32_t> pid;
    std::string mode = "prompt";
    std::optional<std::string> calendarTitle;
    std::optional<std::string> calendarName;
    std::vector<std::string> calendarAttendees;
    std::optional<std::string> calendarJoinURL;
    bool calendarHasCallInfo = false;
    std::optional<std::string> calendarEventID;
    std::optional<std::string> windowTitle;

    // Reads the whole event message's "meeting" object; none without a string "app_name" in it.
    static std::optional<DetectedMeetingInfo> fromJSON(const boost::json::object& message);

    // This prompt with what it lacks taken from an older prompt of the same meeting.
    DetectedMeetingInfo filledIn(const DetectedMeetingInfo& older) const;

    bool canJoinMeeting() const { return calendarJoinURL.has_value(); }
    const std::string& displayTitle() const;

    bool operator==(const DetectedMeetingInfo&) const = default;
};

} // namespace nuvlo
