#include "Platform/Color.h"

#include "Platform/ColorSystem.h"
#include "Platform/PlatformEnvironment.h"

namespace nuvlo::platform {

Color Color::sRGB(double red, double green, double blue, double alpha)
{
    return Color(ColorComponents{red, green, blue, alpha});
}

Color Color::system(SystemColor color) { return Color(color); }

Color Color::pattern(std::string imageName) { return Color(Pattern{std::move(imageName)}); }

std::optional<ColorComponents> Color::components() const
{
    if (const auto* fixed = std::get_if<ColorComponents>(&value_))
        return *fixed;
    if (const auto* adaptive = std::get_if<SystemColor>(&value_)) {
        const auto& colors = *environment().colors;
        return colors.systemColor(*adaptive, colors.currentDrawingAppearance());
    }
    return std::nullopt;
}

} // namespace nuvlo::platform
