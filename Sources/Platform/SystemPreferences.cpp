#include "Platform/SystemPreferences.h"

namespace nuvlo::platform {

std::optional<double> preferenceNumber(const boost::json::value& value)
{
    if (value.is_bool())
        return value.get_bool() ? 1.0 : 0.0;
    if (value.is_number())
        return value.to_number<double>();
    return std::nullopt;
}

} // namespace nuvlo::platform
