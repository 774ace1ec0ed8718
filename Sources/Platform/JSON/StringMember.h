// A member of a JSON object read as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

namespace nuvlo::json {

// None when the member is missing or is no string.
inline std::optional<std::string> stringMember(const boost::json::object& object, std::string_view key)
{
    const auto* value = object.if_contains(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string(value->get_string());
}

} // namespace nuvlo::json
