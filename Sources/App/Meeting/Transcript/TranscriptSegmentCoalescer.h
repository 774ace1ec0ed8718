// Stored transcript segments as sentence-sized lines: a segment joins the one before while that
// one has not ended a sentence, the silence between them is short and the speaker is the same.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "App/Meeting/Transcript/TranscriptionLine.h"

namespace nuvlo::meeting {

struct TranscriptSegmentCoalescer {
    static std::vector<TranscriptionLine> coalesce(const std::vector<TranscriptionLine>& lines, int minWords,
                                                   double silenceGapSeconds,
                                                   const std::function<std::string(const std::string&)>& normalize);
};

} // namespace nuvlo::meeting
