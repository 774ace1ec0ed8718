// How a stored meeting's member recordings are read: which source a source text names, when a
// member started, a stored transcript as lines, and a member as one input of the grouped merge.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Transcript/AudioSource.h"
#include "App/Meeting/Transcript/GroupedTranscriptMerge.h"
#include "App/Meeting/Transcript/TranscriptionLine.h"
#include "Models/BackendMeetingTranscript.h"
#include "Models/MeetingMember.h"

namespace nuvlo::meeting {

struct PastMeetingMembers {
    // "microphone" in any letter case; any other text, or none, is system audio.
    static AudioSource source(const std::optional<std::string>& text);
    // An internet date-time with fractional seconds, else without; none when missing or unreadable.
    static std::optional<runtime::WallTime> startDate(const std::optional<std::string>& text);
    // A stored transcript's lines, `startOffset` on along the meeting's timeline; a transcript not
    // post-processed has its segments joined into sentences.
    static std::vector<TranscriptionLine> lines(const std::optional<BackendMeetingTranscript>& transcript, AudioSource source,
                                                double startOffset, bool isPostProcessed);
    // The member's lines from its transcript, with its source, part and start; a part index outside
    // its range counts as none, in part 0.
    static GroupedTranscriptMerge::MemberInput input(const MeetingMember& member,
                                                     const std::optional<BackendMeetingTranscript>& transcript);
};

} // namespace nuvlo::meeting
