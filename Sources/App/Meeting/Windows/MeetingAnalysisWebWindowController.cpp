#include "App/Meeting/Windows/MeetingAnalysisWebWindowController.h"

namespace nuvlo::meeting {

void MeetingAnalysisWebWindowController::show(std::optional<MeetingAnalysisResultDTO> result)
{
    pendingResult_ = std::move(result);
    ++timesShown_;
}

} // namespace nuvlo::meeting
