// A member of a JSON object read as a number, whatever its kind (integer or not).
#pragma once

#include <optional>
#include <string_view>

#include <boost/json/object.hpp>

namespace nuvlo::json {

// None when the member is missing or is no number.
inline std::optional<double> numberMember(const boost::json::object& object, std::string_view key)
{
    const auto* value = object.if_contains(key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->to_number<double>();
}

} // namespace nuvlo::json
