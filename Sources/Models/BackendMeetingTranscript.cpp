#include "Models/BackendMeetingTranscript.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

BackendMeetingTranscript BackendMeetingTranscript::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.meetingId = object.required<std::string>("meeting_id"),
            .segments = object.required<std::vector<BackendTranscriptSegment>>("segments")};
}

boost::json::value BackendMeetingTranscript::encode(const json::Encoder& out) const
{
    return out.object().field("meeting_id", meetingId).field("segments", segments).finish();
}

} // namespace nuvlo
