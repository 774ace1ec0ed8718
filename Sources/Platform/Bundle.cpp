#include "Platform/Bundle.h"

namespace nuvlo::platform {

std::optional<std::string> Bundle::infoString(const std::string& key) const
{
    auto value = infoValue(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string(value->get_string());
}

} // namespace nuvlo::platform
