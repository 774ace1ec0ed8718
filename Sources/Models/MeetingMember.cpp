#include "Models/MeetingMember.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

MeetingMember MeetingMember::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.id = object.required<std::string>("id"),
            .source = object.optional<std::string>("source"),
            .isPostProcessed = object.required<bool>("is_post_processed"),
            .startTime = object.optional<std::string>("start_time"),
            .durationSeconds = object.optional<double>("duration_seconds"),
            .timelineOffsetSeconds = object.optional<double>("timeline_offset_seconds"),
            .recordingPartIndex = object.optional<std::int64_t>("recording_part_index")};
}

boost::json::value MeetingMember::encode(const json::Encoder& out) const
{
    return out.object()
        .field("id", id)
        .field("source", source)
        .field("is_post_processed", isPostProcessed)
        .field("start_time", startTime)
        .field("duration_seconds", durationSeconds)
        .field("timeline_offset_seconds", timelineOffsetSeconds)
        .field("recording_part_index", recordingPartIndex)
        .finish();
}

} // namespace nuvlo
