// The transcript lines of the meeting pages, with the start time shown beside each line.
#pragma once

#include <string>
#include <vector>

#include "App/Meeting/Bridge/TranscriptLineDTO.h"
#include "App/Meeting/Transcript/TranscriptionLine.h"

namespace nuvlo::meeting {

struct TranscriptLineDTOBuilder {
    // One record per line, in order.
    static std::vector<TranscriptLineDTO> build(const std::vector<TranscriptionLine>& lines);
    // The same, taking a copy of the record at a line's place in `built` when the line would
    // build it: a long transcript with one changed line is not built again.
    static std::vector<TranscriptLineDTO> build(const std::vector<TranscriptionLine>& lines,
                                                const std::vector<TranscriptLineDTO>& built);
    // Whether `line` builds `dto`, for a `dto` this builder made.
    static bool builds(const TranscriptionLine& line, const TranscriptLineDTO& dto);
    // The same for a `dto` already known to carry the line's id.
    static bool buildsAtItsId(const TranscriptionLine& line, const TranscriptLineDTO& dto);
    static TranscriptLineDTO line(const TranscriptionLine& line);
    // "m:ss" below an hour, else "h:mm:ss", of the seconds rounded half away from zero; never negative.
    static std::string displayStart(double seconds);
};

} // namespace nuvlo::meeting
