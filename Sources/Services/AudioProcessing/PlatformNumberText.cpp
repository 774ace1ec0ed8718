#include "Services/AudioProcessing/PlatformNumberText.h"

#include <cmath>

#include <fmt/core.h>

namespace nuvlo::audio {

std::string platformDoubleText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e16)
        return fmt::format("{:.1f}", value);
    return fmt::format("{}", value);
}

} // namespace nuvlo::audio
