// A date as the account service writes it: RFC 3339 with or without a fraction, or
// "yyyy-MM-dd HH:mm:ss.SSS" / "yyyy-MM-dd HH:mm:ss" read in UTC. Written back in RFC 3339.
#pragma once

#include <optional>
#include <string_view>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"
#include "Platform/JSON/Date.h"

namespace nuvlo {

struct AccountServiceDate {
    json::Date date;

    // The first form that reads the whole text wins.
    static std::optional<json::Date> parse(std::string_view text);
    // Not a text: a type mismatch; no form fits: "Cannot decode date string: <text>".
    static AccountServiceDate decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    bool operator==(const AccountServiceDate&) const = default;
};

} // namespace nuvlo
