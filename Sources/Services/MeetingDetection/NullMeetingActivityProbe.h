// The probe of systems that cannot list other applications' audio: it finds nothing.
#pragma once

#include "Services/MeetingDetection/MeetingActivityProbing.h"

namespace nuvlo {

class NullMeetingActivityProbe final : public MeetingActivityProbing {
public:
    boost::asio::awaitable<MeetingProbeResult> probe(std::vector<std::string>) override
    {
        co_return MeetingProbeResult::empty();
    }
};

} // namespace nuvlo
