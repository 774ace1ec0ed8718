#include "Models/MeetingAnalysisResult.h"

#include <cmath>

#include <fmt/format.h>

#include "Platform/JSON/IntegerValue.h"

namespace nuvlo {

namespace {

std::string minutesAndSeconds(double seconds)
{
    const auto whole = json::integerFromDouble<std::int64_t>(seconds, json::Fraction::truncated);
    if (!whole)
        return "—";
    return fmt::format("{}m {}s", *whole / 60, *whole % 60);
}

} // namespace

std::string MeetingAnalysisResult::formattedDuration() const { return minutesAndSeconds(transcriptDuration); }

std::string MeetingAnalysisResult::formattedProcessingTime() const
{
    if (std::isfinite(processingTime) && processingTime < 60)
        return fmt::format("{:.1f}s", processingTime);
    return minutesAndSeconds(processingTime);
}

} // namespace nuvlo
