#include "Platform/UserDefaults.h"

#include <boost/json/string.hpp>

namespace nuvlo::platform {

bool UserDefaultsStore::boolean(std::string_view key) const
{
    auto stored = value(key);
    return stored && stored->is_bool() && stored->get_bool();
}

std::optional<std::string> UserDefaultsStore::string(std::string_view key) const
{
    auto stored = value(key);
    if (!stored || !stored->is_string())
        return std::nullopt;
    return std::string(stored->get_string());
}

} // namespace nuvlo::platform
