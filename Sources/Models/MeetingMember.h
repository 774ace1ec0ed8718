// One recording part of a meeting, identified by `id`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct MeetingMember {
    std::string id;
    std::optional<std::string> source;
    bool isPostProcessed = false;
    std::optional<std::string> startTime;
    std::optional<double> durationSeconds;
    std::optional<double> timelineOffsetSeconds;
    std::optional<std::int64_t> recordingPartIndex;

    static MeetingMember decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const MeetingMember&, const MeetingMember&) = default;
};

} // namespace nuvlo
