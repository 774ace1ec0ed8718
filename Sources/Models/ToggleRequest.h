// A body that switches a whole family of backend models on or off.
#pragma once


#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct ToggleRequest {
    bool enabled = false;

    static ToggleRequest decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const ToggleRequest&, const ToggleRequest&) = default;
};

} // namespace nuvlo
