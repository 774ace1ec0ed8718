// One recording of a meeting in a history row of the meeting pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct MeetingMemberDTO {
    std::string id;
    std::optional<std::string> source;
    bool isPostProcessed = false;
    std::optional<std::string> startTime;
    std::optional<double> durationSeconds;
    std::optional<double> timelineOffsetSeconds;
    std::optional<std::int64_t> recordingPartIndex;

    bool operator==(const MeetingMemberDTO&) const = default;

    static constexpr auto fields()
    {
        using T = MeetingMemberDTO;
        return json::fields(json::required("id", &T::id), json::optional("source", &T::source),
                            json::required("isPostProcessed", &T::isPostProcessed),
                            json::optional("startTime", &T::startTime),
                            json::optional("durationSeconds", &T::durationSeconds),
                            json::optional("timelineOffsetSeconds", &T::timelineOffsetSeconds),
                            json::optional("recordingPartIndex", &T::recordingPartIndex));
    }
};

} // namespace nuvlo::meeting
