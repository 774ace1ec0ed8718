#include "Services/MeetingDetection/DetectedMeetingInfo.h"

#include <boost/url/parse.hpp>

#include "Platform/JSON/IntegerValue.h"

namespace nuvlo {

namespace {

std::optional<std::string> detectedText(const boost::json::object& meeting, std::string_view key)
{
    const auto* value = meeting.if_contains(key);
    if (!value || !value->is_string() || value->get_string().empty())
        return std::nullopt;
    return std::string(value->get_string());
}

// A process id outside the 32-bit range names no process we could arm.
std::optional<std::int32_t> detectedProcessID(const boost::json::object& meeting)
{
    return json::integerMember<std::int32_t>(meeting, "pid");
}

// A list with any item other than a string is of another type, so it counts as missing.
std::vector<std::string> detectedAttendees(const boost::json::object& meeting)
{
    std::vector<std::string> attendees;
    const auto* value = meeting.if_contains("calendar_attendees");
    if (!value || !value->is_array())
        return attendees;
    for (const auto& item : value->get_array()) {
        if (!item.is_string())
            return {};
        attendees.emplace_back(item.get_string());
    }
    return attendees;
}

std::optional<std::string> detectedJoinURL(const boost::json::object& meeting)
{
    auto text = detectedText(meeting, "calendar_join_url");
    if (text && !boost::urls::parse_uri_reference(*text))
        return std::nullopt;
    return text;
}

template <typename Value>
void fillMissing(std::optional<Value>& value, const std::optional<Value>& older)
{
    if (!value)
        value = older;
}

} // namespace

std::optional<DetectedMeetingInfo> DetectedMeetingInfo::fromJSON(const boost::json::object& message)
{
    const auto* value = message.if_contains("meeting");
    if (!value || !value->is_object() || value->get_object().empty())
        return std::nullopt;
    const auto& meeting = value->get_object();
    const auto* appName = meeting.if_contains("app_name");
    if (!appName || !appName->is_string())
        return std::nullopt;

    DetectedMeetingInfo info;
    info.appName = std::string(appName->get_string());
    if (const auto* bundle = meeting.if_contains("bundle_id"); bundle && bundle->is_string())
        info.bundleID = std::string(bundle->get_string());
    info.pid = detectedProcessID(meeting);
    if (const auto* mode = meeting.if_contains("mode"); mode && mode->is_string())
        info.mode = std::string(mode->get_string());
    info.calendarTitle = detectedText(meeting, "calendar_title");
    info.calendarName = detectedText(meeting, "calendar_name");
    info.calendarAttendees = detectedAttendees(meeting);
    info.calendarJoinURL = detectedJoinURL(meeting);
    if (const auto* hasCall = meeting.if_contains("calendar_has_call_info"); hasCall && hasCall->is_bool())
        info.calendarHasCallInfo = hasCall->get_bool();
    info.calendarEventID = detectedText(meeting, "calendar_event_id");
    info.windowTitle = detectedText(meeting, "window_title");
    info.promptKey = detectedText(meeting, "prompt_key").value_or(info.calendarEventID.value_or("audio:" + info.bundleID));
    return info;
}

DetectedMeetingInfo DetectedMeetingInfo::filledIn(const DetectedMeetingInfo& older) const
{
    auto filled = *this;
    fillMissing(filled.calendarTitle, older.calendarTitle);
    fillMissing(filled.calendarName, older.calendarName);
    fillMissing(filled.calendarJoinURL, older.calendarJoinURL);
    fillMissing(filled.calendarEventID, older.calendarEventID);
    fillMissing(filled.windowTitle, older.windowTitle);
    if (filled.calendarAttendees.empty())
        filled.calendarAttendees = older.calendarAttendees;
    filled.calendarHasCallInfo = filled.calendarHasCallInfo || older.calendarHasCallInfo;
    return filled;
}

const std::string& DetectedMeetingInfo::displayTitle() const
{
    if (calendarTitle && !calendarTitle->empty())
        return *calendarTitle;
    if (windowTitle && !windowTitle->empty())
        return *windowTitle;
    return appName;
}

} // namespace nuvlo
