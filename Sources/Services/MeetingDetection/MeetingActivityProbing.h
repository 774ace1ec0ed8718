// Which applications are in a call right now, and which calendar event is under way. A probe never
// fails: every problem ends in a shorter or empty result.
#pragma once

#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Services/MeetingDetection/MeetingProbeResult.h"

namespace nuvlo {

class MeetingActivityProbing {
public:
    virtual ~MeetingActivityProbing() = default;
    // Applications whose parent identifier is listed are not reported.
    virtual boost::asio::awaitable<MeetingProbeResult> probe(std::vector<std::string> excludedBundleIDs) = 0;
};

} // namespace nuvlo
