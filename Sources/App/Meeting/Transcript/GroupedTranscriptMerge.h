// The transcripts of a grouped meeting's members on one timeline: each member's lines move by
// how much later it started than the earliest member of its recording part, then split by source.
#pragma once

#include <optional>
#include <vector>

#include "App/Meeting/Transcript/AudioSource.h"
#include "App/Meeting/Transcript/TranscriptionLine.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::meeting {

struct GroupedTranscriptMerge {
    struct MemberInput {
        AudioSource source = AudioSource::microphone;
        int recordingPartIndex = 0;
        std::optional<runtime::WallTime> startDate;
        std::vector<TranscriptionLine> lines;
    };
    struct Result {
        std::vector<TranscriptionLine> microphone;
        std::vector<TranscriptionLine> systemAudio;
    };

    // Members in their given order, lines in their own; nothing is sorted.
    static Result merge(const std::vector<MemberInput>& members);
};

} // namespace nuvlo::meeting
