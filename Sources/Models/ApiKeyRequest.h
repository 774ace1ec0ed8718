// A provider key handed to the backend to store or to test; never logged.
#pragma once

#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct ApiKeyRequest {
    std::string provider{};
    std::string key{};

    static ApiKeyRequest decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const ApiKeyRequest&, const ApiKeyRequest&) = default;
};

// Testing a key sends the same two fields.
using ApiKeyTestRequest = ApiKeyRequest;

} // namespace nuvlo
