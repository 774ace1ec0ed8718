#include "Models/MeetingListItem.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "Platform/JSON/Coding.h"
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

MeetingListItem MeetingListItem::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.id = object.required<std::string>("id"),
            .name = object.required<std::string>("name"),
            .purpose = object.optional<std::string>("purpose"),
            .participants = object.required<std::vector<std::string>>("participants"),
            .startTime = object.required<std::string>("start_time"),
            .endTime = object.optional<std::string>("end_time"),
            .durationSeconds = object.optional<double>("duration_seconds"),
            .audioPath = object.optional<std::string>("audio_path"),
            .transcriptPath = object.optional<std::string>("transcript_path"),
            .isPostProcessed = object.required<bool>("is_post_processed"),
            .analysisSummary = object.optional<AnalysisSummary>("analysis_summary"),
            .sessionId = object.optional<std::string>("session_id"),
            .audioSource = object.optional<std::string>("audio_source"),
            .members = object.optional<std::vector<MeetingMember>>("members")};
}

boost::json::value MeetingListItem::encode(const json::Encoder& out) const
{
    return out.object()
        .field("id", id)
        .field("name", name)
        .field("purpose", purpose)
        .field("participants", participants)
        .field("start_time", startTime)
        .field("end_time", endTime)
        .field("duration_seconds", durationSeconds)
        .field("audio_path", audioPath)
        .field("transcript_path", transcriptPath)
        .field("is_post_processed", isPostProcessed)
        .field("analysis_summary", analysisSummary)
        .field("session_id", sessionId)
        .field("audio_source", audioSource)
        .field("members", members)
        .finish();
}

} // namespace nuvlo
