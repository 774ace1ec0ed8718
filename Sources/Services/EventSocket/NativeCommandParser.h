// The closed list of native commands the backend may ask for, and the checks of their parameters.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/json/object.hpp>

#include "Services/EventSocket/NativeCommandFailure.h"
#include "Services/EventSocket/NativeCommandPlan.h"

namespace nuvlo {

struct NativeCommandParser {
    using Result = std::variant<NativeCommandPlan, NativeCommandFailure>;

    // Reads "verb" and "params" of the whole message.
    static Result parse(const boost::json::object& message);
    // The verbs it takes, sorted.
    static std::vector<std::string> verbs();
    // 1 to 80 ASCII letters, digits, "_" and "-", beginning with a letter or digit.
    static bool isSafeTaskId(std::string_view taskId);
    // The Settings tabs, compared exactly.
    static const std::set<std::string, std::less<>>& settingsTabs();
};

} // namespace nuvlo
