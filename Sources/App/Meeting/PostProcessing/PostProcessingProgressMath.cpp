#include "App/Meeting/PostProcessing/PostProcessingProgressMath.h"

#include <fmt/format.h>

namespace nuvlo::meeting {

std::string PostProcessingProgressMath::progressLabel(const std::string& message, int sourceIndex, int sourceTotal)
{
    if (!message.starts_with("Re-transcribing"))
        return message;
    if (sourceTotal < 2)
        return "Re-transcribing";
    return fmt::format("Re-transcribing \u2014 source {} of {}", sourceIndex, sourceTotal);
}

} // namespace nuvlo::meeting
