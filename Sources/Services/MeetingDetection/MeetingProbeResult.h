// What one meeting activity probe found.
#pragma once

#include <optional>
#include <vector>

#include "Services/MeetingDetection/DetectedMeetingApp.h"
#include "Services/MeetingDetection/MeetingCalendarEvent.h"

namespace nuvlo {

struct MeetingProbeResult {
    std::vector<DetectedMeetingApp> activeMeetingApps;
    std::optional<MeetingCalendarEvent> currentCalendarEvent;

    static MeetingProbeResult empty() { return {}; }
    bool operator==(const MeetingProbeResult&) const = default;
};

} // namespace nuvlo
