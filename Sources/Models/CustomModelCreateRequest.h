// The body that adds a custom model: its configuration with the endpoint's key written just after
// the key's name. The key travels in this body only.
#pragma once

#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Models/CustomModelConfig.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct CustomModelCreateRequest {
    CustomModelConfig config;
    std::optional<std::string> apiKey;

    boost::json::value encode(const json::Encoder& out) const;
};

} // namespace nuvlo
