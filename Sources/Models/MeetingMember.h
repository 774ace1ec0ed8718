// One recording part of a meeting, identified by `id`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MeetingMember {
    std::string id;
    std::optional<std::string> source;
    bool isPostProcessed = false;
    std::optional<std::string> startTime;
    std::optional<double> durationSeconds;
    std::optional<double> timelineOffsetSeconds;
    std::optional<std::int64_t> recordingPartIndex;

    static constexpr auto fields()
    {
        using T = MeetingMember;
        return json::fields(json::required("id", &T::id),
                            json::optional("source", &T::source),
                            json::required("is_post_processed", &T::isPostProcessed),
                            json::optional("start_time", &T::startTime),
                            json::optional("duration_seconds", &T::durationSeconds),
                            json::optional("timeline_offset_seconds", &T::timelineOffsetSeconds),
                            json::optional("recording_part_index", &T::recordingPartIndex));
    }
};

} // namespace nuvlo
