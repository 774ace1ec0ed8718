// The system's two appearances: the light one ("Aqua") and the dark one ("DarkAqua").
#pragma once

#include <string_view>

namespace nuvlo::platform {

enum class Appearance { aqua, darkAqua };

constexpr std::string_view appearanceName(Appearance appearance)
{
    return appearance == Appearance::darkAqua ? "DarkAqua" : "Aqua";
}

} // namespace nuvlo::platform
