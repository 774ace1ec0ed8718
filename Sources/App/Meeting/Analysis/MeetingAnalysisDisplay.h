// Where the analysis shows its results: the session's windows, which make the page's record of a
// result. The analysis reaches them through its session while they exist.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Transcript/TranscriptionLine.h"
#include "Models/MeetingAnalysisResult.h"

namespace nuvlo::meeting {

class MeetingAnalysisDisplay {
public:
    // The analysis window, with the session made if need be, showing no result while a stored
    // one loads.
    virtual void showLoadingAnalysis() = 0;
    // `result` from `filename` with `transcript` beside it. `listedStartTime`, the meeting's start
    // in the history list, dates it when the result has no date to show.
    virtual void showAnalysis(const MeetingAnalysisResult& result, std::optional<std::string> filename,
                              const std::vector<TranscriptionLine>& transcript,
                              const std::optional<std::string>& listedStartTime) = 0;

protected:
    ~MeetingAnalysisDisplay() = default;
};

} // namespace nuvlo::meeting
