// A date of a command whitelist entry: an internet date-time without fractional seconds, as the
// whitelist is read; a date with a fraction fails.
#pragma once

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"
#include "Platform/JSON/Date.h"

namespace nuvlo {

struct WhitelistDate {
    json::Date date;

    static WhitelistDate decode(const json::Decoder& in);
    // Whole seconds, so what is written reads back.
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const WhitelistDate&, const WhitelistDate&) = default;
};

} // namespace nuvlo
