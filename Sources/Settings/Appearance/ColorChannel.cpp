#include "Settings/Appearance/ColorChannel.h"

#include <cmath>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

std::optional<double> colorChannel(const boost::json::object& raw, std::string_view key)
{
    const auto value = SettingsPaneBridge::numberValue(raw, key);
    if (!value || !std::isfinite(*value) || *value < 0 || *value > 1)
        return std::nullopt;
    return value;
}

} // namespace nuvlo
