// A meeting's stored transcript.
#pragma once

#include <string>
#include <vector>

#include "Models/BackendTranscriptSegment.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct BackendMeetingTranscript {
    std::string meetingId;
    std::vector<BackendTranscriptSegment> segments;

    static constexpr auto fields()
    {
        using T = BackendMeetingTranscript;
        return json::fields(json::required("meeting_id", &T::meetingId),
                            json::required("segments", &T::segments));
    }
};

} // namespace nuvlo
