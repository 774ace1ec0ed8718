// A change of one API-model provider: its models may be used, with the user's own key or not.
#pragma once


#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct ProviderRequest {
    bool enabled = false;
    bool use_own_api_key = false;

    static ProviderRequest decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const ProviderRequest&, const ProviderRequest&) = default;
};

} // namespace nuvlo
