#include "Models/TranscriptionRecord.h"

#include <cstdint>

#include <fmt/format.h>

#include "Platform/JSON/IntegerValue.h"
#include "Support/DateDisplayPreferenceStore.h"
#include "Support/DateFormattingUtils.h"

namespace nuvlo {

std::string TranscriptionRecord::formattedDuration() const
{
    const auto seconds =
        durationSeconds ? json::integerFromDouble<std::int64_t>(*durationSeconds, json::Fraction::truncated) : std::nullopt;
    if (!seconds)
        return "Unknown";
    return fmt::format("{}:{:02}", *seconds / 60, *seconds % 60);
}

std::optional<std::string> TranscriptionRecord::formattedLastTranscribedDate() const
{
    if (!lastTranscribedAt || lastTranscribedAt->empty() || *lastTranscribedAt == timestamp)
        return std::nullopt;
    return DateFormattingUtils::formatTimestamp(*lastTranscribedAt, DateDisplayPreferenceStore::shared().style().get());
}

} // namespace nuvlo
