// How a stored meeting's member recordings are read: which source a source text names, when a
// member started, and a member as one input of the grouped merge.
#pragma once

#include <optional>
#include <string>

#include "App/Meeting/Recorder/AudioSource.h"
#include "App/Meeting/Recorder/GroupedTranscriptMerge.h"
#include "Models/BackendMeetingTranscript.h"
#include "Models/MeetingMember.h"

namespace nuvlo::meeting {

struct PastMeetingMembers {
    // "microphone" in any letter case; any other text, or none, is system audio.
    static AudioSource source(const std::optional<std::string>& text);
    // An internet date-time with fractional seconds, else without; none when missing or unreadable.
    static std::optional<runtime::WallTime> startDate(const std::optional<std::string>& text);
    // The member's lines from its transcript, with its source, part and start.
    static GroupedTranscriptMerge::MemberInput input(const MeetingMember& member,
                                                     const std::optional<BackendMeetingTranscript>& transcript);
};

} // namespace nuvlo::meeting
