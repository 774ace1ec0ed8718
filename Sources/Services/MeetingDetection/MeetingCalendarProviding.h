// A source of calendar events that carry call information. Neither query fails.
#pragma once

#include <optional>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Clock.h"
#include "Services/MeetingDetection/MeetingCalendarEvent.h"

namespace nuvlo {

class MeetingCalendarProviding {
public:
    virtual ~MeetingCalendarProviding() = default;
    virtual boost::asio::awaitable<std::optional<MeetingCalendarEvent>> currentEvent() = 0;
    virtual boost::asio::awaitable<std::vector<MeetingCalendarEvent>> joinableEvents(runtime::WallTime from,
                                                                                     runtime::WallTime to) = 0;
};

} // namespace nuvlo
