#include "Models/MeetingListItem.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "Support/DateFormattingUtils.h"

namespace nuvlo {
namespace {

// Saturates instead of overflowing for durations no meeting can have.
std::int64_t wholeSeconds(double seconds)
{
    constexpr double bound = 9223372036854775808.0;
    double truncated = std::trunc(seconds);
    if (truncated >= bound)
        return std::numeric_limits<std::int64_t>::max();
    if (truncated < -bound)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(truncated);
}

} // namespace

std::string MeetingListItem::shortFormattedDuration() const
{
    if (!durationSeconds || std::isnan(*durationSeconds))
        return "—";
    auto seconds = wholeSeconds(*durationSeconds);
    if (seconds < 60)
        return fmt::format("{}s", seconds);
    return fmt::format("{}m", seconds / 60);
}

std::string MeetingListItem::relativeDateString() const
{
    if (auto start = DateFormattingUtils::parseInternetDateTime(startTime))
        return DateFormattingUtils::relativeFormat(*start);
    return DateFormattingUtils::formatTimestamp(startTime, DateDisplayPreferenceStore::shared().style().get());
}

} // namespace nuvlo
