// A change of one API model, optionally making it the default for some uses.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct ModelRequest {
    bool enabled = false;
    std::optional<std::vector<std::string>> set_as_default_for{};

    static ModelRequest decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const ModelRequest&, const ModelRequest&) = default;
};

} // namespace nuvlo
