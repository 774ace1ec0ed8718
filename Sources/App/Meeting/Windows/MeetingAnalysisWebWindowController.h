// The "Meeting Analysis" window of a meeting session. Here only its pending result and whether it
// was brought to the front; the window and its page come with the meeting windows.
#pragma once

#include <optional>

#include "App/Meeting/Bridge/MeetingAnalysisResultDTO.h"

namespace nuvlo::meeting {

class MeetingAnalysisWebWindowController {
public:
    static constexpr const char* windowTitle = "Meeting Analysis";

    // Keeps `result` (none opens the window in its loading state) and brings the window forward.
    void show(std::optional<MeetingAnalysisResultDTO> result);

    const std::optional<MeetingAnalysisResultDTO>& pendingResult() const { return pendingResult_; }
    int timesShown() const { return timesShown_; }

private:
    std::optional<MeetingAnalysisResultDTO> pendingResult_;
    int timesShown_ = 0;
};

} // namespace nuvlo::meeting
