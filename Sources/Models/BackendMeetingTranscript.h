// A meeting's stored transcript.
#pragma once

#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "Models/BackendTranscriptSegment.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct BackendMeetingTranscript {
    std::string meetingId;
    std::vector<BackendTranscriptSegment> segments;

    static BackendMeetingTranscript decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const BackendMeetingTranscript&, const BackendMeetingTranscript&) = default;
};

} // namespace nuvlo
