// When an agent task or one of its follow-ups was made. Read as an internet date-time, with or
// without fractional seconds; anything else fails with "Cannot decode date: <text>".
#pragma once

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"
#include "Platform/JSON/Date.h"

namespace nuvlo {

struct AgentTaskTimestamp {
    json::Date date;

    static AgentTaskTimestamp decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const AgentTaskTimestamp&, const AgentTaskTimestamp&) = default;
};

} // namespace nuvlo
