#include "Models/MeetingAnalysisResult.h"

#include <cmath>

#include <fmt/format.h>

namespace nuvlo {

namespace {

std::string minutesAndSeconds(double seconds)
{
    // Beyond this no 64-bit count of seconds holds the value.
    constexpr double bound = 9223372036854775808.0;
    const double whole = std::trunc(seconds);
    if (!std::isfinite(whole) || whole >= bound || whole < -bound)
        return "—";
    const auto n = static_cast<std::int64_t>(whole);
    return fmt::format("{}m {}s", n / 60, n % 60);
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
