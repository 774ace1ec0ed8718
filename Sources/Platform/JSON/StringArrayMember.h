// A member of a JSON object read as an array of strings.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

namespace nuvlo::json {

// None when the member is missing, is no array, holds a non-string, or has more than `maxCount`
// elements.
inline std::optional<std::vector<std::string>> stringArrayMember(const boost::json::object& object, std::string_view key,
                                                                 std::size_t maxCount = std::numeric_limits<std::size_t>::max())
{
    const auto* value = object.if_contains(key);
    if (!value || !value->is_array() || value->get_array().size() > maxCount)
        return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& element : value->get_array()) {
        if (!element.is_string())
            return std::nullopt;
        texts.emplace_back(element.get_string());
    }
    return texts;
}

} // namespace nuvlo::json
