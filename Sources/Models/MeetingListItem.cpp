#include "Models/MeetingListItem.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "Platform/JSON/IntegerValue.h"
#include "Support/DateFormattingUtils.h"

namespace nuvlo {
namespace {

// Saturates instead of overflowing for durations no meeting can have.
std::int64_t wholeSeconds(double seconds)
{
    if (const auto whole = json::integerFromDouble<std::int64_t>(seconds, json::Fraction::truncated))
        return *whole;
    return seconds < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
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
