#include "Models/TranscriptionRecord.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "Support/DateDisplayPreferenceStore.h"
#include "Support/DateFormattingUtils.h"

namespace nuvlo {

std::string TranscriptionRecord::formattedDuration() const
{
    // 2^63 is the first double beyond the 64-bit range; everything below it truncates exactly.
    constexpr double limit = 9223372036854775808.0;
    if (!durationSeconds || !std::isfinite(*durationSeconds) || *durationSeconds >= limit || *durationSeconds < -limit)
        return "Unknown";
    const auto seconds = static_cast<std::int64_t>(*durationSeconds);
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

std::optional<std::string> TranscriptionRecord::formattedLastTranscribedDate() const
{
    if (!lastTranscribedAt || lastTranscribedAt->empty() || *lastTranscribedAt == timestamp)
        return std::nullopt;
    return DateFormattingUtils::formatTimestamp(*lastTranscribedAt, DateDisplayPreferenceStore::shared().style().get());
}

} // namespace nuvlo
