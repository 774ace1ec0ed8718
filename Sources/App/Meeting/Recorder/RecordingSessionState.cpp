#include "App/Meeting/Recorder/RecordingSessionState.h"

#include "App/Meeting/Transcript/SecondsText.h"

namespace nuvlo::meeting {

void RecordingSessionState::resetToFreshPart()
{
    recordingMode = RecordingMode::fresh;
    resumeTimelineOffsetSeconds = 0;
    recordingPartIndex = 0;
    resumedFromMeetingId.reset();
}

std::vector<std::pair<std::string, std::string>> RecordingSessionState::resumeRecordingQueryItems() const
{
    std::vector<std::pair<std::string, std::string>> items{
        {"recording_mode", recordingMode == RecordingMode::resume ? "resume" : "fresh"},
        {"timeline_offset_seconds", secondsText(resumeTimelineOffsetSeconds)},
        {"recording_part_index", std::to_string(recordingPartIndex)},
    };
    if (resumedFromMeetingId)
        items.emplace_back("resumed_from_meeting_id", *resumedFromMeetingId);
    return items;
}

} // namespace nuvlo::meeting
