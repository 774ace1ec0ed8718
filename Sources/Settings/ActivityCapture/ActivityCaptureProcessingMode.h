// When the backend processes captured activity: as captures come, or once a day at a set time.
#pragma once

#include <array>

#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo {

enum class ActivityCaptureProcessingMode { realtime, scheduled };

constexpr std::array<json::RawCase<ActivityCaptureProcessingMode>, 2> rawCases(ActivityCaptureProcessingMode)
{
    return {{{ActivityCaptureProcessingMode::realtime, "realtime"}, {ActivityCaptureProcessingMode::scheduled, "scheduled"}}};
}

// Exactly "scheduled" is scheduled; every other text is real-time.
constexpr ActivityCaptureProcessingMode processingModeFromText(std::string_view text)
{
    return json::fromRawText<ActivityCaptureProcessingMode>(text) == ActivityCaptureProcessingMode::scheduled
               ? ActivityCaptureProcessingMode::scheduled
               : ActivityCaptureProcessingMode::realtime;
}

} // namespace nuvlo
