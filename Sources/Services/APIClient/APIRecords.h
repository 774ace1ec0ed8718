// Small records of the backend client itself.
#pragma once

#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/Fields.h"

namespace nuvlo::json {
class Decoder;
class Encoder;
} // namespace nuvlo::json

namespace nuvlo {

// The outcome of a DELETE or of post(path, body); built by the client, never decoded.
struct OperationResponse {
    std::string operation;
    std::string status;
    std::optional<std::string> details;
    bool operator==(const OperationResponse&) const = default;
};

// A request without fields: "{}". Decoding accepts any value and keeps nothing.
struct EmptyBody {
    boost::json::value encode(const json::Encoder& out) const;
    static EmptyBody decode(const json::Decoder& in);
};

struct StartupStatusResponse {
    std::string message;

    static constexpr auto fields() { return json::fields(json::required("message", &StartupStatusResponse::message)); }
};

} // namespace nuvlo
