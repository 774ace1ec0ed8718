// The backend's verdict on a provider key. Of the details only "api_validated" is read; a detail
// that is a list or an object makes the whole answer unreadable.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct APIKeyValidationResponse {
    // Text, boolean, integer, real or null, tried in that order.
    struct JSONValue {
        std::variant<std::string, bool, std::int64_t, double, std::monostate> value;

        static JSONValue decode(const json::Decoder& in);
    };

    std::string provider;
    bool valid = false;
    std::optional<std::string> error;
    std::optional<std::map<std::string, JSONValue>> details;

    // "details" holds "api_validated" as the boolean true.
    bool isAPIValidated() const;

    static constexpr auto fields()
    {
        using T = APIKeyValidationResponse;
        return json::fields(json::required("provider", &T::provider), json::required("valid", &T::valid),
                            json::optional("error", &T::error), json::optional("details", &T::details));
    }
};

} // namespace nuvlo
